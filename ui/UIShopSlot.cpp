/*
 * Runs one tile of the shop: binds a catalogue item to the tile's images and labels, switches them
 * between locked and owned looks, and passes taps on to the shop. InitalizeSlot binds the item and
 * draws the locked look whatever the item's state, so an owned item needs a VizualizeUnlock call
 * afterwards. VizualizeUnlock reads `item->unlocked`, which has to be set before the call. Taps
 * never change ownership here; they go to the UIShop by item name or slot pointer. CreateSlot
 * builds the same tile from code, with its marks hidden until an item is bound.
 */
#include "ui/UIShopSlot.h"

#include <string>

#include "core/AudioHandler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/IconFactory.h"
#include "ui/MetaTweens.h"
#include "ui/ShopCatalogueModel.h"
#include "ui/UIShop.h"
#include "ui/UIShopPage.h"

namespace {

constexpr eng::Vec2 kLocalVideoIconPosition{0.0f, 12.1f};
// Multiplies the item's own scale rather than replacing it: an iconScale of 1.2 is drawn at 0.9.
constexpr float kLocalVideoIconShrink = 0.75f;
constexpr const char* kFrameSprite = "shop/icons/slot_frame";

eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

}  // namespace

// Records where the layout put the icon so VizualizeUnlock can return it there. It has to run
// before InitalizeSlot shifts the icon, or the shifted place would be stored as the resting one.
void UIShopSlot::Awake() {
    if (eng::RectTransform* r = RectOf(icon.get())) iconRestPosition_ = r->anchoredPosition;
}

bool UIShopSlot::IsAvailableToBuy() const {
    return item && shop_model::IsForSale(*item);
}

void UIShopSlot::SetWatchedVideosCount(int count) {
    if (!item) return;
    // The count is stored in the item even when the slot has no label to show it. It is not
    // clamped: 2 of 5 reads "2/5", and a count above the requirement is printed as it is.
    item->videosWatched = count;
    if (eng::Text* t = videosText.get())
        t->text = std::to_string(count) + "/" + std::to_string(item->requiredWatchedVideos);
}

// A null `fill` still activates the object and replaces item, shop and page, then returns with the
// visuals untouched.
void UIShopSlot::InitalizeSlot(std::shared_ptr<UIShopItem> fill, UIShop* _shop, UIShopPage* _page) {
    gameObject().SetActive(true);
    item = std::move(fill);
    shop = _shop;
    page = _page;
    if (!item) return;
    item->usedSlot = this;
    if (eng::UiImage* i = icon.get()) {
        i->transform().SetLocalScale(eng::Vec3{item->iconScale});
        i->transform().SetLocalEulerAngles(item->iconRotation);
        i->color = item->iconColor;
        // The item's colour may carry its own alpha; the icon has to start fully opaque
        // regardless.
        i->color.a = 1.0f;
        i->sprite = item->GetLockedIcon();
    }
    if (eng::Text* n = itemNameText.get()) n->text = item->GetTitle();
    if (eng::UiImage* l = lockedImage.get()) {
        l->gameObject().SetActive(true);
        l->color.a = 1.0f;
    }
    // Both marks are hidden first because the slot may have shown another item before; the lines
    // below turn on just what this item needs.
    if (eng::CanvasGroup* g = videoFlagGroup.get()) g->gameObject().SetActive(false);
    if (eng::CanvasGroup* g = levelRequiredGroup.get()) g->gameObject().SetActive(false);
    // Has to follow the sprite assignment above: for video items EnableVideoFlag replaces the
    // locked icon with the real one.
    if (item->onlyForVideo) EnableVideoFlag();
    if (item->onlyForPassedLevel) EnableLevelFlag(true);
    // Makes room for the local button on gated items. It overrides the scale set earlier, so it
    // must stay after it; VizualizeUnlock undoes both the shift and the shrink.
    if (useLocalVideoButton && (item->onlyForVideo || item->onlyForPassedLevel))
        if (eng::RectTransform* r = RectOf(icon.get())) {
            r->anchoredPosition = kLocalVideoIconPosition;
            r->transform().SetLocalScale(eng::Vec3{item->iconScale * kLocalVideoIconShrink});
        }
}

