#pragma once
// Handles to running tweens, sequences and delayed calls.
//
// A handle is a small value (manager serial, pool slot, generation). The slot is reused once its tween is
// over, with a new generation, so a handle kept after its tween finished or was killed simply reads as
// inactive and every call on it does nothing: the game keeps "the running slow-motion tween" or "the pending
// timer" in a field and cancels it later without checking first. A default handle is inactive too. Handles
// even survive their manager (a class-wide field across engine restarts): they resolve through the live
// managers only.
//
// Setters return the handle for chaining: Tween::To(...).SetEase(Ease::InOutSine).SetLoops(-1,
// LoopType::Yoyo). Settings take effect from the next update; set them right after creating the tween. Main
// thread only.
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace eng {

class Object;
class TweenManager;

// Game time follows the time scale (and stops at 0); real time does not.
enum class UpdateType : uint8_t { Normal, Real };
// Restart jumps back to the start each loop; Yoyo plays every other loop backwards; Incremental starts each
// loop where the last one ended (a spin of 180 degrees looped 3 times turns 540 degrees).
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

struct TweenId {
    uint32_t manager = 0;  // serial of the owning manager; 0 = none
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

// The operations every handle offers. Calls on an inactive handle do nothing and return neutral values.
class TweenRef {
public:
    TweenRef() = default;
    explicit TweenRef(TweenId id) : id_(id) {}

    TweenId id() const { return id_; }
    // Running, waiting in its delay, or paused; false once completed (and killed) or killed.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played, without the delay; with loops, counting completed loops too.
    float Elapsed(bool includeLoops = true) const;
    // Duration of one loop, or of all loops (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;
    const void* target() const;

    // complete = jump to the end value and run the completion callback first.
    void Kill(bool complete = false) const;
    // Jumps to the end value and runs OnComplete (an endless tween ends its current loop).
    void Complete() const;
    void Pause() const;
    void Play() const;
    // Back to the start and playing (with the delay again when includeDelay).
    void Restart(bool includeDelay = true) const;
    // Back to the start and paused.
    void Rewind() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenRef& o) const { return id_ == o.id_; }

protected:
    void DoSetEase(Ease e, float overshootOrAmplitude, float period) const;
    void DoSetEaseCurve(const AnimationCurve& curve) const;
    void DoSetLoops(int loops, LoopType type) const;
    void DoSetDelay(float seconds) const;
    void DoSetRelative(bool relative) const;
    void DoSetUpdate(UpdateType type) const;
    void DoSetTarget(const void* target) const;
    void DoSetLink(const Object& owner) const;
    void DoSetSpeedBased(bool speedBased) const;
    void DoSetAutoKill(bool autoKill) const;
    void DoSetSnapping(bool snapping) const;
    void DoSetLookAt(float lookAhead) const;
    void DoFrom(const Vec4* value, int components, bool isQuat) const;
    enum class Callback : uint8_t { Start, Update, StepComplete, Complete, Kill };
    void DoSetCallback(Callback which, std::function<void()> fn) const;

    TweenId id_;
};

// The chaining setters, shared by tween and sequence handles.
template <class Self>
class TweenFluent : public TweenRef {
public:
    using TweenRef::TweenRef;

    // overshootOrAmplitude: the overshoot of Back, the amplitude of Elastic (NaN keeps the default).
    Self& SetEase(Ease e, float overshootOrAmplitude = kKeep, float period = 0.0f) {
        DoSetEase(e, overshootOrAmplitude, period);
        return self();
    }
    // A designer's curve as the ease: progress t in [0, 1] maps to curve.Evaluate(t).
    Self& SetEase(const AnimationCurve& curve) {
        DoSetEaseCurve(curve);
        return self();
    }
    // loops: total number of plays, -1 = endless (not allowed inside a sequence).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return self();
    }
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return self();
    }
    // The end value is an offset from the start value ("move by", "rotate by").
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return self();
    }
    Self& SetUpdate(UpdateType type) {
        DoSetUpdate(type);
        return self();
    }
    Self& SetIgnoreTimeScale(bool ignore = true) {
        DoSetUpdate(ignore ? UpdateType::Real : UpdateType::Normal);
        return self();
    }
    // Any id by which TweenManager::Kill(target) / Complete(target) find the tween.
    Self& SetTarget(const void* target) {
        DoSetTarget(target);
        return self();
    }
    // The tween is killed (without completing) once `owner` is destroyed.
    Self& SetLink(const Object& owner) {
        DoSetLink(owner);
        return self();
    }
    // The duration given at creation is a speed (units per second) instead.
    Self& SetSpeedBased(bool speedBased = true) {
        DoSetSpeedBased(speedBased);
        return self();
    }
    // With false, a completed tween stays in the pool, paused at its end, until killed (it can be restarted).
    Self& SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return self();
    }
    // Values are rounded to whole numbers.
    Self& SetSnapping(bool snapping = true) {
        DoSetSnapping(snapping);
        return self();
    }
    // Path tweens: face the point `lookAhead` (a fraction of the path) further along.
    Self& SetLookAt(float lookAhead) {
        DoSetLookAt(lookAhead);
        return self();
    }
    // Plays from the end value given at creation to the current value; the target jumps to the start now.
    Self& From() {
        DoFrom(nullptr, 0, false);
        return self();
    }
    // Plays from `value` to the end value given at creation; the target jumps to `value` now.
    Self& From(float value) { return FromValue(Vec4{value, 0, 0, 0}, 1); }
    Self& From(const Vec2& value) { return FromValue(Vec4{value, 0, 0}, 2); }
    Self& From(const Vec3& value) { return FromValue(Vec4{value, 0}, 3); }
    Self& From(const Vec4& value) { return FromValue(value, 4); }
    Self& From(const Color& value) { return FromValue(value.vec(), 4); }
    Self& From(const Quat& value) {
        const Vec4 v{value.x, value.y, value.z, value.w};
        DoFrom(&v, 4, true);
        return self();
    }

    Self& OnStart(std::function<void()> fn) { return Set(Callback::Start, std::move(fn)); }
    // After every update of the value.
    Self& OnUpdate(std::function<void()> fn) { return Set(Callback::Update, std::move(fn)); }
    // At the end of every loop.
    Self& OnStepComplete(std::function<void()> fn) { return Set(Callback::StepComplete, std::move(fn)); }
    Self& OnComplete(std::function<void()> fn) { return Set(Callback::Complete, std::move(fn)); }
    // When the tween goes, however it ends (after OnComplete when it completed).
    Self& OnKill(std::function<void()> fn) { return Set(Callback::Kill, std::move(fn)); }

    static constexpr float kKeep = std::numeric_limits<float>::quiet_NaN();

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Set(Callback c, std::function<void()> fn) {
        DoSetCallback(c, std::move(fn));
        return self();
    }
    Self& FromValue(const Vec4& v, int n) {
        DoFrom(&v, n, false);
        return self();
    }
};

class TweenHandle final : public TweenFluent<TweenHandle> {
public:
    using TweenFluent::TweenFluent;
};

// A timeline of tweens and callbacks, itself a tween (it loops, delays, completes and is killed like one).
// Children are driven by the sequence from then on: their own delays and loops are kept inside it, but
// controlling them directly is refused. A sequence can be built until its first update.
class SequenceHandle final : public TweenFluent<SequenceHandle> {
public:
    using TweenFluent::TweenFluent;
    operator TweenHandle() const { return TweenHandle(id_); }  // NOLINT(google-explicit-constructor)

    // Adds at the end.
    SequenceHandle& Append(const TweenRef& tween);
    // Adds at the start time of the previously appended (or joined) tween, so both run together.
    SequenceHandle& Join(const TweenRef& tween);
    // Adds at an absolute time of the sequence.
    SequenceHandle& Insert(float atTime, const TweenRef& tween);
    SequenceHandle& Prepend(const TweenRef& tween);
    SequenceHandle& AppendInterval(float seconds);
    // Moves everything later by `seconds`.
    SequenceHandle& PrependInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> fn);
    SequenceHandle& InsertCallback(float atTime, std::function<void()> fn);
};

}  // namespace eng
