#pragma once
// Registers the character base's types for templates: the movement-state enum, the electric-shock record,
// the figure's HumanoidBody, Ragdoll, AnimatedRagdoll, IKHandler and Equipmentizer. Character itself is
// abstract: each concrete character registers its own component and adds the base's fields with
// RegisterCharacterFields:
//
//     RegisterCharacterFields(r.Component<Enemy>("Enemy")).Field("attackBehaviour", &Enemy::attackBehaviour);
//
// Safe to call more than once; main thread only.
#include "characters/Character.h"
#include "engine/assets/TypeRegistry.h"

void RegisterCharacterTypes(eng::TypeRegistry& registry);

// The fields every character shares, under their names in the game's data.
template <class T>
eng::FieldBinder<T> RegisterCharacterFields(eng::FieldBinder<T> b) {
    static_assert(std::is_base_of_v<Character, T>, "RegisterCharacterFields adds the fields of Character");
    b.Field("rg", &Character::rg)
        .Field("ragdoll", &Character::ragdoll)
        .Field("currentCollider", &Character::currentCollider)
        .Field("anim", &Character::anim)
        .Field("graphic", &Character::graphic)
        .Field("mesh", &Character::mesh)
        .Field("skinnedMesh", &Character::skinnedMesh)
        .Field("allRenders", &Character::allRenders)
        .Field("shootTarget", &Character::shootTarget)
        .Field("outline", &Character::outline)
        .Field("face", &Character::face)
        .Field("isBot", &Character::isBot)
        .Field("nickname", &Character::nickname)
        .Field("checkGroundPivot", &Character::checkGroundPivot)
        .Field("canMove", &Character::canMove)
        .Field("canRotate", &Character::canRotate)
        .Field("movementState", &IMoveable::movementState)
        .Field("speedFactor", &IMoveable::speedFactor)
        .Field("currentSpeed", &IMoveable::currentSpeed)
        .Field("maxSpeed", &IMoveable::maxSpeed)
        .Field("currentHealth", &IDamageable::currentHealth)
        .Field("maximumHealth", &IDamageable::maximumHealth)
        .Field("electricityCondition", &Character::electricityCondition);
    return b;
}
