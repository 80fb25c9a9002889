// The visit: OpenChestRoom shows nine chests and pops three keys in; after 1.5 s the chests may be opened.
// Each press takes a key (TakeKey) and, when the chest has opened, GiveTreasure rolls the best prize or pays
// coins and retires the key. With no key left the room offers more keys for a video (the get-keys button)
// or "no thanks"; after the second refill the room closes by itself. The best-prize roll is a plain
// function of the attempt, the keys left and the stage (BestPrizeRoll) so that it can be checked alone.
#include "ui/UIChestRoom.h"

#include <algorithm>

#include "ads/AdvertisingAdapter.h"
#include "ads/EventsManager.h"
#include "core/AudioHandler.h"
#include "core/UserData.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "levels/StageManager.h"
#include "shooting/CameraManager.h"
#include "ui/MetaModules.h"
#include "ui/MetaTweens.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UiTweens.h"

namespace {

// A missing AudioHandler makes the clip silent, so callers need no check of their own.
void Play(const char* clip) {
    if (AudioHandler::instance) AudioHandler::instance->PlayClip(clip);
}

// The slot and the picture inside it are scaled separately: PopKeys grows the slot, while
// GiveTreasure shrinks only this first child when the key is used. Null for a missing or childless
// slot.
eng::Transform* KeyImage(eng::RectTransform* slot) {
    if (!slot || slot->transform().childCount() == 0) return nullptr;
    return slot->transform().GetChild(0);
}

// The button may sit on the text itself or on an object above it. Every lookup goes through here,
// so enabling, disabling and subscribing reach the same button.
eng::Button* NoThanksButton(eng::Text* text) {
    if (!text) return nullptr;
    if (auto* b = text->GetComponent<eng::Button>()) return b;
    return text->GetComponentInParent<eng::Button>();
}

// Null without a camera manager; the room then leaves the projection alone.
eng::Camera* InterfaceCamera() {
    CameraManager* cameras = CameraManager::instance;
    return cameras ? cameras->uiCamera.get() : nullptr;
}

}  // namespace

// An assigned currencyInterface takes precedence over the user data. The result can still be null,
// so GiveTreasure checks it before paying.
ICurrency* UIChestRoom::Wallet() const {
    return currencyInterface ? currencyInterface : UserData::instance;
}

// With `roll` in 0..99, attempt 0 wins on 0..10 (11 in 100), attempt 1 on 0..50 (51 in 100) and
// attempt 2 on any value. Later attempts lose unless the stage rule below applies. Winning here is
// not enough for the prize: GiveTreasure also requires that it exists and has not been given.
bool UIChestRoom::BestPrizeRoll(int attempt, int keysLeft, int currentStageID, int roll) {
    bool win = false;
    switch (attempt) {
        case 0: win = roll < 11; break;
        case 1: win = roll < 51; break;
        case 2: win = true; break;
        default: win = false; break;
    }
    // Early players always leave with the prize: the last key of a set finds it below stage 5.
    if (keysLeft == 1 && currentStageID < 5) win = true;
    return win;
}

// The bar's surplus is remembered before the room opens and handed back in CloseChestRoom: a bar
// with 5 keys stores 2, and the room plays with its own 3. The callback must also be in place
// before opening, and it is moved only once the checks have passed.
bool UIChestRoom::OpenWhenKeysFull(std::function<void()> onClose) {
    UIChestRoom* room = UIManager::GetModule<UIChestRoom>();
    UIKeys* keys = UIManager::GetModule<UIKeys>();
    if (!room || !keys || keys->collectedKeys < kKeys) return false;
    room->barExtraKeys_ = keys->collectedKeys - kKeys;
    room->onChestRoomClose = std::move(onClose);
    room->OpenChestRoom(nullptr);
    return true;
}

void UIChestRoom::Awake() {
    UIScreen::Awake();
    // Chests already in the list are kept as they are; only an empty list is filled.
    if (chests.empty()) {
        eng::RectTransform* grid = chestsGrid.get();
        if (!grid) grid = GetComponent<eng::RectTransform>();
        for (int i = 0; i < kChests; ++i) {
            UIChest* chest = nullptr;
            if (eng::GameObject* made =
                    chestPrefab ? chestPrefab.Instantiate(grid ? &grid->transform() : nullptr) : nullptr) {
                chest = made->GetComponent<UIChest>();
                if (!chest) {
                    eng::log::Warning(
                        "UIChestRoom: the chest template has no UIChest; a plain chest is used");
                    // The useless instance is destroyed, and `chest` is still null here, so the
                    // fallback below builds a plain one.
                    world().Destroy(made);
                }
            }
            if (!chest) chest = UIChest::CreateChest(world(), grid);
            // The back reference is how a chest reaches TakeKey and GiveTreasure.
            chest->chestRoom = this;
            chests.emplace_back(chest);
        }
    }
    if (chestTreasures.empty())
        eng::log::Warning("UIChestRoom: no chest treasures set; every coin chest pays {} coins",
                          kFallbackCoins);
}

