/*
 * Fires one bullet per Shoot call and ties its events to the caller and to the gun's own model.
 * Shoot checks the template and muzzle, creates the bullet, remembers it weakly for currentShell,
 * launches it and then attaches the callbacks. Both failure exits come before any sound, effect or
 * hiding of the model, and they run onDestroy so that the caller is still told the shot has ended.
 * SetWearPreview takes a separate path and passes this gun to a gunner.
 */
#include "shooting/Gun.h"

#include "characters/Character.h"
#include "core/AudioHandler.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/PlayerGunner.h"

void Gun::Awake() {
    if (throwableWeapon) clip = "throw";
}

SmartBullet* Gun::currentShell() const {
    return currentShell_.get();
}

void Gun::Shoot(const std::vector<SavedTrajectoryPoint>* trajectory, Character* shooter,
                std::function<void(eng::Collider*)> onKill, std::function<void()> onDestroy) {
    // A replay may pass lastLaunchedTrajectory itself, since assigning a vector to itself leaves
    // it unchanged.
    if (trajectory) lastLaunchedTrajectory = *trajectory;

    const eng::Template* tpl = shell.get();
    eng::Transform* muzzle = bulletStart.get();
    if (!tpl || !muzzle) {
        eng::log::Error("Gun '{}': {}; no bullet is fired and the shot ends at once", name(),
                        !tpl ? "no bullet template '" + shell.key() + "'" : std::string("no bulletStart"));
        if (onDestroy) onDestroy();
        return;
    }
    // The bullet flies along its forward axis, so it takes the holder's facing, not the muzzle's (the hand
    // bone sways with the attack animation).
    const eng::Quat rotation = shooter ? shooter->transform().rotation() : transform().rotation();
    // Created without a parent, so the bullet does not follow the hand after leaving the muzzle.
    eng::GameObject* made = tpl->Instantiate(world(), nullptr, muzzle->position(), rotation);
    SmartBullet* bullet = made ? made->GetComponent<SmartBullet>() : nullptr;
    if (!bullet) {
        eng::log::Error(
            "Gun '{}': bullet template '{}' has no SmartBullet at its root; the shot ends at once", name(),
            shell.key());
        // Without this, the wrongly set up instance would stay in the world with nothing here
        // holding on to it.
        if (made) world().Destroy(made);
        if (onDestroy) onDestroy();
        return;
    }
    currentShell_.Reset(bullet);

    if (AudioHandler::instance) AudioHandler::instance->PlayClip(clip);
    if (throwableWeapon)
        if (eng::GameObject* g = gunGraphic.get()) g->SetActive(false);
    if (eng::ParticleSystem* fx = shootFx.get()) fx->Play();

    bullet->SetShellHost(shooter);
    bullet->LaunchTrajectory(trajectory);
    bullet->connectedGun.Reset(this);

    if (onKill) bullet->onKill.Subscribe(std::move(onKill));
    if (onDestroy) bullet->onDestroy.Subscribe(std::move(onDestroy));
    if (throwableWeapon)
        bullet->onDestroy.Subscribe(lifetime(), [this] {
            if (eng::GameObject* g = gunGraphic.get()) g->SetActive(true);
        });
}

void Gun::SetWearPreview(ISkin* /*skin*/, eng::GameObject* target) {
    PlayerGunner* gunner = target ? target->GetComponentInChildren<PlayerGunner>(true) : nullptr;
    if (!gunner) {
        eng::log::Warning("Gun '{}': the preview target has no gunner to hold the gun; nothing is worn",
                          name());
        return;
    }
    gunner->WearGun(this);
}

void Gun::SendCustomMessage(const std::string& message) {
    eng::log::Error("Gun '{}': SendCustomMessage(\"{}\") is not implemented for guns; nothing happens",
                    name(), message);
}
