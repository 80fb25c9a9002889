#pragma once
// A slot of a shop page: shows one catalogue item (its own copy) locked, owned, for videos or for a level,
// and turns taps into selections (owned items) or video previews (video-only items).
//
// The slot owns its item copy; the item's `usedSlot` points back weakly. InitalizeSlot binds an item; until
// then the slot is empty (`item` null) and IsAvailableToBuy is false. Slots built in code (CreateSlot) carry
// every image and label the visuals use; slots from templates may leave any of them unset. Main thread only.
#include <memory>

#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/UISelectableItem.h"
#include "ui/UIShopItem.h"

class UIShop;
class UIShopPage;

class UIShopSlot : public UISelectableItem {
public:
    bool useLocalVideoButton = false;
    std::shared_ptr<UIShopItem> item;
    eng::WeakRef<UIShopPage> page;
    eng::WeakRef<UIShop> shop;
    eng::WeakRef<eng::CanvasGroup> videoFlagGroup;
    eng::WeakRef<eng::Text> videosText;
    eng::WeakRef<eng::Button> localVideoButton;
    eng::WeakRef<eng::CanvasGroup> levelRequiredGroup;
    eng::WeakRef<eng::Text> levelRequiredText;
    bool isInteractive = true;

    // It has an item, and the item is neither video-only nor level-only nor owned.
    bool IsAvailableToBuy() const;
    bool isAvailableToSelect() const { return true; }
    void SetWatchedVideosCount(int count);

    void InitalizeSlot(std::shared_ptr<UIShopItem> fill, UIShop* _shop, UIShopPage* _page);
    void EnableVideoFlag();
    void EnableLevelFlag(bool show);
    void VizualizeUnlock();
    // Selecting the slot that is already selected closes the shop when `exitOnDoubleSelect` is set.
    void Select(bool exitOnDoubleSelect);
    void Select() override { Select(false); }
    void OnPointerClick(const eng::PointerEventData& e) override;
    void OnLocalVideoButtonClick();

    // A slot object with its background, icon, highlight, selected frame, lock, name, video and level marks,
    // sized `size` canvas units, under `parent`.
    static UIShopSlot* CreateSlot(eng::World& world, eng::RectTransform* parent, eng::Vec2 size);

    void Awake() override;

private:
    eng::Vec2 iconRestPosition_{0.0f};
};
