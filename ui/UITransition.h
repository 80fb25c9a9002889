#pragma once
// The full-screen transitions that hide a level change: a black fade and the brand logo (a shape that closes
// over the screen with the Slowshot logo in the middle, and opens again).
//
// Every operation runs on game time unless `ignoreTimescale` (then real time); the callbacks are optional.
// BrandLogoOut's start delay is a game-time delayed call, as the scene change after a reload expects time
// to run. Each new transition of a kind kills the running one of the same element first, so a fade asked
// for during another never fights it. Main thread only.
#include <functional>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "levels/ILevelTransition.h"
#include "ui/UIScreen.h"

namespace eng {
class UiImage;
class RectTransform;
class Text;
}  // namespace eng

class UITransition : public UIScreen, public ILevelTransition {
public:
    // Full-screen image of the black fades.
    eng::WeakRef<eng::UiImage> cameraBlackFade;
    // The brand transition: the whole group, its closing shape and the logo.
    eng::WeakRef<eng::RectTransform> brandGroup;
    eng::WeakRef<eng::RectTransform> brandBackground;
    eng::WeakRef<eng::UiImage> brandIcon;
    // The game's name under the logo; it fades with the logo. Without a picture of its own in data, the
    // logo shows the Slowshot mark (BrandLogo).
    eng::WeakRef<eng::Text> brandTitle;

    static constexpr float kOpenScale = 13.0f;
    static constexpr const char* kTransitionClip = "screen transition";

    void FadeOut(float time, float delay, bool ignoreTimescale, std::function<void()> onComplete = nullptr);
    void FadeIn(float time, float delay, bool ignoreTimescale, std::function<void()> onComplete = nullptr);
    void FadeInAndOut(float duration, float delay, bool ignoreTimescale);
    void BrandLogoIn(float time, float logoBounceTime, bool ignoreTimescale,
                     std::function<void()> onComplete = nullptr);
    void BrandLogoOut(float time, float delay, bool ignoreTimescale,
                      std::function<void()> onComplete = nullptr);
    // ILevelTransition.
    void BrandLogoInOut(float time, float logoBounceTime, float delay, bool ignoreTimescale,
                        std::function<void()> onTransition = nullptr) override;

    void Awake() override;

private:
    void KillBrand();
    // The logo's alpha (and the title's, which follows it).
    void SetLogoAlpha(float a);
    eng::TweenHandle FadeLogo(float to, float time, bool ignoreTimescale);
    eng::TweenHandle fadeAnim_;
    eng::TweenHandle brandScale_, brandPunch_, brandLogo_, brandDelay_;
};
