// The manager's own work: creating tweens, sequences and delayed calls, and control by target.
//
// Control by target (Kill, Complete, Pause, Play, IsTweening) looks only at top-level tweens: a tween inside
// a sequence belongs to its sequence and goes (or pauses) with it. The walk covers the tweens alive when the
// call began, the ones created since the last update included, by index: a callback run on the way (a kill's
// OnKill, a completion's OnComplete) may create tweens, which are left alone, or kill others, which are then
// skipped. Pause keeps a tween exactly where it is, waiting delay included, until Play; a paused tween is
// still IsTweening, still killed with its target and still killed when its link dies. Play does not restart
// a tween that completed and stays in the pool (SetAutoKill(false)): only Restart does.
//
// The pool is in TweenPool.cpp, the update in TweenStepping.cpp, values in TweenValues.cpp, sequences in
// TweenSequence.cpp and handles in TweenHandle.cpp.
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenPool.h"

namespace eng {

using tween_detail::Kind;
using tween_detail::Life;

namespace {

constexpr int kDefaultTweens = 200;
constexpr int kDefaultSequences = 50;

}  // namespace

void TweenSetup::SetPunch(const Vec3& punch, int swings, float bounce) {
    effect = TweenEffect::Punch;
    strength = punch;
    vibrato = swings;
    elasticity = bounce;
}

void TweenSetup::SetShake(const Vec3& reach, int swings, float turn, bool fade, uint8_t locked) {
    effect = TweenEffect::Shake;
    strength = reach;
    vibrato = swings;
    randomness = turn;
    fadeOut = fade;
    lockedAxes = locked;
}

TweenManager::TweenManager(Engine* engine)
    : engine_(engine ? engine : Engine::TryCurrent()),
      serial_(Register(this)),
      pool_(std::make_unique<tween_detail::TweenPool>()) {
    SetCapacity(kDefaultTweens, kDefaultSequences);
}

TweenManager::~TweenManager() {
    Unregister(this);
}

TweenManager* TweenManager::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<TweenManager>() : nullptr;
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    pool_->SetCapacity(tweens, sequences);
    const size_t slots = static_cast<size_t>(pool_->tweenCapacity() + pool_->sequenceCapacity());
    active_.reserve(slots);
    pending_.reserve(slots);
}

int TweenManager::tweenCapacity() const {
    return pool_->tweenCapacity();
}

int TweenManager::sequenceCapacity() const {
    return pool_->sequenceCapacity();
}

TweenManager::Record& TweenManager::Rec(uint32_t index) const {
    return pool_->at(index);
}

TweenId TweenManager::IdOf(uint32_t index) const {
    return {serial_, index, Rec(index).generation};
}

// A new record joins the next update.
uint32_t TweenManager::Allocate(bool sequence) {
    const uint32_t index = pool_->Allocate(sequence);
    pending_.push_back(index);
    return index;
}

// Counts top-level records, including paused ones, those still in their delay and completed ones
// held by autoKill off. Children count as part of their sequence.
int TweenManager::activeCount() const {
    int n = 0;
    for (const auto* list : {&active_, &pending_})
        for (uint32_t index : *list) {
            const Record& r = Rec(index);
            n += r.life == Life::Alive && !r.nested;
        }
    return n;
}

int TweenManager::poolSize() const {
    return static_cast<int>(pool_->size());
}

// ---------------------------------------------------------------------------------------------------------
// Creation