void UIShopSlot::EnableVideoFlag() {
    if (!item) return;
    if (eng::UiImage* i = icon.get()) i->sprite = item->GetIcon();
    if (eng::UiImage* l = lockedImage.get()) l->gameObject().SetActive(true);
    if (eng::CanvasGroup* g = videoFlagGroup.get()) {
        g->gameObject().SetActive(true);
        g->alpha = 1.0f;
    }
    // Starts the label at zero, such as "0/3"; SetWatchedVideosCount has to be called after this
    // to show another count.
    if (eng::Text* t = videosText.get()) t->text = "0/" + std::to_string(item->requiredWatchedVideos);
}

// `show` is a request, not an order: the mark appears just for a bound level-only item, and every
// other case hides it.
void UIShopSlot::EnableLevelFlag(bool show) {
    eng::CanvasGroup* g = levelRequiredGroup.get();
    if (!g) return;
    if (show && item && item->onlyForPassedLevel) {
        g->gameObject().SetActive(true);
        g->alpha = 1.0f;
        if (eng::Text* t = levelRequiredText.get()) {
            // The designed text ("LEVEL ") keeps its wording; the number is appended once.
            const std::string number = std::to_string(item->requiredLevelToPass);
            // The size test comes first because the subtraction is unsigned and would wrap on a
            // text shorter than the number. For level 12, "LEVEL " ends in "L ", so it becomes
            // "LEVEL 12"; a repeat call for the same item finds "12" at the end and adds nothing.
            if (t->text.size() < number.size() ||
                t->text.compare(t->text.size() - number.size(), number.size(), number) != 0)
                t->text += number;
        }
    } else {
        g->gameObject().SetActive(false);
    }
}

void UIShopSlot::VizualizeUnlock() {
    if (!item) return;
    eng::UiImage* i = icon.get();
    if (!item->unlocked) {
        // Given up again (LockItem): back to the look InitalizeSlot gave it.
        if (i) i->sprite = item->onlyForVideo ? item->GetIcon() : item->GetLockedIcon();
        meta_tweens::Fade(lockedImage.get(), 1.0f, 0.25f);
        // Unlocking switched this mark off, so giving the item up has to switch it on again.
        if (item->onlyForVideo) EnableVideoFlag();
        EnableLevelFlag(item->onlyForPassedLevel);
        return;
    }
    if (i) i->sprite = item->GetIcon();
    if (useLocalVideoButton)
        if (eng::RectTransform* r = RectOf(i)) {
            // Puts back the position saved in Awake and the item's unshrunk scale, since the local
            // button no longer needs the space.
            r->anchoredPosition = iconRestPosition_;
            r->transform().SetLocalScale(eng::Vec3{item->iconScale});
        }
    meta_tweens::Fade(i, 1.0f, 0.25f);
    meta_tweens::Fade(lockedImage.get(), 0.0f, 0.25f);
    if (item->onlyForPassedLevel)
        if (eng::CanvasGroup* g = levelRequiredGroup.get()) g->gameObject().SetActive(false);
    if (item->onlyForVideo)
        if (eng::CanvasGroup* g = videoFlagGroup.get()) g->gameObject().SetActive(false);
}

void UIShopSlot::Select(bool exitOnDoubleSelect) {
    UIShop* s = shop.get();
    // Tests `selected` before the base Select runs, so it reflects the state before this call.
    // This path closes the shop without the click sound or a new selection.
    if (selected && exitOnDoubleSelect && s) {
        s->ExitShop();
        return;
    }
    // Selections made while the shop is not on screen stay silent.
    if (s && s->gameObject().activeInHierarchy() && AudioHandler::instance)
        AudioHandler::instance->PlayClip(clickSound);
    UISelectableItem::Select();
}

