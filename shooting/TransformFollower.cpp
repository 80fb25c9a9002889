/*
 * Keeps its own transform following a target, or a manually given pose, by computing a goal
 * position and rotation from the current modes, offsets and axis locks. LateUpdate eases toward
 * that goal by smooth damping, ForceUpdate jumps to it, and ForceUpdateAnimated and
 * ContiniousAnimate tween to it. A shake tween writes only an offset, which LateUpdate and the
 * glide add when they set the position. Moves handed to AfterGlide wait in a queue until no glide
 * runs. The tweens started here carry this object as their target, so one hold can pause them
 * together.
 */
#include "shooting/TransformFollower.h"

#include <algorithm>
#include <cmath>

#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

using eng::Quat;
using eng::Vec3;

namespace {

// Differences shorter than this count as no move (keeps a resting camera from being rewritten every frame).
constexpr float kSamePosition = 0.00001f;
// Seconds of the glide that SetTarget starts for UpdateSmoothly. That glide passes false for
// ignoreTimeScale, so at a time scale of 0.5 it takes 0.6 real seconds.
constexpr float kSmoothGlideTime = 0.3f;

// Linear quaternion interpolation the short way, normalised.
Quat LerpRotation(const Quat& from, Quat to, float t) {
    // A quaternion and its negation are the same rotation, so flipping the sign picks the shorter
    // arc. It also keeps the blend away from zero length before normalising: with a dot product of
    // 0 or more, its length never falls below about 0.707.
    if (glm::dot(from, to) < 0.0f) to = -to;
    Quat q;
    q.x = from.x + (to.x - from.x) * t;
    q.y = from.y + (to.y - from.y) * t;
    q.z = from.z + (to.z - from.z) * t;
    q.w = from.w + (to.w - from.w) * t;
    return glm::normalize(q);
}

}  // namespace

void TransformFollower::SetTarget(eng::Transform* newTarget) {
    target_.Reset(newTarget);
}

void TransformFollower::SetTarget(eng::Transform* newTarget, InitialUpdateType updateType) {
    SetTarget(newTarget);
    if (!target_) return;
    if (updateType == InitialUpdateType::UpdateSmoothly)
        ContiniousAnimate(kSmoothGlideTime, eng::Ease::Linear, AnimateType::PositionAndRotation, nullptr,
                          false);
    else
        ForceUpdate(AnimateType::PositionAndRotation);
}

void TransformFollower::ChangePositionMode(PositionMode mode) {
    vel = Vec3{0.0f};
    shakeVector = Vec3{0.0f};
    positionMode = mode;
}

void TransformFollower::ChangeRotationMode(RotationMode mode) {
    refEuler = Vec3{0.0f};
    rotationMode = mode;
}

// The offsets and damping times take effect at once, while a mode is changed only when it differs.
// Changing a mode clears its damping velocity, so applying the same preset again does not break
// the motion in progress.
void TransformFollower::SetPreset(const TransformFollowerPresetData& preset) {
    positionOffset = preset.positionOffset;
    eulerOffset = preset.eulerOffset;
    positionSmoothDamp = preset.positionDamping;
    rotationSmoothDamp = preset.rotationDamping;
    if (positionMode != preset.positionMode) ChangePositionMode(preset.positionMode);
    if (rotationMode != preset.rotationMode) ChangeRotationMode(preset.rotationMode);
}

// A locked axis keeps the follower's own value: computed (1, 2, 3) with own (4, 5, 6) and Y locked
// gives (1, 5, 3). For rotations the axes are Euler angles.
Vec3 TransformFollower::ApplyLock(Vec3 computed, const Vec3& own, AxisLock lock) {
    if (Has(lock, AxisLock::X)) computed.x = own.x;
    if (Has(lock, AxisLock::Y)) computed.y = own.y;
    if (Has(lock, AxisLock::Z)) computed.z = own.z;
    return computed;
}

// In worldMode the offset stays along the world axes; in localMode it turns and scales with the
// target. Without a target both give the world origin before locking, so a caller that must not
// jump there has to check for a target first, as LateUpdate does.
Vec3 TransformFollower::ComputePosition() const {
    const Vec3 own = transform().position();
    const eng::Transform* t = target_.get();
    Vec3 p{0.0f};
    switch (positionMode) {
        case PositionMode::worldMode: p = t ? t->position() + positionOffset : Vec3{0.0f}; break;
        case PositionMode::localMode: p = t ? t->TransformPoint(positionOffset) : Vec3{0.0f}; break;
        case PositionMode::manualMode: p = targetPosition; break;
        case PositionMode::None: p = own; break;
    }
    return ApplyLock(p, own, positionLock);
}

