#pragma once
// The enemies' homing bullet.
//
// Every frame, while its target lives, the shell turns straight towards the target's shootTarget (no limit of
// turn rate); once the target is dead or gone it keeps its last direction. Every physics step it moves by
// Settings.enemiesBulletSpeed × step ÷ 50 along the heading set last (its
// forward axis until the first turn). A shape entering its trigger volume on a
// layer of Settings.enemiesHitLayer registers a hit (ShellBase::RegisterHit), which calls the hit object's
// Hit and ends the shell when asked (the player's and a hostage's hits fail the level).
//
// Lifetime: created from the enemy's enemyShell template for each shot; ends itself through DestroyShell.
// Main thread only.
#include "engine/scene/Object.h"
#include "shooting/ShellBase.h"

class Character;

class EnemyShell : public ShellBase {
public:
    eng::WeakRef<Character> characterTarget;

    void SetTarget(Character* target);
    // Also the heading of the next physics steps: a kinematic shell turns only at the next step, so its
    // forward axis would still show the old heading to the step that moves it.
    void SetDirection(const eng::Vec3& direction) override;

    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& contact) override;

private:
    eng::Vec3 flight_{0.0f};  // the heading set last; zero until the first SetDirection (then: forward)
    // `coll`'s layer is one of Settings.enemiesHitLayer (every layer without settings).
    bool OnEnemiesHitLayer(const eng::Collider& coll) const;
};