void UIShopSlot::OnPointerClick(const eng::PointerEventData&) {
    if (!isInteractive || !item) return;
    UIShop* s = shop.get();
    if (!s) return;
    // Owned items are selected through the shop by name, not by calling Select directly. A locked
    // item reacts to a tile tap only if it is video-only and the slot has no local button; other
    // locked items ignore it.
    if (item->unlocked) {
        s->SelectItem(item->GetName());
    } else if (item->onlyForVideo && !useLocalVideoButton) {
        s->VideoPreviewSelect(this);
    }
}

// The video route for slots with `useLocalVideoButton`, whose tile taps ignore locked items.
void UIShopSlot::OnLocalVideoButtonClick() {
    if (!isInteractive) return;
    if (UIShop* s = shop.get()) s->WatchItemVideo(this);
}

namespace {

// The pieces of a code-built slot, all under its root.
struct SlotParts {
    eng::World& world;
    eng::RectTransform* root;

    eng::RectTransform* Child(const char* name, eng::Vec2 size, eng::Vec2 position) const {
        eng::RectTransform* r = eng::CreateUiObject(world, name, root);
        r->sizeDelta = size;
        r->anchoredPosition = position;
        return r;
    }
    static eng::UiImage* Image(eng::RectTransform* r, eng::SpritePtr sprite, eng::Color color) {
        auto* img = r->gameObject().AddComponent<eng::UiImage>();
        img->sprite = std::move(sprite);
        img->color = color;
        // Decorative pieces must not catch pointer hits, so that taps reach the slot's root. Label
        // does the same.
        img->raycastTarget = false;
        img->preserveAspect = true;
        return img;
    }
    static eng::Text* Label(eng::RectTransform* r, float fontSize) {
        auto* t = r->gameObject().AddComponent<eng::Text>();
        t->fontSize = fontSize;
        t->alignment = eng::TextAnchor::MiddleCenter;
        t->raycastTarget = false;
        return t;
    }
};

// The video mark along the top: a video icon and the "watched/required" count.
eng::CanvasGroup* AddVideoFlag(const SlotParts& parts, eng::Vec2 size, eng::Text** videosText) {
    // Sizes follow the tile: at 200 by 200 the strip is 200 wide at y 76, with the icon at x -60
    // and a 120 wide label.
    eng::RectTransform* video =
        parts.Child("VideoFlag", eng::Vec2{size.x, 56.0f}, eng::Vec2{0.0f, size.y * 0.38f});
    auto* group = video->gameObject().AddComponent<eng::CanvasGroup>();
    eng::RectTransform* videoIcon = eng::CreateUiObject(parts.world, "VideoIcon", video);
    videoIcon->sizeDelta = eng::Vec2{48.0f};
    videoIcon->anchoredPosition = eng::Vec2{-size.x * 0.3f, 0.0f};
    SlotParts::Image(videoIcon, eng::IconFactory::Get("video"), eng::Color::White());
    *videosText = SlotParts::Label(eng::CreateUiObject(parts.world, "VideosText", video), 34.0f);
    (*videosText)->gameObject().GetComponent<eng::RectTransform>()->sizeDelta =
        eng::Vec2{size.x * 0.6f, 50.0f};
    video->gameObject().SetActive(false);
    return group;
}

// The level mark along the top, left of the lock in the tile's top right corner: "LEVEL " and the number.
eng::CanvasGroup* AddLevelFlag(const SlotParts& parts, eng::Vec2 size, eng::Text** levelText) {
    eng::RectTransform* level =
        parts.Child("LevelFlag", eng::Vec2{size.x, 56.0f}, eng::Vec2{0.0f, size.y * 0.38f});
    auto* group = level->gameObject().AddComponent<eng::CanvasGroup>();
    eng::Text* label = SlotParts::Label(eng::CreateUiObject(parts.world, "LevelText", level), 28.0f);
    // Width and offset belong together: on a 200 wide tile the label is 140 wide and moved 30
    // left, which frees space on the right for the lock.
    label->gameObject().GetComponent<eng::RectTransform>()->sizeDelta = eng::Vec2{size.x * 0.7f, 50.0f};
    label->gameObject().GetComponent<eng::RectTransform>()->anchoredPosition =
        eng::Vec2{-size.x * 0.15f, 0.0f};
    // The trailing space matters, as EnableLevelFlag appends the digits directly.
    label->text = "LEVEL ";
    level->gameObject().SetActive(false);
    *levelText = label;
    return group;
}

}  // namespace

