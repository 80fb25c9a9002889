/*
 * Shatters a pane once into loose shards and rebuilds it on reset. Hit, Destruct and OnTrigger
 * choose the break centre, force and cause, then meet in DestroyGlass, which isDone guards. It
 * saves each shard's world pose and layer just before detaching it, and ResetPuzzle applies them
 * by index. Breaking a floor pane also opens a short kill window: KillOnGlass acts while isCanKill
 * is set, and FloorKillWindow or ResetPuzzle clears it.
 */
#include "traps/Glass.h"

#include "characters/Enemy.h"
#include "characters/Ragdoll.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"
#include "traps/TrapEffects.h"

void Glass::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    hitInfo.destroyBullet = false;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (isDone) return;
    const eng::Vec3 at = bullet.transform().position();
    traps::SpawnEffect(world(), "glass_hit", at, -traps::FlightDirection(bullet));
    DestroyGlass(at, kBulletForce, IDestructible::kByBullet);
}

void Glass::Destruct(eng::GameObject& host) {
    // The break centre is the pane's own position, not the host's, so where the blast stood does
    // not change how the shards fly.
    DestroyGlass(transform().position(), kBlastForce, IDestructible::CauseOf(host));
}

void Glass::OnTrigger(eng::Collider& shape) {
    if (isDone || shape.gameObject().layer() != eng::Layers::NameToLayer("Ragdoll")) return;
    if (!floorGlass) {
        if (Ragdoll* r = shape.GetComponentInParent<Ragdoll>()) {
            // Every body part gets the same velocity change, so the ragdoll is carried along the
            // pane's up axis as a whole.
            const eng::Vec3 push = transform().up() * 5.0f;
            for (auto& b : r->allRagdollBodyParts)
                if (eng::Rigidbody* body = b.get()) body->AddForce(push, eng::ForceMode::VelocityChange);
        }
    }
    DestroyGlass(shape.transform().position(), kBodyForce, IDestructible::kByBody);
}

void Glass::KillOnGlass(eng::Collider& shape) {
    if (!isCanKill) return;
    // The enemies' own shapes (and the feet layer some templates give them).
    const int layer = shape.gameObject().layer();
    if (layer != eng::Layers::NameToLayer("IgnorePlayer") && layer != eng::Layers::NameToLayer("Enemy"))
        return;
    if (Enemy* e = shape.GetComponentInParent<Enemy>()) e->Dead();
}

void Glass::DestroyGlass(const eng::Vec3& centre, float force, std::string_view cause) {
    if (isDone) return;
    isDone = true;
    eng::WeakRef<Glass> self(this);
    IDestructible::onAnyDestruct.Raise(*this, cause);
    if (!self) return;
    // Sized to parts even where a piece is missing, so the indices stay matched when the pane is
    // rebuilt.
    partsSavedTrf_.assign(parts.size(), SerializedTransformInfo{});
    partLayers_.assign(parts.size(), 0);
    auto& rng = eng::Random::Shared();
    for (size_t i = 0; i < parts.size(); ++i) {
        eng::Transform* t = parts[i].get();
        if (!t) continue;
        partsSavedTrf_[i] = SerializedTransformInfo::FromWorld(*t);
        partLayers_[i] = t->gameObject().layer();
        t->SetParent(nullptr, true);
        t->gameObject().SetLayer(traps::LoosePieceLayer());
        eng::Rigidbody* body = traps::MakeLooseBody(t->gameObject(), 0.1f);
        // Each shard gets a direct push of a third of the force along its forward axis, then a
        // blast centred one unit behind the break point on that axis; a force of 3 makes the
        // direct push 1.
        const eng::Vec3 fwd = t->forward();
        body->AddForceAtPosition(fwd * (force / 3.0f), centre, eng::ForceMode::VelocityChange);
        body->AddExplosionForce(force, centre - fwd, 7.0f, 0.3f, eng::ForceMode::VelocityChange);
        body->AddTorque(fwd * static_cast<float>(rng.Range(-45, 45)), eng::ForceMode::VelocityChange);
    }
    traps::PlaySound("glass_break");
    if (floorGlass) {
        isCanKill = true;
        killWindow_ = StartRoutine(FloorKillWindow());
    }
    // Hidden after the loop: shards that were under it are already detached and are not switched
    // off with it.
    if (eng::GameObject* g = glass.get()) g->SetActive(false);
}

eng::Routine Glass::FloorKillWindow() {
    // Real time, so bullet time does not stretch the window.
    co_await eng::WaitSecondsRealtime(kFloorKillSeconds);
    isCanKill = false;
    killWindow_ = {};
}

void Glass::ResetPuzzle() {
    if (killWindow_.id) StopRoutine(killWindow_);
    killWindow_ = {};
    isCanKill = false;
    // If the pane has not broken since the last reset, the saved list is empty and the loop does
    // nothing.
    for (size_t i = 0; i < parts.size() && i < partsSavedTrf_.size(); ++i) {
        eng::Transform* t = parts[i].get();
        if (!t) continue;
        traps::RemoveBody(t->gameObject());
        t->SetParent(glassPartsParent.get() ? glassPartsParent.get() : &transform(), true);
        partsSavedTrf_[i].ApplyWorld(*t);
        t->gameObject().SetLayer(partLayers_[i]);
    }
    partsSavedTrf_.clear();
    if (eng::GameObject* g = glass.get()) g->SetActive(true);
    isDone = false;
}

PuzzleArea* Glass::puzzleArea() const {
    return puzzleArea_.get();
}

void Glass::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
