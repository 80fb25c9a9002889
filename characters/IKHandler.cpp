/*
 * Fades the weights of an aiming pose and feeds them to the animator. Each setter starts a tween
 * on one weight, and OnAnimatorIK passes on whatever values the tweens have reached, calling
 * LookHandToPlayer while the hand weight is above zero. Hand, head and body share the aim point
 * from TargetPoint. Without an animator, the IK methods do nothing.
 */
#include "characters/IKHandler.h"

#include <algorithm>

#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"

void IKHandler::Awake() {
    if (!anim) anim = GetComponent<eng::Animator>();
}

// Stops the tween already running on this weight, as two of them would write the same float in
// turn. Callers keep the returned handle so that the next call can do this.
eng::TweenHandle IKHandler::Animate(float& weight, float target, float time, eng::TweenHandle& previous) {
    previous.Kill();
    float* w = &weight;
    // Real time: the aim keeps its pace in slow motion. Linked to this component, which owns the weight.
    return eng::Tween::To([w] { return *w; }, [w](float v) { *w = v; }, target, time)
        .SetEase(eng::Ease::InOutSine)
        .SetIgnoreTimeScale()
        .SetLink(*this);
}

void IKHandler::SetHandWeight(float weight, float time) {
    handTween = Animate(rightHandWeight_, weight, time, handTween);
}

void IKHandler::SetHeadWeight(float weight, float time) {
    headTween = Animate(headWeight_, weight, time, headTween);
}

void IKHandler::SetBodyWeight(float weight, float time) {
    bodyTween = Animate(bodyWeight_, weight, time, bodyTween);
}

void IKHandler::ResetAllWeight(float time) {
    SetBodyWeight(0.0f, time);
    SetHandWeight(0.0f, time);
    SetHeadWeight(0.0f, time);
}

// A transform target that is unset or gone falls back to ikTargetPosition.
eng::Vec3 IKHandler::TargetPoint() const {
    if (targetType == TargetType::transform)
        if (const eng::Transform* t = ikTarget.get()) return t->position();
    return ikTargetPosition;
}

void IKHandler::OnAnimatorIK(int /*layerIndex*/) {
    eng::Animator* a = anim.get();
    if (!a) return;
    a->SetIKRotationWeight(eng::AvatarIKGoal::RightHand, rightHandWeight_);
    // The overall weight is the larger one: head 0 and body 0.6 give 0.6.
    a->SetLookAtWeight(std::max(headWeight_, bodyWeight_), bodyWeight_, headWeight_);
    if (ikTarget) a->SetLayerWeight(0, rightHandWeight_);
    if (headWeight_ > 0.0f || bodyWeight_ > 0.0f) a->SetLookAtPosition(TargetPoint());
    if (rightHandWeight_ > 0.0f) LookHandToPlayer();
}

void IKHandler::LookHandToPlayer() {
    eng::Animator* a = anim.get();
    if (!a) return;
    const eng::Vec3 p = TargetPoint();
    const eng::Vec3 h = a->GetIKPosition(eng::AvatarIKGoal::RightHand);
    const eng::Vec3 towards = p - h;
    // A hand already at the target has no direction, and normalising a zero vector gives NaN.
    if (glm::length(towards) > 1e-6f) {
        // The offset is the right-hand factor, so it turns the hand about its own axes.
        const eng::Quat rotation =
            eng::LookRotation(glm::normalize(towards), eng::kUp) * eng::Euler(rightHandEulerOffset);
        a->SetIKRotation(eng::AvatarIKGoal::RightHand, rotation);
    }
    a->SetIKPositionWeight(eng::AvatarIKGoal::RightHand, rightHandWeight_);
    a->SetIKPosition(eng::AvatarIKGoal::RightHand, p);
}
