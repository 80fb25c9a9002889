/*
 * Ties the menu's visibility to the pause state of the game. Awake wires the buttons and the
 * switch for automatic opening, while InitializeHomeScreen sets the title and listens for the
 * application going to the background. Show and Hide pause and resume through User, each guarded
 * by isShown so that the calls stay paired.
 */
#include "ui/UIHome.h"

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
#include "levels/Kiosk.h"
#include "levels/ShopStage.h"
#include "levels/StageManager.h"
#include "ui/LevelNumber.h"
#include "ui/UiTweens.h"

bool UIHome::showOnApplicationResume = true;

namespace {
// Without a stage manager the answer is 1, which keeps the interstitial in ClickHome from showing.
int StageID() {
    StageManager* s = StageManager::instance.get();
    return s ? s->currentStageID : 1;
}
}  // namespace

void UIHome::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = resumeButton.get()) b->onClick.Subscribe(this, &UIHome::ClickResume);
    if (eng::Button* b = homeButton.get()) b->onClick.Subscribe(this, &UIHome::ClickHome);
    // Leaving the application during the flight to the shop stage must not open the menu; once the kiosk
    // closes it may again.
    ShopStage::onPlayerTransit.Subscribe(lifetime(), [] { showOnApplicationResume = false; });
    Kiosk::onKioskExit.Subscribe(lifetime(), [] { showOnApplicationResume = true; });
}

// May be called repeatedly: the title is refreshed each time, but the subscription is made once.
// If User doesn't exist yet, subscribed_ stays false and a later call can still subscribe.
void UIHome::InitializeHomeScreen() {
    if (eng::Text* title = textMeshPro.get()) title->text = level_number::Title();
    if (subscribed_ || !User::instance) return;
    subscribed_ = true;
    User::instance->onApplicationPaused.Subscribe(this, &UIHome::OnApplicationPaused);
}

// Acts on the way out (paused is true), so the menu is already open when the player returns.
void UIHome::OnApplicationPaused(bool paused) {
    if (!paused || Core::Advertisement::AdvertisingAdapter::isADPlaying() || !showOnApplicationResume) return;
    if (!User::instance || !User::instance->gameIsRunning()) return;
    Show();
}

void UIHome::Show() {
    if (isShown()) return;
    UIScreen::Show();
    if (User::instance) User::instance->PauseGame();
    // The game stands at time scale 0 now: everything here runs on real time.
    const float delays[] = {0.2f, 0.4f};
    for (size_t i = 0; i < buttons.size() && i < 2; ++i) {
        eng::RectTransform* b = buttons[i].get();
        if (!b) continue;
        // A tween left from an earlier opening would fight the new one over the scale.
        eng::Tween::Kill(&b->transform());
        b->transform().SetLocalScale(eng::Vec3{0.0f});
        // The first button grows from 0.2 s to 0.7 s, the second from 0.4 s to 0.9 s.
        ui_tweens::ScaleTo(b->transform(), 1.0f, 0.5f).SetEase(eng::Ease::OutBack).SetDelay(delays[i]);
    }
}

void UIHome::Hide() {
    if (!isShown()) return;
    UIScreen::Hide();
    if (User::instance) User::instance->ResumeGame();
}

void UIHome::ClickResume() {
    Hide();
}

void UIHome::ClickHome() {
    // Stops a second tap from requesting another restart. Hide isn't called, so the game isn't
    // resumed from here.
    if (eng::CanvasGroup* g = group()) g->interactable = false;
    // The first stage restarts without an advertisement; from stage 2 on one is requested.
    if (StageID() >= 2) Core::Advertisement::AdvertisingAdapter::ShowInterstitialAd(kRestartInterstitial);
    if (User::instance) User::instance->RequestRestart(0.0f, 0.4f, true);
}
