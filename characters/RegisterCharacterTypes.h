#pragma once
// Registers the character base's types for templates: the movement-state enum, the electric-shock record,
// the figure's HumanoidBody, Ragdoll, AnimatedRagdoll, IKHandler and Equipmentizer. Character itself is
// abstract: every concrete character (enemy, hostage, the player's gunner) is registered through
// RegisterCharacter, which binds the fields they all share, and then adds its own:
//
//     RegisterCharacter<Enemy>(r, "Enemy").Field("attackBehaviour", &Enemy::attackBehaviour);
//
// Safe to call more than once; main thread only.
#include <string>

#include "characters/Character.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/MaterialFields.h"

void RegisterCharacterTypes(eng::TypeRegistry& registry);

// Registers the component T under `name` with the fields every character shares, under their names in the
// game's data; the binder takes T's own fields.
template <class T>
eng::FieldBinder<T> RegisterCharacter(eng::TypeRegistry& r, std::string name) {
    static_assert(std::is_base_of_v<Character, T>, "RegisterCharacter registers a Character");
    eng::FieldBinder<T> b = r.Component<T>(std::move(name));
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
    eng::BindMaterialField<T>(r, "emotions", &Character::emotions);
    return b;
}
