/*
 * Drives the kiosk through a chain of delayed calls: activation schedules the shop, the shop's
 * closing leads to the exit, and the exit schedules the win. The flags isDone and exited_ let
 * activation and exit each take effect once, and pending_ holds the latest scheduled call.
 */
#include "levels/Kiosk.h"

#include "core/AudioHandler.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "levels/IGunShop.h"
#include "levels/Stage.h"
#include "shooting/CameraManager.h"
#include "shooting/TransformFollower.h"

namespace {

void PlaySound(const char* key) {
    if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip(key);
}

void WinLevel() {
    if (User::instance) User::instance->Win();
}

}  // namespace

eng::Event<> Kiosk::onKioskExit;

bool Kiosk::GunShopAvailable() {
    eng::Engine* engine = eng::Engine::TryCurrent();
    if (!engine) return false;
    const IGunShop* shop = engine->world().FindObjectOfType<IGunShop>(true);
    return shop && shop->IsAvailable();
}

// True from the moment of activation, while the shop and the delayed win may still be to come.
bool Kiosk::IsComplete() const {
    return isDone || !GunShopAvailable();
}

void Kiosk::OnTrigger(eng::Collider& /*collider*/) {}

void Kiosk::ActivateKiosk() {
    if (isDone) return;
    isDone = true;
    if (!GunShopAvailable()) {
        WinLevel();
        return;
    }
    if (eng::Animator* a = animator.get()) a->SetTrigger("run");
    PlaySound("kiosk_open");
    pending_ = eng::Tween::DelayedCall(
                   0.7f, [this] { ShowGunShop(); }, true)
                   .SetLink(*this);
}

void Kiosk::ShowGunShop() {
    eng::Engine* engine = eng::Engine::TryCurrent();
    IGunShop* shop = engine ? engine->world().FindObjectOfType<IGunShop>(true) : nullptr;
    bool shown = false;
    if (shop) {
        // Subscribed before OpenShop, so a close raised while opening is heard too; exited_ makes
        // a second ExitKiosk harmless.
        shop->ShopClosed().Subscribe(lifetime(), [this] { ExitKiosk(); });
        shown = shop->OpenShop();
    }
    // A shop that has nothing to offer after all (bought out meanwhile) lets the level go on at once.
    if (!shown) {
        eng::log::Warning("Kiosk '{}': the gun shop could not be shown; the kiosk closes", name());
        ExitKiosk();
    }
}

void Kiosk::ExitKiosk() {
    if (exited_) return;
    exited_ = true;
    Stage* stage = Stage::actualStage.get();
    // The camera returns to following only when the level goes on; a missing stage counts as not
    // complete.
    if (!stage || !stage->isStageComplete()) {
        if (CameraManager* cameras = CameraManager::instance)
            if (TransformFollower* follower = cameras->userCamera.get()) {
                // Held weakly because the follower may be destroyed during the one-second move.
                eng::WeakRef<TransformFollower> ref(follower);
                follower->ForceUpdateAnimated(1.0f, eng::Ease::InOutSine,
                                              TransformFollower::AnimateType::PositionAndRotation, [ref] {
                                                  if (TransformFollower* f = ref.get()) f->SetEnabled(true);
                                              });
            }
    }
    onKioskExit.Raise();
    if (eng::Animator* a = animator.get()) a->SetTrigger("exit");
    PlaySound("kiosk_close");
    // If the shop fails to open, the exit comes 0.7 s after activation and the win at 0.7 + 1.7 =
    // 2.4 s.
    pending_ = eng::Tween::DelayedCall(
                   1.7f, [] { WinLevel(); }, true)
                   .SetLink(*this);
}

// Cancels the scheduled call, whose callback may use this kiosk.
void Kiosk::OnDestroy() {
    pending_.Kill();
}
