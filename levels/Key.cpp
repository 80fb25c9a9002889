#include "levels/Key.h"

#include <stdexcept>

#include "core/AudioHandler.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/Player.h"
#include "shooting/SmartBullet.h"

eng::Event<> Key::onKeyPickedUp;

void Key::Start() {
    eng::Transform& t = transform();
    // Every tween is bound to the transform it moves, so it ends with the key.
    eng::DoLocalRotate(t, eng::Vec3(0.0f, 180.0f, 0.0f), 2.0f)
        .SetRelative(true)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Incremental);
    eng::DoLocalMoveY(t, t.localPosition().y + 0.2f, 1.5f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
    if (eng::GameObject* glow = keySfx.get())
        eng::DoScale(glow->transform(), 1.1f, 0.4f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
}

void Key::InteractKey(eng::Collider& collider) {
    if (collider.gameObject().GetComponentInParent<Player>()) Interact(&collider.gameObject());
}

void Key::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    // The bullet flies on through the key; only the player's own bullet collects it.
    hitInfo.destroyBullet = false;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (dynamic_cast<SmartBullet*>(&bullet)) Interact(&gameObject());
}

bool Key::Interact(eng::GameObject* /*host*/) {
    // An inactive key was picked up already (a bullet and the gunner may both reach it).
    if (pickedUp_) return false;
    pickedUp_ = true;
    if (eng::ParticleSystem* fx = pickupSfx.get()) {
        fx->transform().SetParent(nullptr, true);
        fx->Play();
    }
    gameObject().SetActive(false);
    if (!onKeyPickedUp.Empty())
        onKeyPickedUp.Raise();
    else
        eng::log::Warning("Key '{}': no keys counter in the scene; the key is not counted", name());
    if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip("key_pickUp");
    return true;
}

bool Key::isDone() const {
    throw std::logic_error("not implemented");
}
void Key::SetIsDone(bool) {
    throw std::logic_error("not implemented");
}
eng::Event<>& Key::onInteract() {
    throw std::logic_error("not implemented");
}
