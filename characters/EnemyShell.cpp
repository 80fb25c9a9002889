/*
 * Flies an enemy's bullet towards a character that may be moving. Update re-aims at the target on
 * each frame and stores the heading in flight_, while FixedUpdate moves the shell along that
 * heading in physics steps. Trigger and collision contacts both pass through the same layer filter
 * before they register a hit. Once isDone is set, steering, movement and contacts all stop.
 */
#include "characters/EnemyShell.h"

#include <glm/geometric.hpp>

#include "characters/Character.h"
#include "core/Settings.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void EnemyShell::SetTarget(Character* target) {
    characterTarget.Reset(target);
}

void EnemyShell::SetDirection(const eng::Vec3& direction) {
    // A vector of practically zero length cannot be normalized, so the previous heading stays in
    // force.
    if (glm::dot(direction, direction) <= 1e-12f) return;
    flight_ = glm::normalize(direction);
    ShellBase::SetDirection(direction);
}

void EnemyShell::Update() {
    if (isDone) return;
    Character* target = characterTarget.get();
    // A dead or vanished target leaves the shell on its last heading.
    if (!target || target->isDead) return;
    eng::Transform* aim = target->shootTarget.get();
    // Characters without a shootTarget are aimed at by their transform position.
    const eng::Vec3 point = aim ? aim->position() : target->transform().position();
    const eng::Vec3 d = point - transform().position();
    if (glm::dot(d, d) > 1e-10f) SetDirection(glm::normalize(d));
}

void EnemyShell::FixedUpdate() {
    if (isDone) return;
    const auto settings = Settings::GetSettings();
    const float speed = settings ? settings->enemiesBulletSpeed : Settings().enemiesBulletSpeed;
    const float step = world().time().fixedDeltaTime();
    // flight_ may still be zero if no direction was set through this class; the base class's
    // bullet direction is used then.
    const eng::Vec3 direction = glm::dot(flight_, flight_) > 0.0f ? flight_ : bulletDirection();
    const eng::Quat rotation = eng::LookRotation(direction, eng::kUp);
    // The distance per step is speed * step / 50: a speed of 500 with a step of 0.02 s moves the
    // shell 0.2 units.
    const eng::Vec3 next = transform().position() + direction * (speed * step / 50.0f);
    if (eng::Rigidbody* body = rg.get()) {
        body->MoveRotation(rotation);
        body->MovePosition(next);
    } else {
        transform().SetPositionAndRotation(next, rotation);
    }
}

bool EnemyShell::OnEnemiesHitLayer(const eng::Collider& coll) const {
    const auto settings = Settings::GetSettings();
    // Without settings, colliders on all layers count as hits.
    const eng::LayerMask mask = settings ? settings->enemiesHitLayer : eng::LayerMask::All();
    return mask.Contains(coll.gameObject().layer());
}

void EnemyShell::OnTriggerEnter(eng::Collider& other) {
    if (!isDone && OnEnemiesHitLayer(other)) RegisterHit(other);
}

void EnemyShell::OnCollisionEnter(const eng::Collision& contact) {
    if (!isDone && contact.collider && OnEnemiesHitLayer(*contact.collider)) RegisterHit(*contact.collider);
}
