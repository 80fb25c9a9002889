/*
 * Blows a barrel up, at once or after a chain delay. Hit, ActivateTrap and Destruct lead to
 * OnExplosionItem, which announces the blast, kills characters, breaks destructibles, plays the
 * effects and hides the barrel; when the host is another Explosive, Chain waits first. From the
 * moment a blast is booked until ResetPuzzle, isDone turns away further hits and Destruct calls.
 * ThrowBodies does its work at the end of the frame, after the kills.
 */
#include "traps/Explosive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/Character.h"
#include "characters/CharacterMaterials.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/CameraManager.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TransformFollower.h"
#include "traps/TrapEffects.h"

namespace {
constexpr float kExitSlomotionDelay = 0.8f;
constexpr float kShakeStrength = 0.075f, kShakeTime = 0.4f;
constexpr int kShakeVibrato = 10;
}  // namespace

void Explosive::Start() {
    RequestResetDelay(puzzleAreaResetTime);
    if (PuzzleArea* a = puzzleArea()) {
        eng::WeakRef<Explosive> self(this);
        turnEnd_ = a->onAreaTurnEnd.Subscribe([self] {
            if (Explosive* e = self.get(); e && e->outlineEnabled) e->SetOutline(false);
        });
    }
}

void Explosive::SetOutline(bool state) {
    outlineEnabled = state;
    eng::RenderComponent* mesh = barrelMesh.get();
    if (!mesh || mesh->sharedMaterials().empty()) return;
    // Rebuilt from the first material each time, so repeated calls do not stack outlines: on gives
    // base, fill and mask, off gives the base alone.
    std::vector<eng::MaterialPtr> list{mesh->sharedMaterials().front()};
    if (state) {
        list.push_back(CharacterMaterials::Get("outline_fill_interactive"));
        list.push_back(CharacterMaterials::Get("outline_mask"));
    }
    mesh->SetSharedMaterials(std::move(list));
}

void Explosive::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    hitInfo.destroyBullet = destroyBulletOnHit;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (isDone) return;
    traps::BulletImpact(world(), bullet);
    onBulletHit_ = true;
    ActivateTrap();
    onBulletHit_ = false;
}

void Explosive::ActivateTrap() {
    OnExplosionItem(true, true);
}

float Explosive::ChainDelay(float distance) const {
    // Inverse-lerp from delayRange.y (no wait) to delayRange.x (one second); equal bounds are a step.
    const float from = delayRange.y, to = delayRange.x;
    // With the default range (0.1, 2.0), a distance of 1.05 gives (1.05 - 2.0) / (0.1 - 2.0) = 0.5
    // s. A distance of 5 gives -1.58, clamped to 0, and 0.05 gives 1.03, clamped to 1. Nearly
    // equal bounds take the other branch, as the division would be by about zero.
    float t;
    if (std::fabs(to - from) < 1e-6f)
        t = distance <= to ? 1.0f : 0.0f;
    else
        t = (distance - from) / (to - from);
    return std::clamp(t, 0.0f, 1.0f);
}

void Explosive::Destruct(eng::GameObject& host) {
    if (isDone) return;
    // Set when the chain is booked, not when it goes off, so a second blast or a bullet during the
    // wait cannot start another.
    isDone = true;
    Explosive* other = host.GetComponent<Explosive>();
    if (!other) {
        cause_ = IDestructible::CauseOf(host);
        OnExplosionItem(true, true);
        return;
    }
    const float distance = glm::length(host.transform().position() - transform().position());
    float delay = ChainDelay(distance);
    // The bounds may be entered in either order; when they are equal, that value is added as a
    // fixed extra.
    const float lo = std::min(delayRandom.x, delayRandom.y), hi = std::max(delayRandom.x, delayRandom.y);
    if (hi > lo)
        delay += eng::Random::Shared().Range(lo, hi);
    else
        delay += lo;
    // A negative extra can at most cancel the wait. A 0.5 s chain with the default
    // puzzleAreaResetTime then asks the area for 1.5 s.
    delay = std::max(delay, 0.0f);
    // The area must not judge the turn (nor start the replay) while this blast is still to come.
    RequestResetDelay(delay + puzzleAreaResetTime);
    // Set before the routine starts, because Chain clears it.
    chainPending_ = true;
    chain_ = StartRoutine(Chain(delay));
}

eng::Routine Explosive::Chain(float delay) {
    if (delay > 0.0f) co_await eng::WaitSecondsRealtime(delay);
    chainPending_ = false;
    cause_ = IDestructible::kByBlast;
    OnExplosionItem(true, false);
}

