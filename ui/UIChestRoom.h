#pragma once
// The chest room: three keys open three of nine chests for coins or, once per visit, the best prize (a gun
// of shop category 0 the player does not own); a rewarded video ("chest_room") refills the keys, at most
// twice a visit (the third set of keys ends the visit by itself).
//
// The room opens after a won level when the keys bar holds three keys (OpenWhenKeysFull, called by the
// win screen's done button); it then holds three keys of its own, and when it closes the bar keeps what is
// left (the room's unused keys plus any bar keys above three).
//
// When every gun is owned there is no best prize: the room offers coins only (its best-prize picture shows
// the coin) and the best-prize roll pays coins instead. A press takes its key at once (TakeKey), the prize
// follows when the chest has opened. An empty `chestTreasures` table is logged and pays 50 coins a chest.
// Delays run on real time. Main thread only.
#include <functional>
#include <vector>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "shooting/ISkin.h"
#include "ui/UIChest.h"
#include "ui/UIScreen.h"

class UIPerfectButton;

class UIPreviewsHandler;

class UIChestRoom : public UIScreen {
public:
    ICurrency* currencyInterface = nullptr;
    eng::WeakRef<eng::CanvasGroup> chestRoomGroup;
    eng::WeakRef<eng::CanvasGroup> choseChestGroup;
    eng::WeakRef<eng::Text> noThanksText;
    eng::WeakRef<eng::RectTransform> chestsGrid;
    std::vector<eng::WeakRef<eng::RectTransform>> keysIcons;
    eng::WeakRef<eng::UiImage> bestTreasureIcon;
    eng::WeakRef<eng::UiImage> bestRubies;
    eng::WeakRef<UIPerfectButton> GetKeyAD;
    eng::WeakRef<eng::CanvasGroup> treasurePopupGroup;
    eng::WeakRef<eng::RectTransform> treasurePopup;
    eng::WeakRef<eng::UiImage> treasurePopupIcon;
    // The best prize turning in 3D in the prize popup (null: the popup shows its icon only).
    eng::WeakRef<UIPreviewsHandler> previewsHandler;
    eng::WeakRef<eng::ParticleSystem> popupRays;
    std::vector<UIChest::ChestTreasure> chestTreasures;
    eng::AssetRef<eng::Template> chestPrefab;
    bool ready = false;
    int attempt = 0;
    int collectedKeys = 0;
    bool bestRewardDone = false;
    std::vector<eng::WeakRef<UIChest>> chests;
    ISkin* bestTreasure = nullptr;
    std::function<void()> onChestRoomClose;
    eng::TweenRef noThanksTween;

    static constexpr int kChests = 9;
    static constexpr int kKeys = 3;
    static constexpr int kFallbackCoins = 50;

    // Opens the room when the keys bar is full; `onClose` runs when it closes. False (and nothing happens)
    // when there is no room or no full bar.
    static bool OpenWhenKeysFull(std::function<void()> onClose);

    void OpenChestRoom(ISkin* winSkin);
    void AddKeys_Watch();
    void ShowOptions();
    void ClosePopup();
    void CloseChestRoom();
    // Takes one of the room's keys for a chest being opened; false when none is left.
    bool TakeKey();
    // Keys neither used nor taken by a chest that is opening.
    int keysLeft() const { return collectedKeys - pendingOpens_; }
    // Decides and gives the prize of an opened chest; `delay` is when its opening animation shows it.
    void GiveTreasure(UIChest* chest, float delay);
    // Whether the best-prize roll wins for this attempt and key (`roll` is a whole number below 100).
    static bool BestPrizeRoll(int attempt, int keysLeft, int currentStageID, int roll);

    void Awake() override;
    void OnEnable() override;

private:
    ICurrency* Wallet() const;
    void PopKeys(float firstDelay);
    void BindButtons();
    void ShowBestPrizePopup(float delay);
    bool buttonsBound_ = false;
    bool closing_ = false;
    bool cameraWasOrthographic_ = false;
    int pendingOpens_ = 0;
    int barExtraKeys_ = 0;
};
