/*
 * Breaks a prop once and can put it back. Bullets, blasts and fast ragdolls end in DestroyObject,
 * which isDone blocks after the first break until ResetPuzzle clears it. Record must save local
 * poses and layers before the pieces are detached, because ResetPuzzle restores them by index.
 * Event handlers run in the middle of breaking and may destroy the prop, so a weak reference is
 * checked after them.
 */
#include "traps/Destructible.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"
#include "traps/TrapEffects.h"

// Negative so that a break at game time 0 still sounds: 0 - (-1) is above the 0.1 s gap.
double Destructible::lastSoundPlayedTimestamp = -1.0;

void Destructible::Start() {
    Record();
}

// Takes effect once, from Start or from the first break, whichever is earlier. A missing piece
// still gets a default entry, so index i means the same piece in parts, serializedParts_ and
// partLayers_.
void Destructible::Record() {
    if (recorded_) return;
    recorded_ = true;
    serializedParts_.clear();
    partLayers_.clear();
    for (auto& p : parts) {
        eng::Transform* t = p.get();
        serializedParts_.push_back(t ? SerializedTransformInfo::FromLocal(*t) : SerializedTransformInfo{});
        partLayers_.push_back(t ? t->gameObject().layer() : 0);
    }
}

void Destructible::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    // Filled in before the ignoreBullet exit, so a prop that ignores bullets can still stop one.
    hitInfo.destroyBullet = destroyBullet;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (ignoreBullet) return;
    eng::WeakRef<Destructible> self(this);
    DestroyObject(bullet.transform().position(), IDestructible::kByBullet);
    if (self) traps::BulletImpact(world(), bullet);
}

void Destructible::Destruct(eng::GameObject& host) {
    DestroyObject(host.transform().position(), IDestructible::CauseOf(host));
}

void Destructible::OnCollision(eng::Collider& other) {
    if (isDone || other.gameObject().layer() != eng::Layers::NameToLayer("Ragdoll")) return;
    eng::Rigidbody* body = other.attachedRigidbody();
    // The body's own speed counts, not its speed relative to the prop; a velocity of (0.2, 0.2, 0)
    // has length 0.28 and breaks nothing.
    if (!body || glm::length(body->velocity()) <= kBreakingSpeed) return;
    DestroyObject(other.transform().position(), IDestructible::kByBody);
}

void Destructible::OnCollisionEnter(const eng::Collision& contact) {
    if (contact.collider) OnCollision(*contact.collider);
}

void Destructible::DestroyObject(const eng::Vec3& centre, std::string_view cause) {
    if (isDone) return;
    Record();  // a prop broken before its first frame still knows where its pieces belong
    // Set before the events, so a handler that hits this prop again returns at once.
    isDone = true;
    eng::WeakRef<Destructible> self(this);
    onDestruct.Invoke(gameObject(), "onDestruct");
    if (!self) return;
    IDestructible::onAnyDestruct.Raise(*this, cause);
    if (!self) return;

    const double now = world().time().time();
    if (now - lastSoundPlayedTimestamp > 0.1) {
        lastSoundPlayedTimestamp = now;
        auto& rng = eng::Random::Shared();
        const float volume = rng.Range(0.7f, 1.0f);
        const float pitch = rng.Range(0.85f, 1.1f);
        traps::PlaySound(AudioKey, volume, pitch);
    }
    if (eng::ParticleSystem* p = fx.get()) p->Play();
    if (eng::GameObject* o = originalObject.get()) o->SetActive(false);
    if (eng::GameObject* o = secondObject.get()) o->SetActive(true);
    if (eng::Collider* c = currentCollider.get()) c->SetEnabled(false);

    for (auto& p : parts) {
        eng::Transform* t = p.get();
        if (!t) continue;
        t->SetParent(nullptr, true);
        eng::GameObject& g = t->gameObject();
        g.SetLayer(traps::LoosePieceLayer());
        eng::Rigidbody* body = traps::MakeLooseBody(g, partsMass);
        // A velocity change ignores mass, so partsMass does not alter how fast the pieces scatter.
        body->AddExplosionForce(explosionForce, centre, explosionRadius, upForce,
                                eng::ForceMode::VelocityChange);
    }
}

void Destructible::ResetPuzzle() {
    if (!isDone) return;
    if (eng::GameObject* o = originalObject.get()) o->SetActive(true);
    if (eng::GameObject* o = secondObject.get()) o->SetActive(false);
    isDone = false;
    if (eng::Collider* c = currentCollider.get()) c->SetEnabled(true);
    if (eng::ParticleSystem* p = fx.get()) p->Stop(true);
    eng::Transform* home = parent.get();
    for (size_t i = 0; i < parts.size() && i < serializedParts_.size(); ++i) {
        eng::Transform* t = parts[i].get();
        if (!t) continue;
        // The body goes first, so physics no longer drives the piece while its pose is put back;
        // the recorded local pose only fits once the parent is set.
        traps::RemoveBody(t->gameObject());
        t->SetParent(home ? home : &transform(), false);
        serializedParts_[i].ApplyLocal(*t);
        t->gameObject().SetLayer(partLayers_[i]);
    }
}

PuzzleArea* Destructible::puzzleArea() const {
    return puzzleArea_.get();
}

void Destructible::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