void UIChestRoom::BindButtons() {
    // OpenChestRoom calls this on each visit. Without the flag a second visit would subscribe
    // again, and one press would then ask for two videos. The flag is set even if a widget is
    // missing, so a widget assigned after the first opening stays unbound.
    if (buttonsBound_) return;
    buttonsBound_ = true;
    if (UIPerfectButton* b = GetKeyAD.get())
        if (eng::Button* button = b->button.get())
            button->onClick.Subscribe(lifetime(), [this] { AddKeys_Watch(); });
    if (eng::Button* b = NoThanksButton(noThanksText.get()))
        b->onClick.Subscribe(lifetime(), [this] { CloseChestRoom(); });
    if (eng::CanvasGroup* popup = treasurePopupGroup.get())
        if (auto* b = popup->GetComponent<eng::Button>())
            b->onClick.Subscribe(lifetime(), [this] { ClosePopup(); });
}

// Puts the widgets back to their state before a visit: texts and popup hidden, chests reset, used
// key pictures back at full size. It also clears bestTreasure, so the prize has to be chosen after
// the object is activated.
void UIChestRoom::OnEnable() {
    UIScreen::OnEnable();
    bestRewardDone = false;
    bestTreasure = nullptr;
    if (eng::Text* t = noThanksText.get()) t->color.a = 0.0f;
    if (eng::Button* b = NoThanksButton(noThanksText.get())) b->interactable = false;
    meta_tweens::SetGroup(choseChestGroup.get(), 1.0f, false);
    if (eng::RectTransform* popup = treasurePopup.get()) popup->transform().SetLocalScale(eng::Vec3{0.0f});
    if (eng::CanvasGroup* g = treasurePopupGroup.get()) {
        meta_tweens::SetGroup(g, 0.0f, false);
        // ClosePopup takes the active flag as "the popup is showing", so the popup has to start
        // inactive.
        g->gameObject().SetActive(false);
    }
    for (auto& c : chests)
        if (UIChest* chest = c.get()) chest->ResetChest();
    for (auto& k : keysIcons)
        if (eng::Transform* key = KeyImage(k.get())) key->SetLocalScale(eng::Vec3{1.0f});
    if (UIPerfectButton* b = GetKeyAD.get()) b->transform().SetLocalScale(eng::Vec3{0.0f});
}

void UIChestRoom::PopKeys(float firstDelay) {
    for (size_t i = 0; i < keysIcons.size(); ++i) {
        eng::RectTransform* slot = keysIcons[i].get();
        if (!slot) continue;
        // GiveTreasure shrank this picture to zero when the key was used; without the reset a
        // refill would pop in empty slots.
        if (eng::Transform* key = KeyImage(slot)) key->SetLocalScale(eng::Vec3{1.0f});
        // A pop still running from an earlier call would fight with the new one over the same
        // scale.
        eng::Tween::Kill(&slot->transform());
        slot->transform().SetLocalScale(eng::Vec3{0.0f});
        // Slots start 0.15 s apart: with a first delay of 1.5 s the three keys begin at 1.5, 1.65
        // and 1.8 s.
        meta_tweens::Scale(&slot->transform(), 1.0f, 0.45f)
            .SetDelay(firstDelay + 0.15f * static_cast<float>(i))
            .SetEase(eng::Ease::OutBack);
    }
}