Vec3 TransformFollower::ComputeEulerRotation() const {
    const eng::Transform& self = transform();
    const Vec3 own = self.eulerAngles();
    const eng::Transform* t = target_.get();
    Vec3 e{0.0f};
    switch (rotationMode) {
        case RotationMode::worldMode: e = t ? t->eulerAngles() + eulerOffset : Vec3{0.0f}; break;
        case RotationMode::localMode:
            // The offset is composed as a rotation in the target's own axes, whereas worldMode
            // adds the angles component by component.
            e = t ? eng::ToEuler(t->rotation() * eng::Euler(eulerOffset)) : Vec3{0.0f};
            break;
        case RotationMode::manualMode: e = targetEulerRotation + eulerOffset; break;
        case RotationMode::lookAtMode:
            if (t) {
                const Vec3 dir = t->position() - self.position();
                // Standing on the target there is no direction to look along: keep the current heading.
                e = glm::length(dir) > 1e-6f ? eng::ToEuler(eng::LookRotation(dir, eng::kUp)) + eulerOffset
                                             : own;
            }
            break;
        case RotationMode::None: e = own; break;
    }
    return ApplyLock(e, own, rotationLock);
}

void TransformFollower::ForceUpdate(AnimateType animateType) {
    eng::Transform& self = transform();
    // Position goes first because lookAtMode computes its direction from the follower's current
    // position.
    if (animateType != AnimateType::Rotation) self.SetPosition(ComputePosition());
    if (animateType != AnimateType::Position) self.SetEulerAngles(ComputeEulerRotation());
    ZeroVelocities();
}

// Negative, infinite and NaN times become 0 with a warning; 0 itself passes silently.
float TransformFollower::CheckedTime(float time, const char* what) {
    if (std::isfinite(time) && time >= 0.0f) return time;
    eng::log::Warning("TransformFollower: {} time {} is not a duration; the move is instant instead", what,
                      time);
    return 0.0f;
}

// Both goals are computed once, before the tweens start, so a target that moves meanwhile is not
// followed. ContiniousAnimate is the variant that recomputes its goal on every step.
void TransformFollower::ForceUpdateAnimated(float time, eng::Ease ease, AnimateType animateType,
                                            std::function<void()> onComplete) {
    time = CheckedTime(time, "ForceUpdateAnimated");
    eng::Transform& self = transform();
    const Vec3 position = ComputePosition();
    const Vec3 euler = ComputeEulerRotation();
    if (animateType != AnimateType::Rotation) eng::DoMove(self, position, time).SetEase(ease).SetTarget(this);
    if (animateType != AnimateType::Position) {
        eng::WeakRef<TransformFollower> me(this);
        eng::DoRotateQuaternion(self, eng::Euler(euler), time)
            .SetEase(ease)
            .SetTarget(this)
            .OnComplete([me, done = std::move(onComplete)] {
                if (TransformFollower* f = me.get()) f->ZeroVelocities();
                if (done) done();
            });
    }
    HoldIfHeld();
}

void TransformFollower::GlideStep(AnimateType animateType) {
    eng::Transform& self = transform();
    // An ease that overshoots is cut off here, so the glide never passes its goal.
    const float t = std::clamp(glideProgress_, 0.0f, 1.0f);
    if (animateType != AnimateType::Rotation) {
        const Vec3 goal = ComputePosition();
        Vec3 start = glideStartPosition_;
        // Shifting the start by the target's own travel leaves only the remaining gap to be
        // blended. With start 0, goal 10 and progress 0.25 the position is 2.5; if the target has
        // since moved by 4, start is 4, goal is 14 and the position is 6.5.
        if (glideWithTarget_)
            if (const eng::Transform* followed = target_.get())
                start += followed->position() - glideStartTarget_;
        self.SetPosition(start + (goal - start) * t + shakeVector);
    }
    if (animateType != AnimateType::Position)
        self.SetRotation(LerpRotation(glideStartRotation_, eng::Euler(ComputeEulerRotation()), t));
    // Only the position the glide writes carries the shake: adding it to a position the glide leaves alone
    // would pile a little more of it up on every step.
}

