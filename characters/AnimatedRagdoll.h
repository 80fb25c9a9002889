#pragma once
// AnimatedRagdoll: the animated skeleton itself carries the rigid bodies. It can go limp, and after its hips
// have lain on the floor for `autoEnableDelay` seconds it blends, over 0.5 s of game time, from where physics
// left every bone into the first frame of the controller's idle clip, and stands up animated again.
//
// Frame placement: the floor countdown runs in Update; the blend runs in LateUpdate, after the animation
// phase, so the blended pose overrides what the (re-enabled) animator wrote. Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Animator;
class Rigidbody;
}  // namespace eng

class AnimatedRagdoll : public eng::Component {
public:
    static constexpr float kFloorCheckRadius = 1.0f;
    static constexpr float kBlendSpeed = 2.0f;  // blend progress per second: 0.5 s of game time

    bool ragdollEnabled = false;   // limp
    float autoEnableDelay = 1.0f;  // seconds the hips must lie on the floor before standing up
    eng::Event<> onRagdollEnabled;
    eng::Event<> onRagdollDisabled;  // the blend back has finished
    eng::AnimationCurve blendCurve = eng::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    eng::WeakRef<eng::Animator> animator;
    eng::WeakRef<eng::Rigidbody> ragdollHips;
    std::vector<eng::WeakRef<eng::Rigidbody>> ragdollBones;  // names must be unique
    std::unordered_map<std::string, eng::Quat> targetRotation, startRotation;
    std::unordered_map<std::string, eng::Vec3> targetPosition, startPosition;
    float blendValue = 0.0f;
    bool isAnimationBlending = false;
    float standTime = 0.0f;  // remaining floor time before standing up

    void EnableRagdoll();
    void DisableRagdollAndSync();
    void FinishBlendingAndDisable();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void PrepareBlend();
    bool HipsOnFloor() const;
};
