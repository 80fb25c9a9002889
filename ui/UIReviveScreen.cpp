/*
 * Offers one revive and turns the answer into either a resumed level or a game over. Show
 * activates the screen, and ShowReviveScreen then either rejects the offer or starts the entrance
 * animations and the give-up timer. A rewarded video, the no-thanks label and the timer all end in
 * CloseReviveScreen, whose flag tells the two outcomes apart. closeTween holds the timer and has
 * to be killed on every path that answers or suspends the offer.
 */
#include "ui/UIReviveScreen.h"

#include <string>

#include "ads/AdvertisingAdapter.h"
#include "core/User.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "levels/StageManager.h"
#include "shooting/TimeManager.h"
#include "ui/LevelNumber.h"
#include "ui/UIPerfectButton.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kPopTime = 0.3f;
// The drain starts after a 1 s delay, so the counter empties at 1 + 6 = 7 s, exactly when
// kGiveUpAfter closes the screen. Change these values together.
constexpr float kCounterDrain = 6.0f;
constexpr float kNoThanksAfter = 3.0f;
constexpr float kGiveUpAfter = 7.0f;
}  // namespace

void UIReviveScreen::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = ReviveButtonControl()) b->onClick.Subscribe(this, &UIReviveScreen::Revive_Watch);
    if (eng::Button* b = NoThanksButton())
        b->onClick.Subscribe(lifetime(), [this] { CloseReviveScreen(true); });
}

// The button component sits on the label's own object, so a missing label means no button either;
// callers test for null.
eng::Button* UIReviveScreen::NoThanksButton() const {
    eng::Text* label = noThanks.get();
    return label ? label->GetComponent<eng::Button>() : nullptr;
}

eng::Button* UIReviveScreen::ReviveButtonControl() const {
    UIPerfectButton* b = reviveButton.get();
    return b ? b->GetComponent<eng::Button>() : nullptr;
}

bool UIReviveScreen::isReviveReady() const {
    return !reviveSucceded && User::instance && User::instance->InternetConnection();
}

void UIReviveScreen::Show() {
    if (isShown()) return;
    // The base call comes first because ShowReviveScreen may switch the object off again, and that
    // has to be the last word.
    UIScreen::Show();
    ShowReviveScreen();
}

void UIReviveScreen::ShowReviveScreen() {
    if (!isReviveReady()) {
        if (onReviveFailed) onReviveFailed();
        // Nothing is shown: the screen goes at once.
        fadeTween_.Kill();
        gameObject().SetActive(false);
        return;
    }
    eng::UiImage* center = counterProgressCenter.get();
    // The designed scale is read once, before the lines below overwrite it. Reading it at a later
    // showing could pick up 0 or a half-finished pop.
    if (center && !centerScaleTaken_) {
        centerScale_ = center->transform().localScale();
        centerScaleTaken_ = true;
    }
    UIPerfectButton* revive = reviveButton.get();
    if (center) center->transform().SetLocalScale(eng::Vec3{1.0f});
    if (revive) revive->transform().SetLocalScale(eng::Vec3{1.0f});
    if (eng::Text* h = header.get()) h->text = level_number::Title() + " FAILED";
    if (center) {
        center->transform().SetLocalScale(eng::Vec3{0.0f});
        ui_tweens::ScaleTo(center->transform(), centerScale_, kPopTime)
            .SetEase(eng::Ease::OutBack)
            .SetDelay(0.4f);
    }
    if (eng::Button* b = ReviveButtonControl()) b->interactable = true;
    if (revive) {
        const eng::Vec3 rest{1.0f};
        revive->transform().SetLocalScale(eng::Vec3{0.0f});
        // The pop ends at 0.8 + 0.3 = 1.1 s, and the button's own animation waits for that.
        ui_tweens::ScaleTo(revive->transform(), rest, kPopTime)
            .SetEase(eng::Ease::OutBack)
            .SetDelay(0.8f)
            .OnComplete([this] {
                if (UIPerfectButton* r = reviveButton.get()) r->PlayAnimation(true);
            });
    }
    for (eng::UiImage* counter : {counterProgressLine.get(), counterProgressCenter.get()}) {
        if (!counter) continue;
        counter->fillAmount = 1.0f;
        // The getter and setter hold a raw pointer, so the link to the counter's object is needed
        // to end the tween with it.
        eng::Tween::To([counter] { return counter->fillAmount; },
                       [counter](float v) { counter->fillAmount = v; }, 0.0f, kCounterDrain)
            .SetEase(eng::Ease::Linear)
            .SetDelay(1.0f)
            .SetTarget(counter)
            .SetLink(counter->gameObject())
            .SetIgnoreTimeScale();
    }
    eng::Text* label = noThanks.get();
    if (eng::Button* b = NoThanksButton()) b->interactable = false;
    if (label) label->color.a = 0.0f;
    // The label takes taps from 3 s on, while its fade reaches full opacity at 3.5 s.
    ui_tweens::Delay(*this, kNoThanksAfter, [this] {
        if (eng::Button* b = NoThanksButton()) b->interactable = true;
        if (eng::Text* l = noThanks.get()) ui_tweens::FadeGraphic(*l, 1.0f, 0.5f);
    });
    // A timer left from an earlier showing would close this one too soon.
    closeTween.Kill();
    closeTween = ui_tweens::Delay(*this, kGiveUpAfter, [this] { CloseReviveScreen(true); });
}

void UIReviveScreen::Revive_Watch() {
    if (eng::CanvasGroup* g = group()) g->interactable = false;
    // The give-up timer must not end the level while the video is playing.
    closeTween.Kill();
    // The ad's answer may arrive after the screen is destroyed, so the callback holds a weak
    // reference and checks it first.
    eng::WeakRef<UIReviveScreen> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            UIReviveScreen* screen = self.get();
            if (!screen) return;
            if (!rewarded) {
                if (eng::CanvasGroup* g = screen->group()) g->interactable = true;
                return;
            }
            // From here isReviveReady refuses another offer until the flag is cleared.
            screen->reviveSucceded = true;
            ++screen->revivesCount;
            if (User::instance) User::instance->Revive();
            screen->CloseReviveScreen(false);
        },
        kRevivePlacement);
}

void UIReviveScreen::CloseReviveScreen(bool gameOver) {
    if (eng::Button* b = NoThanksButton()) b->interactable = false;
    closeTween.Kill();
    if (UIPerfectButton* r = reviveButton.get()) r->StopAnimation(true);
    if (gameOver) {
        TimeManager::PlaySlowmotion(1.0f, 0.0f, eng::Ease::Linear);
        if (eng::UiImage* b = blackout.get()) b->gameObject().SetActive(false);
        // The failure handler runs before Hide, so it still finds this screen shown.
        if (onReviveFailed) onReviveFailed();
    }
    Hide();
}