UIShopSlot* UIShopSlot::CreateSlot(eng::World& world, eng::RectTransform* parent, eng::Vec2 size) {
    using eng::Color;
    using eng::Vec2;
    eng::RectTransform* root = eng::CreateUiObject(world, "Slot", parent);
    root->sizeDelta = size;
    auto* bg = root->gameObject().AddComponent<eng::UiImage>();
    bg->sprite = eng::IconFactory::RoundedPanel();
    bg->type = eng::UiImage::Type::Sliced;
    bg->color = Color{0.22f, 0.27f, 0.40f, 1.0f};
    const SlotParts parts{world, root};

    // Twelve units larger than the tile, so when shown it sticks out as a rim 6 wide on each side.
    eng::RectTransform* back = parts.Child("SelectedBack", size + Vec2{12.0f}, Vec2{0.0f});
    eng::UiImage* backImage =
        SlotParts::Image(back, eng::IconFactory::RoundedPanel(), Color{1.0f, 0.85f, 0.2f, 1.0f});
    backImage->type = eng::UiImage::Type::Sliced;
    back->transform().SetSiblingIndex(0);
    back->gameObject().SetActive(false);

    // Taken from the height alone, so the icon box stays square on tiles of any width: 124 for a
    // height of 200.
    const float iconSide = size.y * 0.62f;
    eng::UiImage* iconImage = SlotParts::Image(
        parts.Child("Icon", Vec2{iconSide}, Vec2{0.0f, size.y * 0.06f}), nullptr, Color::White());
    // The highlight is a frame round the tile, so the item stays visible while it is lit or selected.
    eng::UiImage* highlightImage = SlotParts::Image(parts.Child("Highlight", size + Vec2{8.0f}, Vec2{0.0f}),
                                                    UIShopItem::SpriteFor(kFrameSprite), Color{1, 1, 1, 0});
    // Image keeps the sprite's proportions by default; the frame has to stretch to fit a tile that
    // is not square.
    highlightImage->preserveAspect = false;
    eng::UiImage* lockImage =
        SlotParts::Image(parts.Child("Locked", Vec2{size.y * 0.3f}, Vec2{size.x * 0.3f, size.y * 0.3f}),
                         eng::IconFactory::Get("lock"), Color::White());
    eng::Text* nameLabel = SlotParts::Label(
        parts.Child("Name", Vec2{size.x - 10.0f, 44.0f}, Vec2{0.0f, -size.y * 0.38f}), 30.0f);
    eng::Text* videoLabel = nullptr;
    eng::CanvasGroup* videoGroup = AddVideoFlag(parts, size, &videoLabel);
    eng::Text* levelLabel = nullptr;
    eng::CanvasGroup* levelGroup = AddLevelFlag(parts, size, &levelLabel);

    // Added once all the pieces exist, then wired to them. `useLocalVideoButton` keeps its default
    // of false, so video items here open their preview from a tile tap. Item, shop and page stay
    // unset until InitalizeSlot.
    auto* slot = root->gameObject().AddComponent<UIShopSlot>();
    slot->background = bg;
    slot->icon = iconImage;
    slot->highlight = highlightImage;
    slot->selectedBack = backImage;
    slot->lockedImage = lockImage;
    slot->itemNameText = nameLabel;
    slot->videoFlagGroup = videoGroup;
    slot->videosText = videoLabel;
    slot->levelRequiredGroup = levelGroup;
    slot->levelRequiredText = levelLabel;
    return slot;
}
