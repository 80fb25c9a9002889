/*
 * Maps the names used in template data to C++ enums, records and component members. A single pass
 * over the given TypeRegistry does all the work and keeps no state here. Enums and records come
 * before the components, whose fields are then chained onto the binder each registration returns.
 * HumanoidBody is the exception: its existing entry is looked up and extended, and when it is not
 * found the "looks" field is simply not bound.
 */
#include "characters/RegisterCharacterTypes.h"

#include "characters/AnimatedRagdoll.h"
#include "characters/Equipmentizer.h"
#include "characters/IKHandler.h"
#include "characters/Ragdoll.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidBody.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include <typeindex>

void RegisterCharacterTypes(eng::TypeRegistry& r) {
    using MovementState = MoveableStates::MovementState;
    // Data names a state by these strings, so "jump" becomes MovementState::jump. A new enumerator
    // needs its own pair here before a template can use it.
    r.Enum<MovementState>({{"idle", MovementState::idle},
                           {"running", MovementState::running},
                           {"stopped", MovementState::stopped},
                           {"jump", MovementState::jump}});
    r.Enum<IKHandler::TargetType>(
        {{"transform", IKHandler::TargetType::transform}, {"vector", IKHandler::TargetType::vector}});

    // A record has fields but is no component: it describes a value held inside another object's
    // field.
    r.Record<ElectricityCharacterCondition>("ElectricityCharacterCondition")
        .Field("skelet", &ElectricityCharacterCondition::skelet)
        .Field("hitFX", &ElectricityCharacterCondition::hitFX);

    // The looks of a body with skin variants (a hostage): a field the character templates set on the
    // engine's HumanoidBody, added to its registration here.
    r.Record<eng::HumanoidBody::Look>("HumanoidBody.Look")
        .Field("skin", &eng::HumanoidBody::Look::skin)
        .Field("shirt", &eng::HumanoidBody::Look::shirt)
        .Field("trousers", &eng::HumanoidBody::Look::trousers)
        .Field("hair", &eng::HumanoidBody::Look::hair);
    // Added to the engine's entry in place (registering the component again would drop its other fields),
    // so the engine's types are registered first, as the game does.
    if (const eng::ComponentType* body = r.FindComponent(std::type_index(typeid(eng::HumanoidBody))))
        eng::FieldBinder<eng::HumanoidBody>(*const_cast<eng::ComponentType*>(body))
            .Field("looks", &eng::HumanoidBody::looks);

    // Each string is the key that templates use for the member beside it. Renaming a member is
    // free, but changing its string breaks the data that uses it.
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

    // The target can be given as ikTargetPosition or as ikTarget; targetType takes "vector" or
    // "transform", the names registered above.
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
