#pragma once
// The base of the shop's slots: a pressable tile that can be selected and highlighted.
//
// Selecting shows `selectedBack` and makes the highlight opaque; highlighting flashes the highlight (alpha
// to 1 over 0.1 s, back to 0 over 0.4 s, real time) and plays "UI_shop_select_slot". A tap reaches
// OnPointerClick through the canvas hit test, so the tile needs a raycast graphic (its background). All
// references are weak: a missing image is skipped. Main thread only.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class UISelectableItem : public eng::Component,
                         public eng::IPointerClickHandler,
                         public eng::IPointerDownHandler {
public:
    bool selected = false;
    std::string clickSound = "UI_shop_select_slot";
    eng::WeakRef<eng::UiImage> icon;
    eng::WeakRef<eng::UiImage> background;
    eng::WeakRef<eng::UiImage> highlight;
    eng::WeakRef<eng::UiImage> selectedBack;
    eng::WeakRef<eng::UiImage> lockedImage;
    eng::WeakRef<eng::Text> itemNameText;

    virtual void HighlightSlot();
    virtual void HighlightSlot(bool sound);
    virtual void Select();
    virtual void Unselect();
    void OnPointerClick(const eng::PointerEventData& e) override;
    void OnPointerDown(const eng::PointerEventData& e) override;

protected:
    void SetHighlightAlpha(float alpha);
    eng::TweenRef highlightTween_;
};
