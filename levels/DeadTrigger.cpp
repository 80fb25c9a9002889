/*
 * Checks the layer of the collider's own object, not its parents; without a User instance nothing
 * happens.
 */
#include "levels/DeadTrigger.h"

#include "core/User.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

void DeadTrigger::PlayerEnterCatch(eng::Collider& collider) {
    if (collider.gameObject().layer() != eng::Layers::NameToLayer("Player")) return;
    if (User::instance) User::instance->Fail();
}
