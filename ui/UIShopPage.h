#pragma once
// The scene object of one catalogue page: its name, flag picture, colour and grid of slots. Whenever the page
// becomes active its slots pop in (scale 0 → 1 over 0.45 s, out-back, slot i after i × 0.05 s, real time).
// Main thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class UIShopSlot;

class UIShopPage : public eng::Component {
public:
    float pagePosition = 0.0f;
    eng::WeakRef<eng::Text> pageName;
    eng::WeakRef<eng::UiImage> pageImage;
    eng::Color pageColor = eng::Color::White();
    std::vector<eng::WeakRef<UIShopSlot>> slots;

    void OnEnable() override;
};
