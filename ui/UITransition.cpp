/*
 * Covers and uncovers the screen with a black fade or with the closing brand shape. The black
 * fades share fadeAnim_, and the brand operations share four handles that KillBrand clears before
 * a new one starts. BrandLogoInOut chains the two brand halves: close, callback, hold, open. When
 * the objects they need are missing at the start, the operations that take a completion callback
 * call it at once, so a caller waiting to change the level still goes on.
 */
#include "ui/UITransition.h"

#include "core/AudioHandler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/BrandLogo.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kLogoFadeTime = 0.1f;
constexpr float kBounceStart = 0.77f;  // of the closing time
constexpr float kLogoStart = 0.5f;     // of the closing time
}  // namespace

void UITransition::Awake() {
    UIScreen::Awake();
    if (eng::UiImage* logo = brandIcon.get(); logo && !logo->sprite) logo->sprite = BrandLogo::Sprite();
    // The closing shape: without a picture of its own in data it is the iris, a square with a round hole.
    if (eng::RectTransform* background = brandBackground.get())
        if (auto* image = background->GetComponent<eng::UiImage>(); image && !image->sprite)
            image->sprite = BrandLogo::Iris();
}

void UITransition::SetLogoAlpha(float a) {
    if (eng::UiImage* logo = brandIcon.get()) logo->color.a = a;
    if (eng::Text* title = brandTitle.get()) title->color.a = a;
}

// The tween reads the logo's alpha but writes through SetLogoAlpha, which keeps the title in step.
// Without a logo there is no tween, only an empty handle.
eng::TweenHandle UITransition::FadeLogo(float to, float time, bool ignoreTimescale) {
    eng::UiImage* logo = brandIcon.get();
    if (!logo) return {};
    auto h = eng::Tween::To([logo] { return logo->color.a; }, [this](float a) { SetLogoAlpha(a); }, to, time);
    h.SetTarget(logo).SetLink(logo->gameObject()).SetIgnoreTimeScale(ignoreTimescale);
    return h;
}

void UITransition::FadeOut(float time, float delay, bool ignoreTimescale, std::function<void()> onComplete) {
    eng::UiImage* image = cameraBlackFade.get();
    if (!image) {
        if (onComplete) onComplete();
        return;
    }
    fadeAnim_.Kill();
    // Starts from full black whatever the image showed, so the screen stays covered during
    // `delay`. FadeIn has no such reset and darkens from the present alpha.
    image->color = eng::Color::Black();
    fadeAnim_ = ui_tweens::FadeGraphic(*image, 0.0f, time, ignoreTimescale).SetDelay(delay);
    if (onComplete) fadeAnim_.OnComplete(std::move(onComplete));
}

void UITransition::FadeIn(float time, float delay, bool ignoreTimescale, std::function<void()> onComplete) {
    eng::UiImage* image = cameraBlackFade.get();
    if (!image) {
        if (onComplete) onComplete();
        return;
    }
    fadeAnim_.Kill();
    fadeAnim_ = ui_tweens::FadeGraphic(*image, 1.0f, time, ignoreTimescale).SetDelay(delay);
    if (onComplete) fadeAnim_.OnComplete(std::move(onComplete));
}

// `delay` is the time spent in black, not a wait before the start: with duration 0.5 and delay 1,
// the screen is black at 0.5, starts to clear at 1.5 and is clear at 2.
void UITransition::FadeInAndOut(float duration, float delay, bool ignoreTimescale) {
    eng::UiImage* image = cameraBlackFade.get();
    if (!image) return;
    fadeAnim_.Kill();
    fadeAnim_ = ui_tweens::FadeGraphic(*image, 1.0f, duration, ignoreTimescale)
                    .OnComplete([this, duration, delay, ignoreTimescale] {
                        // The second fade goes into the same handle, so a later transition can
                        // kill it as well.
                        if (eng::UiImage* img = cameraBlackFade.get())
                            fadeAnim_ =
                                ui_tweens::FadeGraphic(*img, 0.0f, duration, ignoreTimescale).SetDelay(delay);
                    });
}

// Includes the pending delay, so an opening scheduled by an earlier transition cannot start in the
// middle of a new one.
void UITransition::KillBrand() {
    brandScale_.Kill();
    brandPunch_.Kill();
    brandLogo_.Kill();
    brandDelay_.Kill();
}

