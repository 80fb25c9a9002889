#pragma once
// TransformFollower: one scene object (the user camera) following a target with damping.
//
// Every late update the position and then the rotation are computed by their modes from the target, the
// fixed offsets and the per-axis locks, and approached with a critically damped spring
// (Utilities::SmoothDamp, on the scaled frame time; the velocities live in `vel` and `refEuler` between
// frames). On top of that: ForceUpdate snaps to the computed pose, ForceUpdateAnimated and ContiniousAnimate
// glide to it with tweens (a glide re-aims every step, so a moving target is met at its end), and Shake runs
// a random, fading displacement `shakeVector` (never along z) that the following and the glides add to the
// position.
//
// The glide and the steady following both write the pose; callers that glide switch the component's
// per-frame following off first (SetEnabled(false)) and back on in onComplete. A move that must not cut a
// running glide short (the zoom while the player runs, after the camera's way back from the bullet) waits
// for it with AfterGlide.
//
// HoldGlides(true) stands every glide, shake and animated update of the follower still where it is (the
// game's pause: they run on real time, which goes on); a glide started while held waits as well, and
// HoldGlides(false) lets them all go on from where they stood.
//
// Lifetime: the target is a weak reference (reads as none once its object is destroyed). Every tween the
// component starts is linked to its game object and checks the component is still alive before touching it,
// so it never outlives either. Needs the engine's TweenManager for glides and shakes (without one the tween
// library logs once and nothing animates). Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class Transform;
class TypeRegistry;
}  // namespace eng

struct TransformFollowerPresetData;

class TransformFollower : public eng::Component {
public:
    enum class PositionMode : int { worldMode = 0, localMode = 1, manualMode = 2, None = 3 };
    enum class RotationMode : int { worldMode = 0, localMode = 1, manualMode = 2, lookAtMode = 3, None = 4 };
    // Flags: a set axis keeps the follower's own current component.
    enum class AxisLock : int { None = 0, X = 1, Y = 2, Z = 4 };
    enum class AnimateType : int { PositionAndRotation = 0, Position = 1, Rotation = 2 };
    enum class InitialUpdateType : int { UpdateInstantly = 0, UpdateSmoothly = 1 };

    // ---- editor fields ----
    PositionMode positionMode = PositionMode::worldMode;
    RotationMode rotationMode = RotationMode::worldMode;
    AxisLock positionLock = AxisLock::None;
    AxisLock rotationLock = AxisLock::None;
    eng::Vec3 positionOffset{0.0f};
    eng::Vec3 eulerOffset{0.0f};
    eng::Vec3 targetPosition{0.0f};
    eng::Vec3 targetEulerRotation{0.0f};
    // Smoothing times in seconds; 0 follows exactly.
    float positionSmoothDamp = 0.1f;
    float rotationSmoothDamp = 0.1f;

    // ---- state (public like the editor fields: the camera rig reads and resets it) ----
    eng::Vec3 vel{0.0f};          // velocity of the position smoothing
    eng::Vec3 shakeVector{0.0f};  // current shake displacement added to the position
    eng::TweenHandle continiousAnimate;
    eng::Vec3 refEuler{0.0f};  // per-axis velocity of the rotation smoothing
    eng::TweenHandle shakeTween;

    // The followed object; none once it is destroyed. Written through SetTarget (or the template).
    eng::Transform* target() const { return target_.get(); }

    void SetTarget(eng::Transform* newTarget);
    // Sets the target; if it is not none, glides to the new pose over 0.3 s of game time (UpdateSmoothly) or
    // snaps to it (UpdateInstantly).
    void SetTarget(eng::Transform* newTarget, InitialUpdateType updateType);
    void ChangePositionMode(PositionMode mode);
    void ChangeRotationMode(RotationMode mode);
    void SetPreset(const TransformFollowerPresetData& preset);

