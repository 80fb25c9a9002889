#include "shooting/ShellBase.h"

#include "characters/Character.h"
#include "core/AudioHandler.h"
#include "core/Settings.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/IHittable.h"

#include <typeinfo>

namespace {
// Game seconds during which a second hit plays no sound.
constexpr float kHitSoundGap = 0.1f;
// Real seconds between the base end and the destruction of the shell and its trail.
constexpr float kDestroyDelay = 2.0f;
}  // namespace

eng::Event<ShellBase&, eng::Component&> ShellBase::onAnyHit;
eng::Event<ShellBase&, eng::Collider&> ShellBase::onAnyWallHit;

void ShellBase::CallHit(IHittable& hittable, BulletHitInfo& hitInfo) {
    // Reported before the hit acts, so that a listener hears the hit before what it causes (the enemy's
    // death inside Hit); destruction is deferred, so both objects outlive the report.
    if (auto* component = dynamic_cast<eng::Component*>(&hittable)) onAnyHit.Raise(*this, *component);
    hittable.Hit(*this, hitInfo);
}

void ShellBase::SetShellHost(Character* host) {
    shellHost_.Reset(host);
}

Character* ShellBase::shellHost() const {
    return shellHost_.get();
}

eng::Vec3 ShellBase::bulletDirection() const {
    return transform().forward();
}

bool ShellBase::OnHitLayer(const eng::Collider& coll) const {
    const auto settings = Settings::GetSettings();
    const eng::LayerMask mask = settings ? settings->hitLayer : eng::LayerMask::All();
    return mask.Contains(coll.gameObject().layer());
}

void ShellBase::OnTriggerEnter(eng::Collider& other) {
    if (OnHitLayer(other)) RegisterHit(other);
}

void ShellBase::OnCollisionEnter(const eng::Collision& contact) {
    if (contact.collider && OnHitLayer(*contact.collider)) RegisterHit(*contact.collider);
}

IHittable* ShellBase::RegisterHit(eng::Collider& coll) {
    IHittable* hittable = coll.GetComponentInParent<IHittable>();
    if (!hittable) {
        // A trigger volume (a relay, a trap's lethal box) is no wall: the bullet flies through it.
        if (coll.isTrigger()) return nullptr;
        if (!damageDisabled && !isDone) onAnyWallHit.Raise(*this, coll);
        DestroyShell();
        return nullptr;
    }
    if (damageDisabled) return hittable;

    BulletHitInfo hitInfo;  // preset: destroyBullet true, reflectBullet false, no component
    // The hittable may end this shell or destroy itself inside Hit; keep only what outlives that.
    eng::WeakRef<IHittable> hitRef(hittable);
    const std::type_info* hitClass = nullptr;
    if (auto* asComponent = dynamic_cast<eng::Component*>(hittable)) hitClass = &typeid(*asComponent);
    CallHit(*hittable, hitInfo);

    bool sameClassAsHost = false;
    if (Character* host = shellHost(); host && hitClass) sameClassAsHost = (typeid(*host) == *hitClass);
    if (!sameClassAsHost) onKill.Raise(&coll);

    const float now = static_cast<float>(world().time().time());
    if (lastHitSoundStamp < now) {
        lastHitSoundStamp = now + kHitSoundGap;
        const int which = eng::Random::Shared().Range(1, 3);
        if (AudioHandler::instance) AudioHandler::instance->PlayClip("hit_" + std::to_string(which));
    }

    if (hitInfo.destroyBullet) DestroyShell();
    return hitRef.get();
}

void ShellBase::SetDirection(const eng::Vec3& direction) {
    if (glm::dot(direction, direction) <= 1e-12f) return;
    const eng::Quat look = eng::LookRotation(glm::normalize(direction), eng::kUp);
    if (eng::Rigidbody* body = rg.get())
        body->MoveRotation(look);
    else
        transform().SetRotation(look);
}

void ShellBase::RotateAround() {
    eng::Transform* pivot = rotatePivot.get();
    if (!pivot) return;
    spinTween_.Kill();
    const float turnTime = rotateTime > 0.0f ? rotateTime : 1.0f;
    spinTween_ = eng::DoLocalRotate(*pivot, rotateAxis * 360.0f, turnTime, eng::RotateMode::FastBeyond360)
                     .SetRelative(true)
                     .SetEase(eng::Ease::Linear)
                     .SetLoops(-1, eng::LoopType::Incremental);
}

void ShellBase::DestroyShell() {
    if (isDone) return;
    eng::Tween::Kill(&transform());
    onDestroy.Raise();

    eng::TrailRenderer* trailRenderer = trail.get();
    if (trailRenderer) trailRenderer->transform().SetParent(nullptr, true);
    isDone = true;
    if (eng::ParticleSystem* effect = fx.get()) {
        effect->Stop();
        effect->transform().SetParent(nullptr, true);
    }
    if (trailRenderer) trailRenderer->emitting = false;

    gameObject().SetActive(false);  // also stops every routine the shell runs
    spinTween_.Kill();
    StopAllRoutines();

    eng::WeakRef<eng::GameObject> self(&gameObject());
    eng::WeakRef<eng::GameObject> trailObject(trailRenderer ? &trailRenderer->gameObject() : nullptr);
    eng::World* w = &world();
    auto destroyBoth = [w, self, trailObject] {
        if (eng::GameObject* t = trailObject.get()) w->Destroy(t);
        if (eng::GameObject* s = self.get()) w->Destroy(s);
    };
    // Not linked to the shell: it is inactive from here on, and the call must still run.
    if (!eng::Tween::DelayedCall(kDestroyDelay, destroyBoth, true)) destroyBoth();
}
