/*
 * Builds one offer card of the gun shop in code and fills it with an item, a price and a kind,
 * coin or video. Create lays out both looks at once, with the two buttons at the same spot over
 * two stretched backgrounds, and returns the card inactive. InitalizeSlot activates it and
 * switches on the half that fits the kind. The stored kind also decides which button
 * AddButtonClickAction binds, so the fill has to come before the binding. Widgets are held by weak
 * references that are checked before use, so a card with unset parts skips them.
 */
#include "ui/UIGameShopSlot.h"

#include <algorithm>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShopItem.h"

namespace {

const eng::Color kCommonBack{0.16f, 0.22f, 0.40f, 1.0f};
const eng::Color kRewardBack{0.45f, 0.25f, 0.62f, 1.0f};
const eng::Color kCoinButton{0.24f, 0.76f, 0.35f, 1.0f};
const eng::Color kVideoButton{1.0f, 0.62f, 0.10f, 1.0f};
const eng::Color kGreyButton{0.45f, 0.47f, 0.52f, 1.0f};
const eng::Color kGreyCoin{0.65f, 0.65f, 0.65f, 1.0f};

eng::UiImage* Panel(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->StretchToParent();
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = eng::IconFactory::RoundedPanel();
    img->type = eng::UiImage::Type::Sliced;
    img->color = color;
    // A background covers the whole card, so it must not take presses meant for the buttons.
    img->raycastTarget = false;
    return img;
}

eng::Text* Label(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 anchor,
                 eng::Vec2 size, eng::Vec2 position, float fontSize) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(anchor, size, position);
    auto* t = r->gameObject().AddComponent<eng::Text>();
    t->fontSize = fontSize;
    // Long titles and prices shrink to fit their box, but to no less than half the asked size: 44
    // stops at 22, and 56 at 28.
    t->bestFit = true;
    t->minSize = fontSize * 0.5f;
    t->maxSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

eng::UiImage* Icon(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 anchor,
                   eng::Vec2 size, eng::Vec2 position, const std::string& icon) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(anchor, size, position);
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = UIShopItem::SpriteFor(icon);
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

eng::Button* ButtonBody(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                        eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    // The offset places the button's centre so that a 24 unit margin stays below it: a height of
    // 110 gives 55 + 24 = 79.
    r->SetFixed(eng::Vec2{0.5f, 0.0f}, size, eng::Vec2{0.0f, size.y * 0.5f + 24.0f});
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = eng::IconFactory::RoundedPanel();
    img->type = eng::UiImage::Type::Sliced;
    img->color = color;
    return r->gameObject().AddComponent<eng::Button>();
}

}  // namespace

UIGameShopSlot* UIGameShopSlot::Create(eng::World& w, eng::RectTransform* parent, eng::Vec2 size) {
    eng::RectTransform* root = eng::CreateUiObject(w, "GameShopSlot", parent);
    root->sizeDelta = size;
    auto* slot = root->gameObject().AddComponent<UIGameShopSlot>();
    slot->commonBackground = Panel(w, root, "CommonBackground", kCommonBack);
    slot->rewardBackground = Panel(w, root, "RewardBackground", kRewardBack);
    // The icon is a square limited by both the width and half the height, which leaves the lower
    // part to the title and button. A 300 by 500 card gives min(260, 250) = 250.
    const float iconSize = std::min(size.x - 40.0f, size.y * 0.5f);
    slot->icon = Icon(w, root, "Icon", eng::Vec2{0.5f, 1.0f}, eng::Vec2{iconSize},
                      eng::Vec2{0.0f, -iconSize * 0.5f - 30.0f}, "");
    // The title follows the icon's size: with a 250 icon its centre lies 320 below the top, just
    // under the icon, which ends at 280.
    slot->titleText = Label(w, root, "Title", eng::Vec2{0.5f, 1.0f}, eng::Vec2{size.x - 20.0f, 60.0f},
                            eng::Vec2{0.0f, -iconSize - 70.0f}, 44.0f);
    const eng::Vec2 buttonSize{size.x - 40.0f, 110.0f};

    eng::Button* coin = ButtonBody(w, root, "CoinButton", buttonSize, kCoinButton);
    auto* coinRect = coin->gameObject().GetComponent<eng::RectTransform>();
    slot->moneyIcon =
        Icon(w, coinRect, "Coin", eng::Vec2{0.0f, 0.5f}, eng::Vec2{70.0f}, eng::Vec2{55.0f, 0.0f}, "coin");
    // The label is narrowed and shifted right to clear the coin. On a 260 wide button the coin
    // spans 20 to 90 and the label 95 to 245.
    slot->priceText = Label(w, coinRect, "Price", eng::Vec2{0.5f, 0.5f},
                            eng::Vec2{buttonSize.x - 110.0f, buttonSize.y}, eng::Vec2{40.0f, 0.0f}, 56.0f);
    slot->useButton = coin;

    eng::Button* video = ButtonBody(w, root, "VideoButton", buttonSize, kVideoButton);
    auto* videoRect = video->gameObject().GetComponent<eng::RectTransform>();
    // No field keeps this icon because, unlike the coin, it is not recoloured when the card is
    // filled.
    Icon(w, videoRect, "Video", eng::Vec2{0.0f, 0.5f}, eng::Vec2{80.0f}, eng::Vec2{60.0f, 0.0f}, "video");
    eng::Text* free = Label(w, videoRect, "Label", eng::Vec2{0.5f, 0.5f},
                            eng::Vec2{buttonSize.x - 120.0f, buttonSize.y}, eng::Vec2{45.0f, 0.0f}, 56.0f);
    free->text = "FREE";
    auto* perfect = video->gameObject().AddComponent<UIPerfectButton>();
    // InitalizeSlot starts the animation instead, once it knows that the card is a video offer.
    perfect->playOnAwake = false;
    perfect->button = video;
    perfect->buttonText = free;
    slot->useButtonReward = perfect;
    // The card stays hidden until InitalizeSlot has given it something to show.
    root->gameObject().SetActive(false);
    return slot;
}