void UITransition::BrandLogoIn(float time, float logoBounceTime, bool ignoreTimescale,
                               std::function<void()> onComplete) {
    eng::RectTransform* group = brandGroup.get();
    eng::RectTransform* background = brandBackground.get();
    if (!group || !background) {
        if (onComplete) onComplete();
        return;
    }
    KillBrand();
    group->gameObject().SetActive(true);
    group->transform().SetLocalScale(eng::Vec3{1.0f});
    // Closing means shrinking: the shape starts at kOpenScale, 13 times its size, and comes down
    // to 1. BrandLogoOut runs the same way back.
    background->transform().SetLocalScale(eng::Vec3{kOpenScale});
    if (eng::UiImage* logo = brandIcon.get()) logo->color = eng::Color::White();
    SetLogoAlpha(0.0f);
    if (AudioHandler::instance) AudioHandler::instance->PlayClip(kTransitionClip);

    brandScale_ = eng::DoScale(background->transform(), 1.0f, time).SetEase(eng::Ease::OutSine);
    brandScale_.SetIgnoreTimeScale(ignoreTimescale);
    if (onComplete) brandScale_.OnComplete(std::move(onComplete));
    brandPunch_ = eng::DoPunchScale(group->transform(), eng::Vec3{0.2f}, logoBounceTime, 1, 1.0f)
                      .SetEase(eng::Ease::OutBounce)
                      .SetDelay(time * kBounceStart)
                      .SetIgnoreTimeScale(ignoreTimescale);
    brandLogo_ = FadeLogo(1.0f, kLogoFadeTime, ignoreTimescale).SetDelay(time * kLogoStart);
}

void UITransition::BrandLogoOut(float time, float delay, bool ignoreTimescale,
                                std::function<void()> onComplete) {
    eng::RectTransform* group = brandGroup.get();
    eng::RectTransform* background = brandBackground.get();
    if (!group || !background) {
        if (onComplete) onComplete();
        return;
    }
    KillBrand();
    // The closed pose is set before the delay starts, so the screen is covered while waiting even
    // if BrandLogoIn never ran, as after a scene reload.
    group->gameObject().SetActive(true);
    group->transform().SetLocalScale(eng::Vec3{1.0f});
    background->transform().SetLocalScale(eng::Vec3{1.0f});
    if (eng::UiImage* logo = brandIcon.get()) logo->color = eng::Color::White();
    SetLogoAlpha(1.0f);
    // The opening may run after a delay, so it looks its objects up again instead of keeping
    // pointers. It is mutable because it moves `onComplete` on into the tween, which makes it good
    // for one run only.
    auto open = [this, time, ignoreTimescale, onComplete = std::move(onComplete)]() mutable {
        eng::RectTransform* g = brandGroup.get();
        eng::RectTransform* bg = brandBackground.get();
        if (!g || !bg) return;
        brandLogo_ = FadeLogo(0.0f, time, ignoreTimescale);
        brandScale_ = eng::DoScale(bg->transform(), kOpenScale, time).SetEase(eng::Ease::InSine);
        brandScale_.SetIgnoreTimeScale(ignoreTimescale)
            .OnComplete([this, onComplete = std::move(onComplete)] {
                // The group is switched off first, so `onComplete` runs with the brand already
                // hidden.
                if (eng::RectTransform* gr = brandGroup.get()) gr->gameObject().SetActive(false);
                if (onComplete) onComplete();
            });
    };
    // The start delay runs on game time, as the scene that calls it expects.
    if (delay > 0.0f)
        brandDelay_ = ui_tweens::Delay(*this, delay, std::move(open), false);
    else
        open();
}

// With time 0.5 and delay 1, `onTransition` runs at 0.5 behind the closed shape, the opening
// starts at 1.5 and ends at 2.
void UITransition::BrandLogoInOut(float time, float logoBounceTime, float delay, bool ignoreTimescale,
                                  std::function<void()> onTransition) {
    BrandLogoIn(time, logoBounceTime, ignoreTimescale,
                [this, time, delay, ignoreTimescale, onTransition = std::move(onTransition)] {
                    if (onTransition) onTransition();
                    // The hold is on real time whatever `ignoreTimescale` says, so the screen
                    // opens again even if game time stands still then. BrandLogoOut gets a zero
                    // delay and so skips its own wait on game time.
                    brandDelay_ = ui_tweens::Delay(
                        *this, delay,
                        [this, time, ignoreTimescale] { BrandLogoOut(time, 0.0f, ignoreTimescale); }, true);
                });
}
