#pragma once
// Key: a collectible chest key floating in a level. It spins about its local up (180 degrees every 2 s,
// endlessly, each loop adding to the last), bobs 0.2 units up and back over 1.5 s, and its glow pulses to
// 1.1 and back over 0.4 s, all in game time and bound to the key's transforms.
//
// What picks it up: the gunner walking through its trigger volume (InteractKey, wired through
// OnTriggerHandler as "Key.InteractKey"; the collider must belong to the player) and the player's bullet
// hitting it (IHittable: the bullet passes on). Either way Interact runs once: the pickup effect is detached
// to the scene root and played, the key is deactivated, the keys counter of the level gains 1 (through
// onKeyPickedUp) and "key_pickUp" sounds. isDone and onInteract are not supported (throw std::logic_error).
// Main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IInteractable.h"
#include "shooting/IHittable.h"

namespace eng {
class Collider;
class ParticleSystem;
}  // namespace eng

class Key : public eng::Component, public IInteractable, public IHittable {
public:
    eng::WeakRef<eng::ParticleSystem> pickupSfx;
    eng::WeakRef<eng::GameObject> keySfx;

    void InteractKey(eng::Collider& collider);
    bool Interact(eng::GameObject* host) override;
    bool isDone() const override;
    void SetIsDone(bool done) override;
    eng::Event<>& onInteract() override;
    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;

    // This key was picked up.
    bool pickedUp() const { return pickedUp_; }

    // Class-wide (the keys counter subscribes when it is created): a key was picked up. Without a
    // subscriber the pickup is not counted (one warning).
    static eng::Event<> onKeyPickedUp;

    void Start() override;

private:
    bool pickedUp_ = false;
};
