#pragma once
// The skin gift: after a won level, shows the level-unlocked skin of the skin meter (and the gun selected in
// shop category 0) and hands the skins over for a rewarded video ("ad_rewarded_get_skin").
//
// EnableGift with at least one skin shows the screen; with none it raises onScreenClose at once. Every skin
// is granted through the shop with the event type "levelPassed_ads" (owned skins are skipped by the shop).
// Delays run on real time. Main thread only.
#include <functional>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "shooting/ISkin.h"
#include "ui/UIScreen.h"

class UIPreviewsHandler;
class UIPerfectButton;

class UIGiveSkin : public UIScreen {
public:
    float showDelay = 0.5f;
    eng::WeakRef<UIPreviewsHandler> previewsHandler;
    eng::WeakRef<eng::Text> header;
    eng::WeakRef<eng::CanvasGroup> buttonCanvas;
    eng::WeakRef<UIPerfectButton> adButton;
    eng::WeakRef<eng::Button> noThanks;
    eng::WeakRef<eng::GameObject> openGiftFX;
    eng::WeakRef<eng::GameObject> itemFX;
    eng::WeakRef<eng::RectTransform> rays;
    // A flat picture of the first skin, for screens without 3D previews (optional).
    eng::WeakRef<eng::UiImage> skinIcon;
    eng::WeakRef<eng::Text> skinName;
    std::vector<ISkin*> treasure;
    bool opened = false;

    void EnableGift(const std::vector<ISkin*>& skins);
    void InitializeGift(const std::string& headerText);
    void WatchAD();
    void Hide() override;
    void Reset() override;

private:
    void GiveSkins();
    void ShowPreviews();
    bool buttonsBound_ = false;
};
