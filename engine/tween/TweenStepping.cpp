// Stepping: how an update advances every tween, and how tweens end.
//
// An update first lets in the tweens created since the last one (those created during this pass wait for
// the next), then advances every live top-level tween by its clock's delta: game time (scaled, frozen at
// time scale 0) or real time. A sequence's children are not stepped here: their sequence drives them
// (TweenSequence.cpp).
//
// A step consumes exactly the time it needs and passes on the rest. Time first fills what is left of the
// delay; what goes past the delay goes to the tween. Past the end of a loop, the remainder goes into the
// next loop (as many loops as the delta covers, each crossed loop end running OnStepComplete), so a tween
// looped in 0.3 s steps lands on the same place whatever the frame steps, and never drifts. Only the last
// loop stops at its end, where the tween completes: OnStepComplete, OnComplete, then the kill (or, with
// auto-kill off, a pause at the end). Ends closer than kTimeEpsilon count as reached, so float frame steps
// that add up to a duration on paper finish on that frame. A zero duration completes on the first step.
//
// Callbacks may create, kill or complete any tween, the running one included, and KillAll is safe from a
// callback: after each callback the caller checks the record is still the same live tween (Gone()) and
// stops if not. Killing only marks a record Dead; slots are reclaimed after the pass (Compact), so no record
// is reused while a pass still walks it. A tween whose link died is killed, without completion and without
// touching its object, in the first update after, paused or not.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPool.h"

namespace eng {

using tween_detail::Gone;
using tween_detail::Kind;
using tween_detail::kTimeEpsilon;
using tween_detail::Life;
using tween_detail::Record;

bool TweenManager::LinkExpired(const Record& r) {
    return r.hasLink && r.link.expired();
}

void TweenManager::Tweens() {
    if (!engine_) return;
    const Time& time = engine_->time();
    Update(time.deltaTime(), time.unscaledDeltaTime());
}

void TweenManager::Update(float gameDelta, float realDelta) {
    if (updating_ > 0) {
        log::Error("TweenManager: Update called from inside a tween callback; ignored");
        return;
    }
    ++updating_;
    // Tweens created since the last update join now; those created during this pass wait for the next.
    for (uint32_t index : pending_) active_.push_back(index);
    pending_.clear();
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = active_[i];
        Record& r = Rec(index);
        if (r.life != Life::Alive || r.nested) continue;
        // A paused tween whose owner is gone goes too: it would otherwise wait for a Play that never comes.
        if (LinkExpired(r)) {
            KillRecord(r, false);
            continue;
        }
        if (!r.playing) continue;
        Advance(index, r.realTime ? realDelta : gameDelta);
    }
    --updating_;
    Compact(active_);
    Compact(pending_);
}

// Drops finished records from a list of top-level tweens, releasing the dead ones.
void TweenManager::Compact(std::vector<uint32_t>& list) {
    size_t out = 0;
    for (uint32_t index : list) {
        Record& r = Rec(index);
        if (r.life == Life::Alive && !r.nested)
            list[out++] = index;
        else if (r.life == Life::Dead && !r.nested)
            pool_->Release(index);
        // Nested records leave the list; their sequence owns and releases them.
    }
    list.resize(out);
}

void TweenManager::Advance(uint32_t index, double dt) {
    Record& r = Rec(index);
    const uint32_t g = r.generation;
    if (r.delayElapsed < r.delay) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay) return;
        dt = r.delayElapsed - r.delay;  // the time past the delay goes to the tween
        r.delayElapsed = r.delay;
    }
    if (!r.started && !StartRecord(r)) return;
    const double d = r.duration;
    int loop = r.completedLoops;
    double t = r.position + dt;
    bool finished = false;
    if (d <= 0.0) {
        loop = r.loops > 0 ? r.loops - 1 : loop;
        t = 0.0;
        finished = true;
    } else {
        while (t >= d - kTimeEpsilon) {
            if (r.loops > 0 && loop + 1 >= r.loops) {
                t = d;
                finished = true;
                break;
            }
            t = std::max(0.0, t - d);  // the remainder carries into the next loop
            ++loop;
        }
    }
    if (!MoveTo(r, loop, t)) return;
    if (Gone(r, g)) return;
    if (finished) Finish(r);
}

