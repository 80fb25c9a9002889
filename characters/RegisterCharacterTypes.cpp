/*
 * Binds text names to enum values and member pointers in the registry passed in, one chained
 * statement per type, so that templates can fill these fields by name. The code keeps no state of
 * its own: everything it does lands in the registry. A public member missing from a chain gets no
 * name here, so it starts from its initializer or from what code sets later. RegisterEnemyTypes
 * runs this before it adds the concrete characters.
 */
#include "characters/RegisterCharacterTypes.h"

#include "characters/AnimatedRagdoll.h"
#include "characters/Equipmentizer.h"
#include "characters/HumanoidBody.h"
#include "characters/IKHandler.h"
#include "characters/Ragdoll.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

void RegisterCharacterTypes(eng::TypeRegistry& r) {
    using MovementState = MoveableStates::MovementState;
    // The texts are separate from the C++ enumerators: renaming an enumerator leaves the name that
    // data uses unchanged.
    r.Enum<MovementState>({{"idle", MovementState::idle},
                           {"running", MovementState::running},
                           {"stopped", MovementState::stopped},
                           {"jump", MovementState::jump}});
    r.Enum<IKHandler::TargetType>(
        {{"transform", IKHandler::TargetType::transform}, {"vector", IKHandler::TargetType::vector}});

    r.Record<ElectricityCharacterCondition>("ElectricityCharacterCondition")
        .Field("skelet", &ElectricityCharacterCondition::skelet)
        .Field("hitFX", &ElectricityCharacterCondition::hitFX);

    // The game's skinned figure, built at creation; the parts it builds are reached through its accessors.
    // The looks are the skin variants of one body (a hostage).
    r.Record<HumanoidBody::Look>("HumanoidBody.Look")
        .Field("skin", &HumanoidBody::Look::skin)
        .Field("shirt", &HumanoidBody::Look::shirt)
        .Field("trousers", &HumanoidBody::Look::trousers)
        .Field("hair", &HumanoidBody::Look::hair);
    r.Component<HumanoidBody>("HumanoidBody")
        .Field("style", &HumanoidBody::style)
        .Field("height", &HumanoidBody::height)
        .Field("build", &HumanoidBody::build)
        .Field("headSize", &HumanoidBody::headSize)
        .Field("skin", &HumanoidBody::skin)
        .Field("shirt", &HumanoidBody::shirt)
        .Field("trousers", &HumanoidBody::trousers)
        .Field("hair", &HumanoidBody::hair)
        .Field("controller", &HumanoidBody::controller)
        .Field("state", &HumanoidBody::state)
        .Field("separateFace", &HumanoidBody::separateFace)
        .Field("ragdoll", &HumanoidBody::ragdoll)
        .Field("ragdollLayer", &HumanoidBody::ragdollLayer)
        .Field("ragdollMass", &HumanoidBody::ragdollMass)
        .Field("looks", &HumanoidBody::looks);

    // allRagdollBodyParts has no key because InitializeRagdoll clears it and collects it again
    // under ragdollHip. allCharacterBodyParts has one, since it is only sorted there, not
    // collected. EnableRagdoll then pairs the two lists by index, so both must hold the same bone
    // names: with Arm, Head, Hip against Arm, Hip, the pose of Head would land on the body of Hip.
    r.Component<Ragdoll>("Ragdoll")
        .Field("ragdollParent", &Ragdoll::ragdollParent)
        .Field("character", &Ragdoll::character)
        .Field("ragdoll", &Ragdoll::ragdoll)
        .Field("originalHip", &Ragdoll::originalHip)
        .Field("ragdollHip", &Ragdoll::ragdollHip)
        .Field("allCharacterBodyParts", &Ragdoll::allCharacterBodyParts);

    r.Component<AnimatedRagdoll>("AnimatedRagdoll")
        .Field("autoEnableDelay", &AnimatedRagdoll::autoEnableDelay)
        .Field("blendCurve", &AnimatedRagdoll::blendCurve)
        .Field("animator", &AnimatedRagdoll::animator)
        .Field("ragdollHips", &AnimatedRagdoll::ragdollHips)
        .Field("ragdollBones", &AnimatedRagdoll::ragdollBones);

    r.Component<IKHandler>("IKHandler")
        .Field("targetType", &IKHandler::targetType)
        .Field("ikTargetPosition", &IKHandler::ikTargetPosition)
        .Field("ikTarget", &IKHandler::ikTarget)
        .Field("rightHandEulerOffset", &IKHandler::rightHandEulerOffset)
        .Field("anim", &IKHandler::anim);

    r.Component<Equipmentizer>("Equipmentizer")
        .Field("autoEquip", &Equipmentizer::autoEquip)
        .Field("autoTarget", &Equipmentizer::autoTarget);
}
