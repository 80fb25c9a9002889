// Sequences: a timeline of tweens and callbacks that is itself a tween.
//
// A child is placed at a start time in the sequence (Append: at the current end; Join: with the last one
// placed; Insert: at a given time; Prepend: at 0, everything else moved later by its length) and lasts its
// delay plus all its loops. The sequence is stepped like any tween (TweenStepping.cpp); rendering it at
// sequence time T drives each child to child-local time T - start, clamped to the child's length, so the
// children follow the sequence's clock exactly: a child never advances by deltas of its own, and chained
// children land on the same frame however the frames fall. Forwards, children are driven in start order
// and callbacks fire once as their time is passed; a yoyo loop plays backwards, driving the children in
// reverse order back towards their starts. Each child remembers the local time it was last driven to, so
// a child already at its end is not driven again. A restarting loop rewinds the children latest first, so
// chained tweens of one target end on the first one's start value.
//
// A sequence can be built until its first update; a child must be fresh (not started, not in another
// sequence). Killing a sequence kills its children with it; its slot releases them.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPool.h"

namespace eng {

using tween_detail::Gone;
using tween_detail::Kind;
using tween_detail::kNone;
using tween_detail::kTimeEpsilon;
using tween_detail::Life;
using tween_detail::Record;
using tween_detail::SeqChild;
using tween_detail::SeqData;
using tween_detail::SeqPlace;

namespace {

void InsertByTime(SeqData& sd, SeqChild child) {
    const auto pos = std::upper_bound(sd.children.begin(), sd.children.end(), child.at,
                                      [](double at, const SeqChild& o) { return at < o.at; });
    sd.children.insert(pos, std::move(child));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Playing

// Drives the children of a sequence to sequence time `position` of loop `loop`: forwards in start order,
// firing the callbacks passed; backwards (yoyo) in reverse order.
bool TweenManager::RenderSequence(Record& s, int loop, double position) {
    const uint32_t g = s.generation;
    SeqData& sd = pool_->timeline(s.seq);
    const double local = (s.loopType == LoopType::Yoyo && (loop & 1)) ? s.duration - position : position;
    const size_t n = sd.children.size();
    if (local >= sd.lastLocal) {
        for (size_t i = 0; i < n; ++i) {
            SeqChild& c = sd.children[i];
            if (c.index == kNone) {
                if (c.fired || c.at > local + kTimeEpsilon) continue;
                c.fired = true;
                if (c.callback) c.callback();
            } else {
                if (c.done || local + kTimeEpsilon < c.at) continue;
                double lt = std::clamp(local - c.at, 0.0, c.full);
                if (lt >= c.full - kTimeEpsilon) lt = c.full;
                if (c.last >= 0.0 && lt <= c.last) continue;
                c.last = lt;
                if (lt >= c.full) c.done = true;
                DriveChild(c.index, lt);
            }
            if (Gone(s, g)) return false;
        }
    } else {
        for (size_t i = n; i-- > 0;) {
            SeqChild& c = sd.children[i];
            if (c.index == kNone) {
                if (c.fired || c.at + kTimeEpsilon < local) continue;
                c.fired = true;
                if (c.callback) c.callback();
            } else {
                if (c.last < 0.0) continue;
                const double lt = std::clamp(local - c.at, 0.0, c.full);
                if (lt >= c.last) continue;
                c.last = lt;
                c.done = false;
                DriveChild(c.index, lt);
            }
            if (Gone(s, g)) return false;
        }
    }
    sd.lastLocal = local;
    return true;
}

// A sequence enters its next loop (r.completedLoops is the new loop's index).
void TweenManager::BeginSequenceLoop(Record& s) {
    SeqData& sd = pool_->timeline(s.seq);
    for (SeqChild& c : sd.children) c.fired = false;
    if (s.loopType == LoopType::Yoyo) {
        const bool backwards = (s.completedLoops & 1) != 0;
        sd.lastLocal = backwards ? s.duration : 0.0;
        if (!backwards)
            for (SeqChild& c : sd.children) {
                c.done = false;
                c.last = -1.0;
            }
        return;
    }
    // Restart (incremental sequences restart too): children back to their start values, latest first, so
    // chained tweens of one target end on the first one's start.
    RewindChildren(s);
}

void TweenManager::RewindChildren(Record& r) {
    SeqData& sd = pool_->timeline(r.seq);
    for (size_t i = sd.children.size(); i-- > 0;) {
        SeqChild& c = sd.children[i];
        c.fired = false;
        c.done = false;
        if (c.index != kNone && c.last >= 0.0) {
            Record& child = Rec(c.index);
            if (child.life == Life::Alive && child.started) RewindRecord(child);
        }
        c.last = -1.0;
    }
    sd.lastLocal = 0.0;
}

// Puts a sequence's child at child-local time `lt` (its delay included).
bool TweenManager::DriveChild(uint32_t index, double lt) {
    Record& c = Rec(index);
    if (c.life != Life::Alive) return true;
    if (LinkExpired(c)) {
        c.life = Life::Dead;  // its owner is gone: skip it from now on, never touch it
        return true;
    }
    const uint32_t g = c.generation;
    if (lt < c.delay) {
        if (c.started) return MoveTo(c, 0, 0.0);
        return true;
    }
    if (!c.started && !StartRecord(c)) return false;
    const double t = lt - c.delay;
    const double d = c.duration;
    const int loops = std::max(1, c.loops);
    int loop;
    double pos;
    bool final = false;
    if (d <= 0.0) {
        loop = loops - 1;
        pos = 0.0;
        final = true;
    } else if (t >= d * loops - kTimeEpsilon) {
        loop = loops - 1;
        pos = d;
        final = true;
    } else {
        loop = std::min(static_cast<int>(std::floor((t + kTimeEpsilon) / d)), loops - 1);
        pos = std::max(0.0, t - loop * d);
    }
    if (!final) c.completeFired = false;
    if (!MoveTo(c, loop, pos)) return false;
    if (Gone(c, g)) return false;
    if (final && !c.completeFired) return Finish(c);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Building

void TweenManager::AddChild(Record& s, uint32_t sIndex, const TweenRef& tween, SeqPlace place, float atTime) {
    if (s.kind != Kind::Sequence) {
        log::Warning("TweenManager: Append/Join/Insert on a tween that is not a sequence; ignored");
        return;
    }
    TweenManager* owner = nullptr;
    Record* c = Find(tween.id(), &owner);
    if (!c || owner != this) {
        log::Warning("TweenManager: a finished or foreign tween was added to a sequence; ignored");
        return;
    }
    if (s.started) {
        log::Warning(
            "TweenManager: a sequence that already started cannot take more tweens; the tween plays "
            "on its own");
        return;
    }
    const uint32_t cIndex = tween.id().index;
    if (cIndex == sIndex || c->nested || c->started) {
        log::Warning(
            "TweenManager: a tween that is already playing or in a sequence cannot join another; "
            "ignored");
        return;
    }
    if (c->loops < 0) {
        log::Warning("TweenManager: endless loops inside a sequence are not possible; the tween plays once");
        c->loops = 1;
    }
    if (c->speedBased) {
        log::Warning("TweenManager: a speed-based tween inside a sequence uses its speed as its duration");
        c->speedBased = false;
    }
    SeqData& sd = pool_->timeline(s.seq);
    SeqChild child;
    child.index = cIndex;
    child.full = static_cast<double>(c->delay) + static_cast<double>(c->duration) * std::max(1, c->loops);
    double total = s.duration;
    switch (place) {
        case SeqPlace::Append: child.at = total; break;
        case SeqPlace::Join: child.at = sd.lastInsert; break;
        case SeqPlace::Insert: child.at = std::max(0.0f, atTime); break;
        case SeqPlace::Prepend:  // everything moves later by the child's length
            for (SeqChild& other : sd.children) other.at += child.full;
            total += child.full;
            child.at = 0.0;
            break;
    }
    if (place != SeqPlace::Join) sd.lastInsert = child.at;
    c->nested = true;
    c->parent = sIndex;
    c->playing = true;
    InsertByTime(sd, std::move(child));
    double end = total;
    for (const SeqChild& o : sd.children) end = std::max(end, o.at + o.full);
    s.duration = static_cast<float>(end);
}

void TweenManager::AddCallback(Record& s, float atTime, std::function<void()> fn) {
    if (s.kind != Kind::Sequence || s.started) {
        log::Warning("TweenManager: a callback can only join a sequence before it starts; ignored");
        return;
    }
    SeqChild child;
    child.at = std::max(0.0f, atTime);
    child.callback = std::move(fn);
    InsertByTime(pool_->timeline(s.seq), std::move(child));
    s.duration = std::max(s.duration, atTime);
}

// The sequence behind a handle while it can still be built; otherwise a warning naming `what`.
TweenManager::Record* TweenManager::Unstarted(TweenId sequence, TweenManager** owner, const char* what) {
    auto* s = Find(sequence, owner);
    if (!s || s->kind != Kind::Sequence || s->started) {
        log::Warning("TweenManager: {} on a sequence that is gone or already started; ignored", what);
        return nullptr;
    }
    return s;
}

void TweenManager::AddToSequence(TweenId sequence, const TweenRef& tween, SeqPlace place, float atTime) {
    TweenManager* m = nullptr;
    if (auto* s = Find(sequence, &m)) m->AddChild(*s, sequence.index, tween, place, atTime);
}

SequenceHandle& SequenceHandle::Append(const TweenRef& tween) {
    TweenManager::AddToSequence(id_, tween, SeqPlace::Append, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::Join(const TweenRef& tween) {
    TweenManager::AddToSequence(id_, tween, SeqPlace::Join, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::Insert(float atTime, const TweenRef& tween) {
    TweenManager::AddToSequence(id_, tween, SeqPlace::Insert, atTime);
    return *this;
}
SequenceHandle& SequenceHandle::Prepend(const TweenRef& tween) {
    TweenManager::AddToSequence(id_, tween, SeqPlace::Prepend, 0.0f);
    return *this;
}
SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Unstarted(id_, &m, "AppendInterval")) s->duration += std::max(0.0f, seconds);
    return *this;
}
SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    TweenManager* m = nullptr;
    auto* s = TweenManager::Unstarted(id_, &m, "PrependInterval");
    if (!s) return *this;
    seconds = std::max(0.0f, seconds);
    SeqData& sd = m->pool_->timeline(s->seq);
    for (auto& c : sd.children) c.at += seconds;
    sd.lastInsert += seconds;
    s->duration += seconds;
    return *this;
}
SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddCallback(*s, s->duration, std::move(fn));
    return *this;
}
SequenceHandle& SequenceHandle::InsertCallback(float atTime, std::function<void()> fn) {
    TweenManager* m = nullptr;
    if (auto* s = TweenManager::Find(id_, &m)) m->AddCallback(*s, atTime, std::move(fn));
    return *this;
}

}  // namespace eng