// Activation comes first because OnEnable clears the state that the later steps fill in. Then come
// the fade-in, the key count, the staggered chests and finally the choice of prize. `winSkin`
// stays the prize only if no shop is found.
void UIChestRoom::OpenChestRoom(ISkin* winSkin) {
    closing_ = false;
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    BindButtons();
    if (UIMoneys* moneys = meta_modules::Find<UIMoneys>(*this)) {
        moneys->Show();
        if (auto* g = moneys->GetComponent<eng::CanvasGroup>()) meta_tweens::Fade(g, 1.0f, 0.25f);
    }
    eng::log::Info("yes");
    Play("chestRoom_open");
    // Without a group of its own the room fades the screen's group; CloseChestRoom makes the same
    // choice, so both ends work on the same object.
    eng::CanvasGroup* roomGroup = chestRoomGroup.get() ? chestRoomGroup.get() : group();
    if (roomGroup) {
        roomGroup->gameObject().SetActive(true);
        roomGroup->alpha = 0.0f;
        roomGroup->interactable = true;
        roomGroup->blocksRaycasts = true;
        meta_tweens::Fade(roomGroup, 1.0f, 0.8f);
    }
    if (eng::Camera* cam = InterfaceCamera()) {
        // The old projection is saved here and restored in CloseChestRoom.
        cameraWasOrthographic_ = cam->orthographic;
        cam->orthographic = true;
    }
    // Both numbers are set together because keysLeft is their difference; a stale pending count
    // would hide keys from the player.
    collectedKeys = kKeys;
    pendingOpens_ = 0;
    ready = false;
    // Chests appear 0.1 s apart, so the ninth starts at 0.8 s, well before `ready` turns true at
    // 1.5 s.
    for (size_t i = 0; i < chests.size(); ++i)
        if (UIChest* chest = chests[i].get()) chest->ShowChest(static_cast<float>(i) * 0.1f);
    PopKeys(1.5f);
    ui_tweens::Delay(*this, 1.5f, [this] {
        ready = true;
        Play("chestRoom_showKeys");
    });

    // The best prize: a gun the player does not own yet (it replaces the skin the caller offered).
    bestTreasure = winSkin;
    if (UIShop* shop = meta_modules::Find<UIShop>(*this)) {
        UIShopSlot* slot = shop->GetRandomSlot(0);
        // A missing slot or an empty one means no best prize, even if the caller offered a skin.
        bestTreasure = slot && slot->item ? slot->item.get() : nullptr;
    }
    if (bestTreasure) {
        if (eng::UiImage* i = bestTreasureIcon.get()) {
            i->sprite = bestTreasure->GetIcon();
            i->gameObject().SetActive(true);
        }
        if (eng::UiImage* i = treasurePopupIcon.get()) i->sprite = bestTreasure->GetIcon();
        if (eng::UiImage* r = bestRubies.get()) r->gameObject().SetActive(false);
        if (UIPreviewsHandler* p = previewsHandler.get()) {
            p->SetItemPreview(bestTreasure);
            p->RunIdlePreviewAnimation(ISkinType::item);
        }
    } else {
        // Every gun is owned: the room offers coins only.
        if (eng::UiImage* i = bestTreasureIcon.get()) i->gameObject().SetActive(false);
        if (eng::UiImage* r = bestRubies.get()) r->gameObject().SetActive(true);
    }
}

// Only reserves the key: the pending count rises while collectedKeys waits for GiveTreasure. With
// 3 keys and two chests opening, keysLeft is 1, so one more press succeeds and the next one fails.
bool UIChestRoom::TakeKey() {
    if (keysLeft() <= 0) return false;
    ++pendingOpens_;
    return true;
}

// Settles one press that TakeKey accepted: choose the prize, fill the chest, then lower both
// counters. Call it once per taken key, or keysLeft drifts from the real count.
void UIChestRoom::GiveTreasure(UIChest* chest, float delay) {
    if (!chest) return;
    const StageManager* stages = StageManager::instance.get();
    const int stage = stages ? stages->currentStageID : 1;
    // collectedKeys still includes this chest's key, so the last key of a set is seen as 1, which
    // the stage rule in BestPrizeRoll relies on.
    const bool roll = BestPrizeRoll(attempt, collectedKeys, stage, eng::Random::Shared().Range(0, 100));
    if (roll && !bestRewardDone && bestTreasure) {
        chest->FillTreasure(bestTreasure->GetIcon(), 0);
        if (UIShop* shop = meta_modules::Find<UIShop>(*this))
            shop->BuyInstant(bestTreasure->GetName(), false, "random_ads");
        // Set at once, not when the popup shows, so another chest opening in the meantime pays
        // coins.
        bestRewardDone = true;
        ShowBestPrizePopup(delay + 0.2f);
    } else {
        // This default is paid when the table is empty; otherwise a random row replaces it, each
        // row being equally likely.
        UIChest::ChestTreasure prize{"coins", "coin", kFallbackCoins};
        if (!chestTreasures.empty())
            prize = chestTreasures[static_cast<size_t>(
                eng::Random::Shared().Range(0, static_cast<int>(chestTreasures.size())))];
        chest->chestTreasure = prize;
        chest->FillTreasure(UIShopItem::SpriteFor(prize.icon), prize.count);
        // The payment waits until the chest shows its prize. The chest may be gone by then, so it
        // is held weakly and the count is copied; the coins are paid either way.
        eng::WeakRef<UIChest> from(chest);
        const int count = prize.count;
        ui_tweens::Delay(*this, delay + 0.2f, [this, from, count] {
            if (ICurrency* wallet = Wallet()) wallet->AddMoneys(count, false, MoneyType::MainCurrency, 0.0f);
            if (UIMoneys* moneys = meta_modules::Find<UIMoneys>(*this))
                moneys->FlyMoneys(from ? from->goldText.get() : nullptr, count, MoneyType::MainCurrency);
            Play("moneyGet");
        });
    }
    // Lowering both leaves keysLeft unchanged, because the press had already counted this key as
    // taken.
    collectedKeys = std::max(0, collectedKeys - 1);
    pendingOpens_ = std::max(0, pendingOpens_ - 1);
    // The lowered count is the index of the used key: going from 3 to 2 shrinks picture 2, so the
    // row empties from its end.
    if (static_cast<size_t>(collectedKeys) < keysIcons.size())
        if (eng::Transform* key = KeyImage(keysIcons[static_cast<size_t>(collectedKeys)].get()))
            meta_tweens::Scale(key, 0.0f, 0.25f).SetDelay(0.3f);
    // Tests collectedKeys, not keysLeft, so the options wait for the last chest to settle and not
    // just for the last press.
    if (collectedKeys == 0) ui_tweens::Delay(*this, delay + 0.5f, [this] { ShowOptions(); });
}

