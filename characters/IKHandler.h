#pragma once
// IKHandler: inverse-kinematics weights for an aiming body — the right hand turned and moved to the target,
// the head and body looking at it. The weights change only through tweens on real time (slow motion does not
// stretch them); the animator asks for the goals each update through OnAnimatorIK. Main thread only.
#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"

class IKHandler : public eng::Component, public eng::IAnimatorIK {
public:
    enum class TargetType : int { transform = 0, vector = 1 };

    TargetType targetType = TargetType::vector;
    eng::Vec3 ikTargetPosition{0.0f};       // world aim point (the attack behaviour writes it every frame)
    eng::WeakRef<eng::Transform> ikTarget;  // aim node; optional
    eng::Vec3 rightHandEulerOffset{0.0f};   // degrees
    eng::WeakRef<eng::Animator> anim;       // found on the same object when created

    float rightHandWeight() const { return rightHandWeight_; }
    float headWeight() const { return headWeight_; }
    float bodyWeight() const { return bodyWeight_; }

    eng::TweenHandle handTween, headTween, bodyTween;

    void SetHandWeight(float weight, float time);
    void SetHeadWeight(float weight, float time);
    void SetBodyWeight(float weight, float time);
    void ResetAllWeight(float time);
    void LookHandToPlayer();

    // The point aimed at: ikTargetPosition, or the position of ikTarget (when set) for TargetType::transform.
    eng::Vec3 TargetPoint() const;

    void Awake() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    eng::TweenHandle Animate(float& weight, float target, float time, eng::TweenHandle& previous);

    float rightHandWeight_ = 0.0f;
    float headWeight_ = 0.0f;
    float bodyWeight_ = 0.0f;
};
