#pragma once
// One offer of the gun shop: an item of the skin shop with its price, bought for coins through the coin
// button, or, in the video slot, for a rewarded video through the video button.
//
// InitalizeSlot shows the slot with the item's icon (its scale and rotation), title and price. A coin slot
// shows the coin button on the common background; when the balance is short the button and its coin turn
// grey and the price the "cannot pay" blue. A video slot shows the video background and the video button.
// An item the player owns already leaves both buttons inert. Slots built in code (Create) carry every
// widget; one from data may leave any unset. Main thread only.
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Button;
class RectTransform;
class Text;
class UiImage;
class World;
}  // namespace eng
class UIPerfectButton;
class UIShopItem;

class UIGameShopSlot : public eng::Component {
public:
    std::shared_ptr<UIShopItem> item;
    eng::WeakRef<eng::Button> useButton;
    eng::WeakRef<UIPerfectButton> useButtonReward;
    eng::WeakRef<eng::UiImage> icon;
    eng::WeakRef<eng::UiImage> moneyIcon;
    eng::WeakRef<eng::UiImage> rewardBackground;
    eng::WeakRef<eng::UiImage> commonBackground;
    eng::WeakRef<eng::Text> priceText;
    eng::WeakRef<eng::Text> titleText;
    bool isReward = false;
    int price = 0;
    bool disabled = false;

    // The price label's colour when the balance does not cover it.
    static constexpr eng::Color kDisabledPriceColor{0.37f, 0.5f, 0.9f, 1.0f};

    void InitalizeSlot(std::shared_ptr<UIShopItem> fill, int slotPrice, bool reward, bool notEnoughMoneys);
    // Adds the action to the button of the slot's kind (video or coins).
    void AddButtonClickAction(std::function<void()> onClick);
    // Drops the actions added so far (the shop binds them anew each time it is shown).
    void ClearButtonClickActions();
    // The button the player presses for this slot's kind.
    eng::Button* ActiveButton() const;
    void SetButtonsInteractable(bool interactable);

    // A slot object of `size` canvas units under `parent`, with both buttons, backgrounds, icon and labels.
    static UIGameShopSlot* Create(eng::World& world, eng::RectTransform* parent, eng::Vec2 size);
};