// Opens the popup after `delay` and schedules its closing. Without a popup group nothing is shown,
// but the prize has already been given.
void UIChestRoom::ShowBestPrizePopup(float delay) {
    eng::CanvasGroup* g = treasurePopupGroup.get();
    if (!g) return;
    eng::WeakRef<eng::CanvasGroup> popupGroup(g);
    ui_tweens::Delay(*this, delay, [this, popupGroup] {
        if (!popupGroup) return;
        // The object was switched off by OnEnable or by the last ClosePopup, so it must be active
        // before the fade can be seen.
        popupGroup->gameObject().SetActive(true);
        meta_tweens::SetGroup(popupGroup.get(), 0.0f, true);
        meta_tweens::Fade(popupGroup.get(), 1.0f, 0.35f);
        if (eng::RectTransform* popup = treasurePopup.get()) {
            popup->transform().SetLocalScale(eng::Vec3{0.0f});
            meta_tweens::Scale(&popup->transform(), 1.0f, 0.35f).SetEase(eng::Ease::OutBack);
        }
        if (eng::ParticleSystem* rays = popupRays.get()) rays->Play();
        // The popup leaves by itself, so it never stands between the player and the next chest for long.
        ui_tweens::Delay(*this, 1.6f, [this] { ClosePopup(); });
    });
}

void UIChestRoom::ShowOptions() {
    // This runs from a delay, and the room may have begun to close in the meantime.
    if (closing_) return;
    // After the second refill no video is offered. The 1.7 s leave time for a prize popup from the
    // last chest: counted from that chest's delay, the popup opens at 0.2 s, starts to close at
    // 1.8 s and has faded at 2.15 s, while the room closes at 0.5 + 1.7 = 2.2 s.
    if (attempt >= 2) {
        ui_tweens::Delay(*this, 1.7f, [this] { CloseChestRoom(); });
        return;
    }
    if (UIPerfectButton* b = GetKeyAD.get()) {
        b->gameObject().SetActive(true);
        eng::Tween::Kill(&b->transform());
        eng::WeakRef<UIPerfectButton> button(b);
        // The button's own animation waits for the pop to end, as both could otherwise change it
        // at the same time.
        meta_tweens::Scale(&b->transform(), 1.0f, 0.5f).SetEase(eng::Ease::OutBack).OnComplete([button] {
            if (button) button->PlayAnimation(true);
        });
    }
    meta_tweens::Fade(choseChestGroup.get(), 0.0f, 0.35f);
    eng::Button* no = NoThanksButton(noThanksText.get());
    if (no) no->interactable = false;
    noThanksTween.Kill();
    eng::WeakRef<eng::Text> text(noThanksText.get());
    // For 3 s only the video button is offered; then "no thanks" becomes pressable and fades in to
    // half opacity. The handle is kept so that a refill or closing can cancel the wait.
    noThanksTween = ui_tweens::Delay(*this, 3.0f, [text] {
        if (!text) return;
        if (eng::Button* b = NoThanksButton(text.get())) b->interactable = true;
        meta_tweens::Fade(text.get(), 0.5f, 1.0f);
    });
}

