/*
 * Moves a skeleton of rigid bones between animator control and physics, and brings it back through
 * a pose blend. EnableRagdoll loads standTime, Update drains it while the hips touch the floor,
 * and PrepareBlend then records a start and a target pose for LateUpdate to interpolate.
 * FinishBlendingAndDisable hands the bones back to the animator; ragdollEnabled stays true until
 * then, through the whole blend. The pose maps are keyed by bone object name, so PrepareBlend has
 * to fill them before LateUpdate can move anything.
 */
#include "characters/AnimatedRagdoll.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

// Without an engine the step is 0, so both the floor countdown and the blend stand still.
float FrameDelta(const eng::Component& c) {
    eng::Engine* engine = c.world().engine();
    return engine ? engine->time().deltaTime() : 0.0f;
}

int Depth(const eng::Transform& t) {
    int d = 0;
    for (const eng::Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// The bones parents first, so that writing world poses in this order never moves a bone already written.
std::vector<eng::Rigidbody*> ParentsFirst(const std::vector<eng::WeakRef<eng::Rigidbody>>& bones) {
    std::vector<eng::Rigidbody*> out;
    for (const auto& b : bones)
        if (b) out.push_back(b.get());
    // Depth counts ancestors, so a hip at depth 2 is written before a thigh at depth 3. The stable
    // sort keeps list order among bones of equal depth.
    std::stable_sort(out.begin(), out.end(), [](const eng::Rigidbody* a, const eng::Rigidbody* b) {
        return Depth(a->transform()) < Depth(b->transform());
    });
    return out;
}

}  // namespace

void AnimatedRagdoll::Start() {
    for (const auto& b : ragdollBones)
        if (b) b->SetKinematic(true);
}

// A repeat call while ragdollEnabled is set skips the switch and the event, but still refills the
// floor time.
void AnimatedRagdoll::EnableRagdoll() {
    if (!ragdollEnabled) {
        ragdollEnabled = true;
        if (eng::Animator* a = animator.get()) a->SetEnabled(false);
        for (const auto& ref : ragdollBones)
            if (eng::Rigidbody* b = ref.get()) {
                // Speeds are cleared before the bone turns dynamic, so it does not start its fall
                // with leftover motion.
                b->SetVelocity(eng::Vec3(0.0f));
                b->SetAngularVelocity(eng::Vec3(0.0f));
                b->SetKinematic(false);
            }
        onRagdollEnabled.Raise();
    }
    isAnimationBlending = false;
    standTime = autoEnableDelay;
}

// False without hips or when no "Floor" layer exists; the countdown then never runs, and only
// DisableRagdollAndSync can start the blend.
bool AnimatedRagdoll::HipsOnFloor() const {
    const eng::Rigidbody* hips = ragdollHips.get();
    const int floor = eng::Layers::NameToLayer("Floor");
    return hips && floor >= 0 &&
           eng::Physics::CheckSphere(hips->transform().position(), kFloorCheckRadius,
                                     eng::LayerMask::Layer(floor), eng::QueryTriggerInteraction::Ignore);
}

void AnimatedRagdoll::Update() {
    // Leaving the floor pauses the countdown and does not restart it: with a delay of 1 s, 0.6 s
    // on the floor and then a bounce leave 0.4 s to go.
    if (standTime <= 0.0f || !HipsOnFloor()) return;
    standTime -= FrameDelta(*this);
    if (standTime > 0.0f) return;
    eng::log::Info("play");
    PrepareBlend();
    blendValue = 0.0f;
    isAnimationBlending = true;
    standTime = 0.0f;
}

// Starts the same blend as Update at once, without the floor test. Clearing standTime keeps Update
// from starting a second one.
void AnimatedRagdoll::DisableRagdollAndSync() {
    PrepareBlend();
    blendValue = 0.0f;
    isAnimationBlending = true;
    standTime = 0.0f;
}

void AnimatedRagdoll::PrepareBlend() {
    startRotation.clear();
    startPosition.clear();
    targetRotation.clear();
    targetPosition.clear();
    for (const auto& ref : ragdollBones)
        if (eng::Rigidbody* b = ref.get()) {
            // The start pose has to be read before SampleClip below, which overwrites the bone
            // transforms.
            startRotation[b->gameObject().name()] = b->transform().rotation();
            startPosition[b->gameObject().name()] = b->transform().position();
        }
    // Sampling poses the real bones, which are then read as the target. With no animator or no
    // clip name containing "idle", the target equals the start and the body blends in place.
    // LateUpdate puts the bones back near the start pose before the blend moves on.
    eng::Animator* a = animator.get();
    if (a)
        for (const eng::ClipPtr& clip : a->animationClips())
            if (clip && clip->name.find("idle") != std::string::npos) a->SampleClip(*clip, 0.0f);
    for (const auto& ref : ragdollBones)
        if (eng::Rigidbody* b = ref.get()) {
            targetRotation[b->gameObject().name()] = b->transform().rotation();
            targetPosition[b->gameObject().name()] = b->transform().position();
        }
    // The bones follow the blend from here on, not physics: left dynamic, gravity would pull them between
    // the blend's writes and the body would shiver on its way up.
    for (const auto& ref : ragdollBones)
        if (eng::Rigidbody* b = ref.get()) b->SetKinematic(true);
}

void AnimatedRagdoll::LateUpdate() {
    if (!isAnimationBlending) return;
    // The end is tested before the pose is written, so the finishing frame still writes the full
    // target. With frames of 0.125 s blendValue runs 0, 0.25, 0.5, 0.75, 1, and the fifth call
    // finishes.
    if (blendValue >= 1.0f) FinishBlendingAndDisable();
    const float w = std::clamp(blendCurve.Evaluate(blendValue), 0.0f, 1.0f);
    for (eng::Rigidbody* b : ParentsFirst(ragdollBones)) {
        const std::string& name = b->gameObject().name();
        auto sr = startRotation.find(name), tr = targetRotation.find(name);
        auto sp = startPosition.find(name), tp = targetPosition.find(name);
        // A bone with no recorded pose, such as one added to the list after PrepareBlend, keeps
        // its current transform.
        if (sr == startRotation.end() || tr == targetRotation.end() || sp == startPosition.end() ||
            tp == targetPosition.end())
            continue;
        b->transform().SetPositionAndRotation(sp->second + (tp->second - sp->second) * w,
                                              glm::slerp(sr->second, tr->second, w));
    }
    blendValue += kBlendSpeed * FrameDelta(*this);
}

void AnimatedRagdoll::FinishBlendingAndDisable() {
    for (const auto& ref : ragdollBones)
        if (eng::Rigidbody* b = ref.get()) b->SetKinematic(true);
    isAnimationBlending = false;
    if (eng::Animator* a = animator.get()) a->SetEnabled(true);
    ragdollEnabled = false;
    onRagdollDisabled.Raise();
}
