/*
 * Keeps the key count and its row of icons in step. Keys picked up in a level wait in temporalKeys
 * until the game finishes, when they are added to collectedKeys and saved; FlyKey adds to
 * collectedKeys directly. lastCollectedKeys remembers how many keys the row already shows, so
 * UpdateKeys animates only the new ones.
 */
#include "ui/UIKeys.h"

#include <algorithm>

#include "core/AudioHandler.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/assets/Template.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Prefs.h"
#include "engine/store/SavedInt.h"
#include "engine/tween/TransformTweens.h"
#include "levels/Key.h"
#include "shooting/CameraManager.h"
#include "ui/MetaTweens.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"
#include "ui/UIShopItem.h"
#include "ui/UiTweens.h"

void UIKeys::Awake() {
    UIScreen::Awake();
    Key::onKeyPickedUp.Subscribe(lifetime(), [this] { ++temporalKeys; });
    if (User::instance) {
        // Writes collectedKeys alone, so keys still waiting in temporalKeys aren't stored by a
        // save in mid-level.
        User::instance->onApplicationSaved.Subscribe(lifetime(), [this] { SaveKeys(); });
        // Keys picked up in a level become the player's when the level is won. The hub saves after its
        // finished handlers, so the count is committed with the win.
        User::instance->onGameFinished.Subscribe(lifetime(), [this] {
            // Must precede the save, or the stored count would lack the keys just won.
            AcceptTemporalKey();
            SaveKeys();
            // The keys won in the level pop into the bar over the win screen.
            if (gameObject().activeInHierarchy()) UpdateKeys(true);
        });
    }
    // Loaded before Start, which draws the row from this value.
    collectedKeys = eng::Prefs::GetInt(kKeysKey, 0);
}

void UIKeys::Start() {
    // Keys from earlier sessions appear at full size at once, without animation or sound.
    UpdateKeys(false);
}

void UIKeys::SaveKeys() {
    eng::Prefs::SetInt(kKeysKey, collectedKeys);
}

// The first loop empties the slots beyond the count, the second fills those gained since the last
// call. With lastCollectedKeys 1 and collectedKeys 3, icons 1 and 2 pop in after 0.45 s and 0.6 s.
void UIKeys::UpdateKeys(bool sfx) {
    const int count = static_cast<int>(unlockedKeysIcons.size());
    for (int i = std::max(0, collectedKeys); i < std::min(count, kKeySlots); ++i)
        if (eng::UiImage* img = unlockedKeysIcons[static_cast<size_t>(i)].get())
            img->transform().SetLocalScale(eng::Vec3{0.0f});
    for (int i = std::max(0, lastCollectedKeys); i < std::min(collectedKeys, count); ++i) {
        eng::UiImage* img = unlockedKeysIcons[static_cast<size_t>(i)].get();
        if (!img) continue;
        if (!sfx) {
            img->transform().SetLocalScale(eng::Vec3{1.0f});
            continue;
        }
        const float delay = 0.3f + 0.15f * static_cast<float>(i);
        img->transform().SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&img->transform(), 1.0f, 0.2f).SetDelay(delay);
        eng::WeakRef<eng::UiImage> key(img);
        // The effect and the sound wait as long as the scale tween does, so they start together.
        ui_tweens::Delay(*this, delay, [this, key] {
            if (!key) return;
            // The effect is created under the icon's own parent, so the icon's anchored position
            // can be copied to it.
            if (eng::GameObject* fx = addKeySfx ? addKeySfx.Instantiate(key->transform().parent()) : nullptr)
                if (auto* r = fx->GetComponent<eng::RectTransform>())
                    if (auto* kr = key->gameObject().GetComponent<eng::RectTransform>())
                        r->anchoredPosition = kr->anchoredPosition;
            if (AudioHandler::instance) AudioHandler::instance->PlayClip("key_UIReveal");
        });
    }
    // A repeated call without new keys animates nothing. If the count has dropped, this lowers the
    // mark too, so keys gained later pop in again.
    lastCollectedKeys = collectedKeys;
}

void UIKeys::Show() {
    UIScreen::Show();
    // UpdateKeys adds its own delay, so a new key in slot 0 starts to grow 0.6 s after the screen
    // is shown.
    ui_tweens::Delay(*this, 0.3f, [this] { UpdateKeys(true); });
}

void UIKeys::AcceptTemporalKey() {
    collectedKeys = eng::AddSaturated(collectedKeys, temporalKeys);  // a saved count: never wraps
    // Cleared so that a second finish can't add the same keys again.
    temporalKeys = 0;
}

void UIKeys::FlyKey(eng::Vec3 worldKeyPoint) {
    // The count before the increment is the index of the slot this key fills: with 2 keys held,
    // the new one goes to icon 2.
    const int index = collectedKeys;
    collectedKeys = eng::AddSaturated(collectedKeys, 1);
    // The key is already counted, so a missing icon costs only the animation.
    if (index < 0 || static_cast<size_t>(index) >= unlockedKeysIcons.size()) return;
    eng::UiImage* img = unlockedKeysIcons[static_cast<size_t>(index)].get();
    if (!img) return;
    auto* target = img->gameObject().GetComponent<eng::RectTransform>();
    // The world point seen by the main camera, as a point of the main canvas; without a camera rig the key
    // starts from the canvas centre.
    eng::Vec2 start{0.0f};
    UIManager* manager = UIManager::instance;
    eng::Canvas* canvas = manager ? manager->mainCanvas.get() : nullptr;
    CameraManager* cameras = CameraManager::instance;
    eng::Camera* worldCam = cameras ? cameras->mainCamera.get() : nullptr;
    if (!worldCam) worldCam = eng::Camera::main();
    if (canvas && worldCam)
        start = Utilities::WorldToCanvasPoint(*canvas, worldKeyPoint, *worldCam,
                                              cameras ? cameras->uiCamera.get() : nullptr);
    if (UIEffects::instance && target)
        UIEffects::instance->FlyObject(target, 1.0f, UIShopItem::SpriteFor(keySprite), start, 720.0f);
    // The icon stays hidden while the key is in flight and pops in 0.975 s later, together with a
    // punch of its holder.
    img->transform().SetLocalScale(eng::Vec3{0.0f});
    eng::WeakRef<eng::UiImage> key(img);
    ui_tweens::Delay(*this, 0.975f, [key] {
        if (!key) return;
        meta_tweens::Scale(&key->transform(), 1.0f, 0.1f);
        if (eng::Transform* holder = key->transform().parent())
            eng::DoPunchScale(*holder, eng::Vec3{0.4f}, 1.0f, 2, 1.0f).SetUpdate(eng::UpdateType::Real);
    });
    // Marks the key as drawn, or the next UpdateKeys would pop it in a second time.
    lastCollectedKeys = std::min(collectedKeys, static_cast<int>(unlockedKeysIcons.size()));
}

// Returns null without a spawn point or a prefab. The key gets no parent and only copies the
// point's pose, so it doesn't follow the point afterwards.
eng::GameObject* UIKeys::SpawnKey(eng::Transform* spawnPoint) {
    if (!spawnPoint || !keyPrefab) return nullptr;
    eng::GameObject* key = keyPrefab.Instantiate(nullptr);
    if (key) key->transform().SetPositionAndRotation(spawnPoint->position(), spawnPoint->rotation());
    return key;
}

bool UIKeys::RequestKey(int /*level*/) const {
    return false;
}