void UIGameShopSlot::InitalizeSlot(std::shared_ptr<UIShopItem> fill, int slotPrice, bool reward,
                                   bool notEnoughMoneys) {
    item = std::move(fill);
    price = slotPrice;
    isReward = reward;
    // The balance matters to a coin offer only; a video offer is not disabled however little the
    // player has.
    disabled = !reward && notEnoughMoneys;
    gameObject().SetActive(true);
    if (eng::UiImage* i = icon.get(); i && item) {
        i->sprite = item->GetIcon();
        i->color = eng::Color::White();
        // Scale and rotation belong to the item, so they are set on each fill; otherwise a reused
        // card would keep those of its previous item.
        i->transform().SetLocalScale(eng::Vec3{item->iconScale});
        i->transform().SetLocalEulerAngles(item->iconRotation);
    }
    if (eng::Text* t = titleText.get()) t->text = item ? item->GetTitle() : "";
    if (eng::Text* t = priceText.get()) {
        t->text = std::to_string(price);
        t->color = disabled ? kDisabledPriceColor : eng::Color::White();
    }
    eng::Button* coin = useButton.get();
    UIPerfectButton* video = useButtonReward.get();
    // Both halves are set on each fill, not just the wanted one, since the same card can change
    // from coin to video between two showings.
    if (coin) coin->gameObject().SetActive(!reward);
    if (video) video->gameObject().SetActive(reward);
    if (eng::UiImage* b = rewardBackground.get()) b->gameObject().SetActive(reward);
    if (eng::UiImage* b = commonBackground.get()) b->gameObject().SetActive(!reward);
    if (coin)
        if (auto* img = coin->GetComponent<eng::UiImage>()) img->color = disabled ? kGreyButton : kCoinButton;
    if (eng::UiImage* m = moneyIcon.get()) m->color = disabled ? kGreyCoin : eng::Color::White();
    // Being disabled changes colours only. Whether a button can be pressed depends on ownership,
    // so a greyed coin button still receives clicks.
    SetButtonsInteractable(true);
    if (video && reward) video->PlayAnimation(true);
}

void UIGameShopSlot::SetButtonsInteractable(bool interactable) {
    // Ownership wins over the caller's request: passing true for an item already unlocked still
    // leaves both buttons inert.
    const bool owned = item && item->unlocked;
    if (eng::Button* b = useButton.get()) b->interactable = interactable && !owned;
    if (UIPerfectButton* p = useButtonReward.get())
        if (eng::Button* b = p->button.get()) b->interactable = interactable && !owned;
}

eng::Button* UIGameShopSlot::ActiveButton() const {
    if (isReward) {
        UIPerfectButton* p = useButtonReward.get();
        return p ? p->button.get() : nullptr;
    }
    return useButton.get();
}

// Reads the kind stored by InitalizeSlot, so binding before the fill could attach the action to
// the wrong button. Actions add up over calls; ClearButtonClickActions has to run before binding
// again, or one press runs several of them.
void UIGameShopSlot::AddButtonClickAction(std::function<void()> onClick) {
    if (eng::Button* b = ActiveButton()) b->onClick.Subscribe(lifetime(), std::move(onClick));
}

// Clears both buttons rather than the active one, since the card's kind may have changed since the
// actions were added.
void UIGameShopSlot::ClearButtonClickActions() {
    if (eng::Button* b = useButton.get()) b->onClick.Clear();
    if (UIPerfectButton* p = useButtonReward.get())
        if (eng::Button* b = p->button.get()) b->onClick.Clear();
}