void Explosive::OnExplosionItem(bool playSound, bool shakeCamera) {
    eng::WeakRef<Explosive> self(this);
    // onBulletHit_ is set while Hit calls ActivateTrap, and it outranks cause_. The stored cause
    // is then put back to kByTrap, so it serves one explosion and a later plain activation is not
    // reported under it.
    const std::string_view cause = onBulletHit_ ? IDestructible::kByBullet : cause_;
    cause_ = IDestructible::kByTrap;
    RaiseTrapActivated();
    if (!self) return;
    // Set before the blast reaches others, so an explosive that this one sets off does not chain
    // back here.
    isDone = true;
    IDestructible::onAnyDestruct.Raise(*this, cause);
    if (!self) return;
    const eng::Vec3 p = transform().position();
    const float R = explosionRadius;

    // Characters inside the radius die (a character with several shapes is told several times).
    for (eng::Collider* c :
         eng::Physics::OverlapSphere(p, R, eng::LayerMask::GetMask({"Enemy", "Hostage"}))) {
        if (Character* ch = c->GetComponentInParent<Character>()) ch->Dead();
        if (!self) return;
    }
    StartRoutine(ThrowBodies(p));

    // Breakables in reach: props on the cover layers and the project's own breakable layers.
    std::vector<eng::WeakRef<eng::Component>> toBreak;
    // Collected first and broken afterwards, because Destruct can detach, disable or destroy what
    // the query found. A target with several shapes is listed once, and it is held as a component
    // so that a weak reference can tell whether it still exists.
    for (eng::Collider* c : eng::Physics::OverlapSphere(
             p, R, eng::LayerMask::GetMask({"Target", "Wall", "Destructible", "Glass"}))) {
        IDestructible* d = c->GetComponentInParent<IDestructible>();
        if (!d || d == static_cast<IDestructible*>(this)) continue;
        if (auto* comp = dynamic_cast<eng::Component*>(d)) {
            const bool seen =
                std::any_of(toBreak.begin(), toBreak.end(),
                            [comp](const eng::WeakRef<eng::Component>& w) { return w.get() == comp; });
            if (!seen) toBreak.emplace_back(comp);
        }
    }
    for (auto& w : toBreak) {
        if (!self) return;
        if (auto* d = dynamic_cast<IDestructible*>(w.get())) d->Destruct(gameObject());
    }
    if (!self) return;

    traps::LightPulse();
    if (playSound) traps::PlaySound("TNT");
    if (!FXKey.empty()) traps::SpawnEffect(world(), FXKey, p);
    if (auto* gunner = Player::GetInstance<PlayerGunner>()) gunner->exitSlomotionDelay = kExitSlomotionDelay;
    if (shakeCamera && CameraManager::instance)
        if (TransformFollower* cam = CameraManager::instance->userCamera.get())
            cam->Shake(kShakeStrength, kShakeTime, kShakeVibrato);
    if (eng::RenderComponent* mesh = barrelMesh.get()) mesh->SetEnabled(false);
    // The barrel is gone: bodies fall through where it stood and a later bullet flies on.
    SetShapesEnabled(false);
}

eng::Routine Explosive::ThrowBodies(eng::Vec3 centre) {
    // The characters killed by this blast switch to their ragdolls during the frame.
    co_await eng::EndOfFrame();
    const float R = explosionRadius;
    std::vector<eng::WeakRef<eng::Rigidbody>> bodies;
    for (eng::Collider* c : eng::Physics::OverlapSphere(
             centre, R, eng::LayerMask::GetMask({"Ragdoll", "Target", "Destructible", "Effects"}))) {
        if (&c->gameObject() == &gameObject()) continue;
        eng::Rigidbody* body = c->gameObject().GetComponent<eng::Rigidbody>();
        if (!body || body->isKinematic()) continue;
        // A body may own several shapes; listing it once keeps it from being pushed several times.
        if (std::none_of(bodies.begin(), bodies.end(),
                         [body](const eng::WeakRef<eng::Rigidbody>& b) { return b.get() == body; }))
            bodies.emplace_back(body);
    }
    for (auto& b : bodies)
        if (eng::Rigidbody* body = b.get()) {
            body->WakeUp();
            // With the defaults this is a force of 7.5 over a radius of 7.5 units, so a body at
            // the edge of the 5-unit search still lies inside the force's reach.
            body->AddExplosionForce(explosionForce * 0.75f, centre, R * 1.5f, 2.0f,
                                    eng::ForceMode::VelocityChange);
        }
}

void Explosive::SetShapesEnabled(bool enabled) {
    // When coll is set only that shape is switched; otherwise it is the shapes on this object
    // itself, not those on its children.
    if (eng::Collider* c = coll.get()) {
        c->SetEnabled(enabled);
        return;
    }
    for (eng::Collider* c : gameObject().GetComponents<eng::Collider>()) c->SetEnabled(enabled);
}

void Explosive::ResetPuzzle() {
    // Without the cancel, a blast still waiting would go off in the restored barrel.
    if (chainPending_) {
        StopRoutine(chain_);
        chainPending_ = false;
    }
    if (eng::RenderComponent* mesh = barrelMesh.get()) mesh->SetEnabled(true);
    SetShapesEnabled(true);
    isDone = false;
}