    // Snaps to the computed pose (position and/or rotation, as `animateType` says), zeroes both velocities.
    void ForceUpdate(AnimateType animateType);
    // Computes the pose once and moves / rotates to it over `time` seconds with `ease`. When the rotation
    // animation completes (PositionAndRotation and Rotation), zeroes both velocities and calls onComplete;
    // with Position alone there is no rotation animation, so onComplete is not called.
    void ForceUpdateAnimated(float time, eng::Ease ease, AnimateType animateType,
                             std::function<void()> onComplete);
    // The timed glide from the current pose to the (re-computed every step) target pose; replaces a running
    // glide without completing it. On real time when ignoreTimeScale, else on game time. With
    // moveWithTarget, the start position goes along with the target as it moves (a glide while the followed
    // object runs then never falls behind it); otherwise it stays where the glide began.
    void ContiniousAnimate(float time, eng::Ease ease, AnimateType animateType,
                           std::function<void()> onComplete, bool ignoreTimeScale,
                           bool moveWithTarget = false);
    // A random positional shake of `strength` world units for `time` seconds, `vibrato` direction changes,
    // randomness 90 degrees, none along z, fading out. Replaces a running shake.
    void Shake(float strength, float time, int vibrato);

    // A timed glide holds the follower (running, or standing still while held).
    bool gliding() const { return continiousAnimate.IsActive(); }
    // Runs `fn` once no glide holds the follower: at once when none does, otherwise when the running glide
    // ends, or the glide that replaced it (a waiting move never cuts a glide short). Moves that wait run in
    // the order they were asked for; one that starts a glide of its own makes the rest wait for that one.
    void AfterGlide(std::function<void()> fn);
    // Holds (true) or releases (false) every tween of the follower, those started while held included.
    void HoldGlides(bool hold);
    bool glidesHeld() const { return held_; }

    // The pose the modes aim at now (locks applied; zero for a target-based mode without a target).
    eng::Vec3 ComputePosition() const;
    eng::Vec3 ComputeEulerRotation() const;

    void Awake() override;
    void LateUpdate() override;

private:
    friend void RegisterFollowerTypes(eng::TypeRegistry& registry);

    static bool Has(AxisLock lock, AxisLock axis) {
        return (static_cast<int>(lock) & static_cast<int>(axis)) != 0;
    }
    static eng::Vec3 ApplyLock(eng::Vec3 computed, const eng::Vec3& own, AxisLock lock);
    static float CheckedTime(float time, const char* what);
    void ZeroVelocities() {
        vel = eng::Vec3{0.0f};
        refEuler = eng::Vec3{0.0f};
    }
    void GlideStep(AnimateType animateType);
    // The moves waiting for the glide, run while no new glide holds the follower.
    void RunAfterGlide();
    // A tween just started by the follower waits too while the glides are held.
    void HoldIfHeld();

    eng::WeakRef<eng::Transform> target_;
    std::vector<std::function<void()>> afterGlide_;
    // Numbers the glides, so that the end of a replaced glide does not run the moves that wait.
    uint32_t glideSerial_ = 0;
    bool held_ = false;
    // The running glide's start pose and progress.
    eng::Vec3 glideStartPosition_{0.0f};
    eng::Quat glideStartRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float glideProgress_ = 0.0f;
    // With moveWithTarget: the target's position when the glide began (the start moves by its change).
    bool glideWithTarget_ = false;
    eng::Vec3 glideStartTarget_{0.0f};
};

inline TransformFollower::AxisLock operator|(TransformFollower::AxisLock a, TransformFollower::AxisLock b) {
    return static_cast<TransformFollower::AxisLock>(static_cast<int>(a) | static_cast<int>(b));
}

// A camera preset's follower part (value type).
struct TransformFollowerPresetData {
    eng::Vec3 positionOffset{0.0f};
    eng::Vec3 eulerOffset{0.0f};
    float positionDamping = 0.1f;
    float rotationDamping = 0.1f;
    TransformFollower::PositionMode positionMode = TransformFollower::PositionMode::worldMode;
    TransformFollower::RotationMode rotationMode = TransformFollower::RotationMode::worldMode;
};