TweenHandle TweenManager::Create(TweenSetup s) {
    const uint32_t index = Allocate(false);
    Record& r = Rec(index);
    r.kind = Kind::Value;
    r.type = s.type;
    r.property = s.property;
    r.effect = s.effect;
    r.axes = s.axes;
    r.transform = s.transform;
    r.get = std::move(s.get);
    r.set = std::move(s.set);
    r.end = s.end;
    r.shortestRotation = s.shortestRotation;
    r.fx = s;
    r.fx.vibrato = std::max(1, s.vibrato);
    r.fx.elasticity = std::clamp(s.elasticity, 0.0f, 1.0f);
    r.fx.jumps = std::max(1, s.jumps);
    r.fx.resolution = std::max(1, s.resolution);
    if (!(s.duration >= 0.0f) || !std::isfinite(s.duration)) {
        log::Warning("TweenManager: duration {} is not a finite positive number; the tween completes at once",
                     s.duration);
        s.duration = 0.0f;
    }
    r.duration = s.duration;
    if (s.transform) {
        r.target = s.transform;
        r.link = s.transform->lifetime();
        r.hasLink = true;
    } else if (r.property != TweenProperty::Custom) {
        log::Error("TweenManager: a transform tween without a transform; the tween does nothing");
        r.property = TweenProperty::Custom;
    }
    if (r.property == TweenProperty::Custom && !r.set) r.kind = Kind::Interval;  // nothing to write
    if (s.effect == TweenEffect::Path) {
        r.path = pool_->NewPath();
        // Kept as given until the start, when the path is rebuilt from the start position through them.
        pool_->path(r.path).Build(s.waypoints, r.fx.resolution);
    }
    return TweenHandle(IdOf(index));
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        log::Warning("TweenManager: delayed call of {} s; it runs at the next update", seconds);
        seconds = 0.0f;
    }
    // A delayed call is an Interval whose duration is the wait, so Finish runs fn as the
    // completion callback. With 0 seconds, Advance finishes it in the first update that plays it.
    const uint32_t index = Allocate(false);
    Record& r = Rec(index);
    r.kind = Kind::Interval;
    r.duration = seconds;
    r.ease = Ease::Linear;
    r.realTime = ignoreTimeScale;
    r.onComplete = std::move(fn);
    return TweenHandle(IdOf(index));
}

SequenceHandle TweenManager::Sequence() {
    const uint32_t index = Allocate(true);
    Record& r = Rec(index);
    r.kind = Kind::Sequence;
    r.ease = Ease::Linear;
    r.seq = pool_->NewTimeline();
    return SequenceHandle(IdOf(index));
}

// ---------------------------------------------------------------------------------------------------------
// Control by target

template <class Fn>
int TweenManager::ForEachTopLevel(Fn fn) {
    // The sizes are fixed up front so that tweens added by fn are not visited. The second check
    // against the current size covers a list that became shorter meanwhile.
    const size_t counts[2] = {active_.size(), pending_.size()};
    std::vector<uint32_t>* lists[2] = {&active_, &pending_};
    int n = 0;
    for (int l = 0; l < 2; ++l)
        for (size_t i = 0; i < counts[l] && i < lists[l]->size(); ++i) {
            Record& r = Rec((*lists[l])[i]);
            if (r.life == Life::Alive && !r.nested) n += fn(r);
        }
    return n;
}

int TweenManager::KillAll(bool complete) {
    return ForEachTopLevel([&](Record& r) {
        KillRecord(r, complete);
        return 1;
    });
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target) return 0;
        KillRecord(r, complete);
        return 1;
    });
}

// Records that have completed already are neither run again nor counted, so the result is the
// number of tweens this call completed.
int TweenManager::Complete(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || r.completeFired) return 0;
        CompleteRecord(r);
        return 1;
    });
}

int TweenManager::Pause(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || !r.playing) return 0;
        r.playing = false;
        return 1;
    });
}

int TweenManager::Play(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](Record& r) {
        if (r.target != target || r.playing || r.completeFired) return 0;
        r.playing = true;
        return 1;
    });
}

// Pending tweens count too, so this is true right after creation. A completed tween held by
// autoKill off does not count.
bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    for (const auto* list : {&active_, &pending_})
        for (uint32_t index : *list) {
            const Record& r = Rec(index);
            if (r.life == Life::Alive && !r.nested && r.target == target && !r.completeFired) return true;
        }
    return false;
}

}  // namespace eng
