#pragma once
// The gun shop: the kiosk's offer at the end of a shop level. A panel slides up with three weapons of one
// skin-shop category, two for coins and the third for a rewarded video, drawn from per-slot lists and
// queues that are saved between levels.
//
// Offer. For try t (how many times the shop has been shown, "UIGameShop_totalTryCount"), slot s offers entry
// t of its list while t is inside the list and that item can still be bought; otherwise the head of its
// queue ("GameShopItemsQueue_<s>", item names each followed by ","). A queue is cleaned of whatever can no
// longer be bought (owned since, or a name the list does not hold) when it is read; an empty one is made
// anew from the list's still-sold entries, shuffled with the shared generator. The coin slots cost the
// list's price for the try (entry t mod length); with increasePriceEveryLoop each full pass through the
// list adds 500. From the second showing the video slot takes a random place among the three.
//
// Buying grants the item through the skin shop (selected), raises the price index of the shop page that
// holds that item, and closes the gun shop. Closing (the no-thanks, shown after 3 s, or a purchase) raises
// onClose first — the kiosk continues the level — then saves the try count and the stage id, so the shop is
// offered at most once per stage. Delays and slides run on real time. Code builds the panel, when the data
// leaves it unset, the first time the shop is shown. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "levels/IGunShop.h"
#include "ui/UIScreen.h"
#include "ui/UIShopItem.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace eng
class UIGameShopSlot;
class UIShop;

class UIGameShop : public UIScreen, public IGunShop {
public:
    struct ItemData {
        eng::AssetRef<UIShopItem> shopItem;
        int price = 0;
    };
    struct SlotsData {
        std::vector<ItemData> slots;
    };

    static constexpr int kSlots = 3;
    static constexpr int kVideoSlot = 2;
    static constexpr int kLoopPriceStep = 500;
    static constexpr float kPanelHiddenY = -600.0f;
    static constexpr float kNoThanksAfter = 3.0f;

    static constexpr const char* kTotalTryCountKey = "UIGameShop_totalTryCount";
    static constexpr const char* kLastCompleteStageKey = "UIGameShop_lastCompleteStage";
    static std::string QueueKey(int slot) { return "GameShopItemsQueue_" + std::to_string(slot); }
    static constexpr const char* kGetGunPlacement = "ad_rewarded_get_gun";

    int shopCategory = 0;
    bool increasePriceEveryLoop = true;
    eng::WeakRef<eng::RectTransform> mainPanel;
    eng::WeakRef<eng::CanvasGroup> noThanksGroup;
    eng::WeakRef<eng::CanvasGroup> buttonsGroup;
    eng::WeakRef<eng::Button> noThanksButton;
    std::vector<eng::WeakRef<UIGameShopSlot>> shopSlots;
    std::vector<SlotsData> slotsData;
    // The skin shop; null: the interface registry's UIShop.
    eng::WeakRef<UIShop> shop;
    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    int totalTryCount = 0;
    // Raised when the shop closes (a purchase or the no-thanks), before anything else happens.
    eng::Event<> onClose;

    // The shop category has an item to buy and the shop was not closed at this stage already.
    bool IsAvailable() const override;
    // The kiosk's side: show the shop (false when it could not be shown) and hear it close.
    bool OpenShop() override {
        Show();
        return isShown();
    }
    eng::Event<>& ShopClosed() override { return onClose; }
    void Show() override;
    void Hide() override;
    void Reset() override;

    // The price of a coin slot at try t for a list of `length` entries whose entry t mod length costs
    // `listPrice`.
    static int SlotPrice(int listPrice, int t, int length, bool increaseEveryLoop);

    void BuyItem(int slot);
    void BuyForReward(int slot);

    // The items the slots show now (empty name: no item).
    std::string OfferedItem(int slot) const;
    int OfferedPrice(int slot) const;

    void Awake() override;

private:
    ICurrency* Wallet() const;
    UIShop* Shop() const;
    UIGameShopSlot* SlotAt(int slot) const;
    // Whether the skin shop still sells `name` (locked, neither video-only nor level-only).
    bool StillSold(const std::string& name) const;
    void LoadSlots();
    // The entry the queue of slot s gives (null: none), the queue saved back without it.
    const ItemData* TakeFromQueue(int s);
    void Grant(int slot);
    void BuildScreen();
    void SetButtonsInteractable(bool interactable);
    std::array<const ItemData*, kSlots> offered_{};
    std::array<int, kSlots> prices_{};
    eng::TweenHandle panelTween_, noThanksTween_;
    std::vector<eng::TweenHandle> slotTweens_;
    bool closing_ = false;
    bool screenBuilt_ = false;
};