bool TweenManager::StartRecord(Record& r) {
    r.started = true;
    Capture(r);
    if (r.onStart) {
        const uint32_t g = r.generation;
        r.onStart();
        if (Gone(r, g)) return false;
    }
    return true;
}

// Moves a tween to `position` within loop `loop`, running the loop ends crossed on the way.
bool TweenManager::MoveTo(Record& r, int loop, double position) {
    const uint32_t g = r.generation;
    while (r.completedLoops < loop) {
        if (r.kind == Kind::Sequence) {
            if (!RenderSequence(r, r.completedLoops, r.duration)) return false;
        }
        ++r.completedLoops;
        if (r.onStepComplete) {
            r.onStepComplete();
            if (Gone(r, g)) return false;
        }
        if (r.kind == Kind::Sequence) BeginSequenceLoop(r);
    }
    if (loop < r.completedLoops) r.completedLoops = loop;  // driven backwards by a yoyo sequence
    r.position = position;
    if (!RenderAt(r, loop, position)) return false;
    if (r.onUpdate) {
        r.onUpdate();
        if (Gone(r, g)) return false;
    }
    return true;
}

bool TweenManager::RenderAt(Record& r, int loop, double position) {
    if (r.kind == Kind::Sequence) return RenderSequence(r, loop, position);
    if (LinkExpired(r)) {
        KillRecord(r, false);
        return false;
    }
    RenderValue(r, loop, position);
    return true;
}

void TweenManager::RewindRecord(Record& r) {
    r.completedLoops = 0;
    r.position = 0.0;
    r.completeFired = false;
    if (r.kind == Kind::Sequence) {
        RewindChildren(r);
        return;
    }
    if (r.effect == TweenEffect::Shake) {
        r.shake.rng.Seed(r.shake.seed);
        r.shake.segment = -1;
        r.shake.to = r.shake.dir = Vec3{0.0f};
    }
    if (r.started && r.kind == Kind::Value && !LinkExpired(r)) RenderValue(r, 0, 0.0);
}

// ---------------------------------------------------------------------------------------------------------
// Endings

// The last loop reached its end.
bool TweenManager::Finish(Record& r) {
    const uint32_t g = r.generation;
    r.completeFired = true;
    r.completedLoops = r.loops > 0 ? r.loops : r.completedLoops + 1;
    r.position = r.duration;
    if (r.onStepComplete) {
        r.onStepComplete();
        if (Gone(r, g)) return false;
    }
    if (r.onComplete) {
        r.onComplete();
        if (Gone(r, g)) return false;
    }
    if (!r.nested) {
        if (r.autoKill)
            KillRecord(r, false);
        else
            r.playing = false;
    }
    return true;
}

// Jumps to the end (of the last loop; of the current one when endless) and runs the completion.
void TweenManager::CompleteRecord(Record& r) {
    if (r.completeFired || r.completing) return;
    const uint32_t g = r.generation;
    if (LinkExpired(r)) {
        KillRecord(r, false);
        return;
    }
    if (!r.started) {
        r.delayElapsed = r.delay;
        if (!StartRecord(r)) return;
    }
    const int last = r.loops > 0 ? r.loops - 1 : r.completedLoops;
    r.completing = true;
    const bool moved = MoveTo(r, last, r.duration);
    r.completing = false;
    if (!moved) return;
    if (Gone(r, g)) return;
    Finish(r);
}

void TweenManager::MarkChildrenDead(Record& r) {
    if (r.seq == tween_detail::kNone) return;
    for (tween_detail::SeqChild& c : pool_->timeline(r.seq).children) {
        if (c.index == tween_detail::kNone) continue;
        Record& child = Rec(c.index);
        if (child.life == Life::Alive) {
            child.life = Life::Dead;
            MarkChildrenDead(child);
        }
    }
}

void TweenManager::KillRecord(Record& r, bool complete) {
    if (r.life != Life::Alive) return;
    const uint32_t g = r.generation;
    if (complete && !r.completeFired) {
        const bool autoKill = r.autoKill;
        r.autoKill = false;  // Finish must not kill it: the kill below does, once
        CompleteRecord(r);
        if (Gone(r, g)) return;
        r.autoKill = autoKill;
    }
    r.life = Life::Dead;
    r.playing = false;
    MarkChildrenDead(r);
    if (r.onKill) {
        auto fn = std::move(r.onKill);
        r.onKill = nullptr;
        fn();
    }
}

}  // namespace eng
