/*
 * Runs the fail screen's two exits, retry and skip, behind one shared flag. Show arms the screen:
 * it clears leaving_, restores the button group and pops the buttons in. The first choice taken
 * sets leaving_ and fades the group, so a second tap on either button does nothing. Retry asks for
 * the restart at once, while skip waits for the video's answer and either completes the stage and
 * restarts or reopens the choice.
 */
#include "ui/UIFailed.h"

#include <string>

#include "ads/AdvertisingAdapter.h"
#include "core/User.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "levels/IdleStage.h"
#include "levels/StageManager.h"
#include "ui/LevelNumber.h"
#include "ui/UiTweens.h"

namespace {
int StageID() {
    StageManager* s = StageManager::instance.get();
    // Without a stage manager the level counts as 1, which also keeps Failed from asking for the
    // interstitial.
    return s ? s->currentStageID : 1;
}
constexpr float kButtonsFade = 0.35f;
}  // namespace

void UIFailed::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = retryButton.get()) b->onClick.Subscribe(this, &UIFailed::Failed);
    if (eng::Button* b = skipButton.get()) b->onClick.Subscribe(this, &UIFailed::SkipLevel);
}

void UIFailed::Show() {
    if (isShown()) return;
    UIScreen::Show();
    leaving_ = false;
    if (eng::Text* header = headerText.get()) header->text = level_number::Title();
    if (eng::CanvasGroup* g = buttonsGroup.get()) {
        // Killed before alpha is set: a fade-out left from the last exit would go on pulling the
        // group back to 0.
        buttonsFade_.Kill();
        g->alpha = 1.0f;
        g->interactable = true;
    }
    const float delays[] = {0.2f, 0.4f};
    for (size_t i = 0; i < buttons.size() && i < 2; ++i) {
        eng::RectTransform* b = buttons[i].get();
        if (!b) continue;
        eng::Tween::Kill(&b->transform());
        b->transform().SetLocalScale(eng::Vec3{0.0f});
        ui_tweens::ScaleTo(b->transform(), 1.0f, 0.5f).SetEase(eng::Ease::OutBack).SetDelay(delays[i]);
    }
}

void UIFailed::FadeButtons(float to, bool interactable) {
    eng::CanvasGroup* g = buttonsGroup.get();
    if (!g) return;
    g->interactable = interactable;
    buttonsFade_.Kill();
    buttonsFade_ = ui_tweens::FadeGroup(*g, to, kButtonsFade);
}

void UIFailed::Failed() {
    if (leaving_) return;
    leaving_ = true;
    FadeButtons(0.0f, false);
    if (StageID() >= 2) Core::Advertisement::AdvertisingAdapter::ShowInterstitialAd(kFailedInterstitial);
    IdleStage::skipIdleStage = true;
    if (User::instance) User::instance->RequestRestart(0.0f, 0.4f, false);
}

void UIFailed::SkipLevel() {
    if (leaving_) return;
    leaving_ = true;
    FadeButtons(0.0f, false);
    eng::WeakRef<UIFailed> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            UIFailed* screen = self.get();
            if (!screen) return;
            if (!rewarded) {
                // Without the reward the player keeps both choices: the buttons come back.
                screen->leaving_ = false;
                // leaving_ is cleared along with this, otherwise the returning buttons would take
                // taps that both handlers ignore.
                screen->FadeButtons(1.0f, true);
                return;
            }
            if (StageManager* stages = StageManager::instance.get()) stages->CompleteStage();
            if (User::instance) User::instance->RequestRestart(0.0f, 0.4f, false);
        },
        kSkipPlacement);
}