// Asks for the video and refills the keys only on success; a failed one leaves the options as they
// are. The answer may come after the room was destroyed or began to close, hence the weak
// reference and the second check of closing_.
void UIChestRoom::AddKeys_Watch() {
    if (closing_) return;
    eng::WeakRef<UIChestRoom> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool success) {
            if (!self || !success || self->closing_) return;
            UIChestRoom& room = *self;
            UIPerfectButton* getKeys = room.GetKeyAD.get();
            // The tweens started by ShowOptions may still be running. They are stopped before the
            // opposite ones start, and the pending wait is cancelled so that it cannot enable "no
            // thanks" during the new set.
            if (getKeys) eng::Tween::Kill(&getKeys->transform());
            eng::Tween::Kill(static_cast<const eng::Graphic*>(room.noThanksText.get()));
            eng::Tween::Kill(room.choseChestGroup.get());
            room.noThanksTween.Kill();
            if (getKeys) {
                getKeys->StopAnimation(true);
                meta_tweens::Scale(&getKeys->transform(), 0.0f, 0.35f);
            }
            meta_tweens::Fade(room.choseChestGroup.get(), 1.0f, 0.35f);
            meta_tweens::Fade(room.noThanksText.get(), 0.0f, 0.35f);
            if (eng::Button* no = NoThanksButton(room.noThanksText.get())) no->interactable = false;
            Play("chestRoom_showKeys");
            // Moves the roll to the next odds, from 11 to 51 in 100 and then to a sure win, and
            // brings the room nearer to the limit tested in ShowOptions.
            room.attempt += 1;
            room.collectedKeys = kKeys;
            room.pendingOpens_ = 0;
            room.PopKeys(0.0f);
        },
        "chest_room");
}

// Reached by a tap or by the popup's 1.6 s timer. If the tap came first and the popup is already
// off, the timer's call does nothing.
void UIChestRoom::ClosePopup() {
    eng::CanvasGroup* g = treasurePopupGroup.get();
    if (!g || !g->gameObject().activeSelf()) return;
    // Input is released at once, not after the fade, so the chests behind can be pressed while the
    // popup is still fading.
    g->interactable = false;
    g->blocksRaycasts = false;
    eng::WeakRef<eng::CanvasGroup> popupGroup(g);
    meta_tweens::Fade(g, 0.0f, 0.35f).OnComplete([popupGroup] {
        if (popupGroup) popupGroup->gameObject().SetActive(false);
    });
    if (eng::RectTransform* popup = treasurePopup.get())
        meta_tweens::Scale(&popup->transform(), 0.0f, 0.35f).SetDelay(0.1f);
}

void UIChestRoom::CloseChestRoom() {
    if (closing_ || !gameObject().activeSelf()) return;
    // Stays true until the fade ends, which blocks a second close, late options and a late video
    // answer.
    closing_ = true;
    ready = false;
    Core::EventsManager::SendEvent_gift("chestRoom", bestTreasure ? bestTreasure->GetName() : "money", 0);
    if (UIKeys* keys = meta_modules::Find<UIKeys>(*this)) {
        // Unused room keys and the surplus go back to the bar: 1 unused and 2 set aside give 3.
        keys->collectedKeys = collectedKeys + barExtraKeys_;
        keys->lastCollectedKeys = 0;
        keys->UpdateKeys(false);
    }
    barExtraKeys_ = 0;
    if (eng::Camera* cam = InterfaceCamera()) cam->orthographic = cameraWasOrthographic_;
    // The caller continues here, while the room is still fading; onScreenClose follows only when
    // the fade is over.
    if (onChestRoomClose) onChestRoomClose();
    if (UIMoneys* moneys = meta_modules::Find<UIMoneys>(*this))
        if (auto* g = moneys->GetComponent<eng::CanvasGroup>()) meta_tweens::Fade(g, 0.0f, 0.25f);
    if (UIPerfectButton* b = GetKeyAD.get()) b->StopAnimation(true);
    noThanksTween.Kill();
    for (auto& c : chests)
        if (UIChest* chest = c.get()) chest->HideChest();
    eng::CanvasGroup* roomGroup = chestRoomGroup.get() ? chestRoomGroup.get() : group();
    // Runs at the end of either branch. The object is switched off last, after the screen's
    // callback.
    auto finish = [this] {
        closing_ = false;
        if (onScreenClose) onScreenClose();
        gameObject().SetActive(false);
    };
    if (roomGroup) {
        roomGroup->interactable = false;
        meta_tweens::Fade(roomGroup, 0.0f, 0.3f).SetDelay(0.1f).OnComplete(finish);
    } else {
        // With nothing to fade, the wait equals the fade's 0.1 s delay plus its 0.3 s.
        ui_tweens::Delay(*this, 0.4f, finish);
    }
}
