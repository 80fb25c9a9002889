#pragma once
// The fail screen: retry (the same level, after an interstitial from level 2 on, skipping the idle intro) or
// skip (a rewarded video, then the next level). Both fade the buttons out and restart through the director.
// A skip video that is not rewarded gives the buttons back (they fade in and take input again), so the player
// can retry or try the video once more. Animations on real time. Main thread only.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace eng

class UIFailed : public UIScreen {
public:
    eng::WeakRef<eng::CanvasGroup> buttonsGroup;
    eng::WeakRef<eng::Text> headerText;
    std::vector<eng::WeakRef<eng::RectTransform>> buttons;
    eng::WeakRef<eng::Button> retryButton;
    eng::WeakRef<eng::Button> skipButton;

    static constexpr const char* kFailedInterstitial = "ad_interstitial_level_failed";
    static constexpr const char* kSkipPlacement = "ad_rewarded_skip_level";

    void Show() override;
    void Failed();
    void SkipLevel();

    void Awake() override;

private:
    void FadeButtons(float to, bool interactable);
    bool leaving_ = false;
    eng::TweenHandle buttonsFade_;
};
