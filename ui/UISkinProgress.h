#pragma once
// The skin meter: the percentage towards the next level-unlocked item of the shop.
//
// The win screen initialises it with the shop's figures (GetProgressInfoForCurrentLockedItem) and advances it
// one step per won level; the step animates the fill on real time and, when the meter reaches 1, raises
// onProgressComplete with the skin. The value after each step is saved under "UISkinProgress" at once.
// Main thread only.
#include <optional>

#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "shooting/ISkin.h"
#include "ui/UIScreen.h"

class UISkinProgress : public UIScreen {
public:
    eng::WeakRef<eng::UiImage> itemIcon;
    eng::WeakRef<eng::UiImage> itemFill;
    eng::WeakRef<eng::Slider> itemSliderFill;
    eng::WeakRef<eng::Text> itemProgress;
    float progressValue = 0.2f;
    float itemProgressValue = 0.0f;
    ISkin* currentSkin = nullptr;
    eng::Event<ISkin*> onProgressComplete;

    static constexpr const char* kProgressKey = "UISkinProgress";

    void InitializeProgress(std::optional<float> startProgress, std::optional<float> progressPerMove,
                            ISkin* skin, std::optional<float> skinScale = std::nullopt);
    bool IsGonnaBeComplete() const { return itemProgressValue + progressValue >= 1.0f; }
    // One step: `time` seconds (or `time` units per second when `speedBased`).
    void ProgressNext(float time, bool speedBased = false);

private:
    void ShowPercent(float value);
    eng::TweenRef fillTween_;
    eng::TweenRef sliderTween_;
};