void TransformFollower::ContiniousAnimate(float time, eng::Ease ease, AnimateType animateType,
                                          std::function<void()> onComplete, bool ignoreTimeScale,
                                          bool moveWithTarget) {
    time = CheckedTime(time, "ContiniousAnimate");
    glideStartPosition_ = transform().position();
    glideStartRotation_ = transform().rotation();
    // Only a position that follows the target can go along with it.
    const eng::Transform* followed = target_.get();
    glideWithTarget_ = moveWithTarget && followed &&
                       (positionMode == PositionMode::worldMode || positionMode == PositionMode::localMode);
    glideStartTarget_ = followed ? followed->position() : Vec3{0.0f};
    // The new number first: the replaced glide's end must not pass for the end of gliding.
    const uint32_t serial = ++glideSerial_;
    continiousAnimate.Kill(false);
    glideProgress_ = 0.0f;
    eng::WeakRef<TransformFollower> me(this);
    // The callbacks hold a weak reference because the tween may outlast the follower. With the
    // follower gone the getter reports the end value, and the completion returns without calling
    // onComplete.
    continiousAnimate = eng::Tween::To([me] { return me ? me->glideProgress_ : 1.0f; },
                                       [me](float v) {
                                           if (me) me->glideProgress_ = v;
                                       },
                                       1.0f, time)
                            .SetEase(ease)
                            .SetIgnoreTimeScale(ignoreTimeScale)
                            .SetLink(gameObject())
                            .SetTarget(this)
                            .OnUpdate([me, animateType] {
                                if (TransformFollower* f = me.get()) f->GlideStep(animateType);
                            })
                            .OnComplete([me, done = std::move(onComplete)] {
                                TransformFollower* f = me.get();
                                if (!f) return;
                                f->ZeroVelocities();
                                if (done) done();
                            })
                            // However the glide ends, unless another took its place, the waiting moves go.
                            .OnKill([me, serial] {
                                TransformFollower* f = me.get();
                                // If glide 4 is replaced by glide 5, the kill of 4 finds serial 5
                                // and leaves the queue alone, so the waiting moves run after glide
                                // 5.
                                if (f && f->glideSerial_ == serial) f->RunAfterGlide();
                            });
    HoldIfHeld();
}

void TransformFollower::AfterGlide(std::function<void()> fn) {
    if (!fn) return;
    // Queued even when nothing is gliding, so that a new move cannot overtake those already
    // waiting.
    afterGlide_.push_back(std::move(fn));
    if (!gliding()) RunAfterGlide();
}

void TransformFollower::RunAfterGlide() {
    // One at a time: a move that starts a glide of its own makes the rest wait for that glide.
    while (!afterGlide_.empty() && !gliding()) {
        std::function<void()> fn = std::move(afterGlide_.front());
        // Taken off the queue before it is called, because the move may call AfterGlide and
        // re-enter this loop; still queued, it would run again.
        afterGlide_.erase(afterGlide_.begin());
        fn();
    }
}

// Pausing goes by tween target, so it covers the glide, the ForceUpdateAnimated tweens and the
// shake alike. Repeating the current state does nothing.
void TransformFollower::HoldGlides(bool hold) {
    if (hold == held_) return;
    held_ = hold;
    if (hold)
        eng::Tween::Pause(this);
    else
        eng::Tween::Play(this);
}

// A tween created during a hold was not there when HoldGlides paused the others, so each method
// that starts one calls this afterwards.
void TransformFollower::HoldIfHeld() {
    if (held_) eng::Tween::Pause(this);
}

void TransformFollower::Shake(float strength, float time, int vibrato) {
    time = CheckedTime(time, "Shake");
    shakeTween.Kill(false);
    // The killed shake stops wherever it was; without this reset its last offset would be the new
    // shake's starting value.
    shakeVector = Vec3{0.0f};
    eng::WeakRef<TransformFollower> me(this);
    shakeTween = eng::Tween::Shake([me] { return me ? me->shakeVector : Vec3{0.0f}; },
                                   [me](const Vec3& v) {
                                       if (me) me->shakeVector = v;
                                   },
                                   time, Vec3{strength}, vibrato, 90.0f, /*fadeOut*/ true, eng::Axes::Z)
                     .SetLink(gameObject())
                     .SetTarget(this);
    HoldIfHeld();
}

void TransformFollower::Awake() {
    // Starts on the goal pose, so the first frames do not show the follower drifting in from where
    // it was placed.
    if (target_) ForceUpdate(AnimateType::PositionAndRotation);
}

void TransformFollower::LateUpdate() {
    eng::Transform& self = transform();
    const float dt = world().time().deltaTime();

    const Vec3 current = self.position();
    Vec3 p = current;
    // With neither a target nor a manual position there is no goal, so the follower stays put and
    // the shake is not added.
    if (target_ || positionMode == PositionMode::manualMode) {
        const Vec3 goal = ComputePosition();
        p = Vec3{Utilities::SmoothDamp(current.x, goal.x, vel.x, positionSmoothDamp, dt),
                 Utilities::SmoothDamp(current.y, goal.y, vel.y, positionSmoothDamp, dt),
                 Utilities::SmoothDamp(current.z, goal.z, vel.z, positionSmoothDamp, dt)} +
            shakeVector;
    }
    // In mode None the goal is the current position, so writing it with the shake added would let
    // the offset pile up frame by frame.
    if (positionMode != PositionMode::None && glm::length(p - current) >= kSamePosition) self.SetPosition(p);

    // Computed after the position is written, so lookAtMode aims from this frame's position.
    const Vec3 r = Utilities::SmoothDampEulerAngle(self.eulerAngles(), ComputeEulerRotation(), refEuler,
                                                   rotationSmoothDamp, dt);
    // Damping starts from the transform's own angles, so a NaN written once would return in every
    // later frame.
    const bool finite = !std::isnan(r.x) && !std::isnan(r.y) && !std::isnan(r.z);
    if (rotationMode != RotationMode::None && finite) self.SetEulerAngles(r);
}
