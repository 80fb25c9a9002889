/*
 * Shows the character selected in the skin shop as an idle player and later hands over to the
 * level. A selection event replaces the current player through SpawnPlayer; TransitionToStage then
 * starts the stage, stops listening to the shop and hides this object. The static skip flag makes
 * the next successful selection start the level at once.
 */
#include "levels/IdleStage.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "levels/Stage.h"
#include "shooting/CameraManager.h"
#include "shooting/ISkin.h"
#include "shooting/ISkinShop.h"
#include "shooting/PlayerGunner.h"

bool IdleStage::skipIdleStage = false;

void IdleStage::Awake() {
    SubscribeToShop();
}

// The shop may come later in the scene than the idle stage; its saved selection is sent during the
// director's init, on the hub's first frame, after every Start of the scene's first pass.
void IdleStage::Start() {
    // A second attempt for a shop that Awake could not find; it does nothing if the subscription
    // already exists.
    SubscribeToShop();
}

void IdleStage::OnDestroy() {
    shopSelection_.Disconnect();
    hideCall_.Kill();
}

void IdleStage::SubscribeToShop() {
    // Prevents a double subscription, and keeps a started level from listening to the shop again.
    if (shopSelection_.Connected() || transitioned_) return;
    ISkinShop* shop = world().FindObjectOfType<ISkinShop>(true);
    if (!shop) return;
    shopSelection_ = shop->itemSelectedEvent().Subscribe(
        lifetime(), [this](ISkin* skin, int category) { OnItemSelected(skin, category); });
}

void IdleStage::OnItemSelected(ISkin* skin, int category) {
    if (category != kCharacterCategory || !skin) return;
    const eng::Template* tpl = skin->GetPrefab().get();
    if (!tpl) {
        eng::log::Warning("IdleStage: the character skin '{}' has no scene template; the idle player stays",
                          skin->GetName());
        return;
    }
    // When no player could be made the skip flag stays set, so a later selection can still use it.
    if (!SpawnPlayer(*tpl)) return;
    if (skipIdleStage) {
        // The flag must be cleared after this call, which reads it: while it is true, RunStage
        // receives false.
        TransitionToStage();
        skipIdleStage = false;
    }
}

PlayerGunner* IdleStage::SpawnPlayer(const eng::Template& characterTemplate) {
    // The old player goes before the new one is attempted, so two never coexist; if creation then
    // fails, currentPlayer stays null and nobody is shown.
    if (PlayerGunner* old = currentPlayer.get()) world().DestroyImmediate(&old->gameObject());
    currentPlayer = nullptr;
    if (CameraManager* cameras = CameraManager::instance) cameras->SetCameraPreset("Idle", false);
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!assets) {
        eng::log::Error("IdleStage: no asset service to create the idle player; no player is shown");
        return nullptr;
    }
    eng::Transform* spawn = spawnPoint.get();
    // Both stay empty without a spawn point, which leaves the placement to Instantiate.
    std::optional<eng::Vec3> position;
    std::optional<eng::Quat> rotation;
    if (spawn) {
        position = spawn->position();
        rotation = spawn->rotation();
    }
    eng::GameObject* created = assets->Instantiate(characterTemplate, nullptr, position, rotation);
    PlayerGunner* gunner = created ? created->GetComponentInChildren<PlayerGunner>() : nullptr;
    if (!gunner) {
        eng::log::Error("IdleStage: the character template {}; no player is shown",
                        created ? "has no PlayerGunner" : "could not be created");
        // Removes a copy that has no PlayerGunner, so it does not linger in the scene untracked.
        if (created) world().DestroyImmediate(created);
        return nullptr;
    }
    currentPlayer = gunner;
    gunner->Initialize();
    gunner->PlayEmotionRapidly();
    return gunner;
}

void IdleStage::TransitionToStage() {
    Stage* stage = Stage::actualStage.get();
    if (!stage) {
        eng::log::Warning(
            "IdleStage: there is no level to start (its template is missing); the start does "
            "nothing");
        return;
    }
    // Tested after the stage lookup, so an attempt without a stage does not use up the single
    // start.
    if (transitioned_) return;
    transitioned_ = true;
    // From here on a new selection no longer replaces the idle player.
    shopSelection_.Disconnect();
    stage->RunStage(!skipIdleStage);
    // The object stays active for one more second after the stage starts. The handle is kept so
    // that OnDestroy can kill a pending call, whose lambda uses this object.
    hideCall_ = eng::Tween::DelayedCall(
                    1.0f, [this] { gameObject().SetActive(false); }, true)
                    .SetLink(*this);
}
