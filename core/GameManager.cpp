/*
 * Turns the events of the User hub into screens, haptics, music, delayed calls and camera changes.
 * Awake subscribes the handlers, and from then on the hub drives the flow: initialization fills
 * the menus and builds the stage, a run swaps the start screen for the game screen, and a win or a
 * loss leads to result screens, at once, after an ad or after a delay. A restart goes the other
 * way, from RestartGame back into the hub. UI modules and managers are looked up at the moment of
 * use, and a missing one is skipped.
 */
#include "core/GameManager.h"

#include <string>

#include "ads/AdvertisingAdapter.h"
#include "core/AudioHandler.h"
#include "core/ICurrency.h"
#include "core/Settings.h"
#include "core/User.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "levels/StageManager.h"
#include "shooting/CameraManager.h"
#include "shooting/TimeManager.h"
#include "shooting/TransformFollower.h"
#include "ui/UIDebug.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UIRateUs.h"
#include "ui/UISettings.h"
#include "ui/UIShop.h"
#include "ui/UIStagesProgress.h"
#include "ui/UIStart.h"
#include "ui/UITransition.h"
#include "ui/UiTweens.h"

namespace {
// Without a StageManager the level counts as 1, so callers always get a usable number.
int CurrentStageID() {
    StageManager* stages = StageManager::instance.get();
    return stages ? stages->currentStageID : 1;
}

void Haptic(eng::HapticKind kind) {
    if (eng::Haptics* h = eng::Haptics::Current()) h->Pulse(kind);
}
}  // namespace

void GameManager::Awake() {
    Singleton::Awake();
    User* hub = User::instance;
    // The hub must be registered before this Awake runs; without it no handler is subscribed here.
    if (!hub) return;
    // Both ends live one scene; the hub's events drop handlers of destroyed subscribers themselves.
    hub->onGameInit.Subscribe(this, &GameManager::OnGameInitialize);
    hub->onGameRunned.Subscribe(this, &GameManager::OnGameRun);
    hub->onGameFinished.Subscribe(this, &GameManager::OnGameWin);
    hub->onGameFailed.Subscribe(this, &GameManager::OnGameLose);
    hub->onRestart.Subscribe(this, &GameManager::OnGameRestart);
    hub->onRevive.Subscribe(this, &GameManager::OnPlayerRevive);
    hub->onGamePreInit.Subscribe(this, &GameManager::ShowTranstition);
    hub->onRestartRequested.Subscribe(this, &GameManager::RestartGame);
}

void GameManager::OnGameInitialize() {
    // Read once before the stage is built, so the progress label and the shop preload below work
    // with the same number.
    const int stageID = CurrentStageID();
    if (auto* settings = UIManager::GetModule<UISettings>()) settings->InitializeSettings();
    if (auto* rateUs = UIManager::GetModule<UIRateUs>()) rateUs->InitializeRateUs();
    if (auto* home = UIManager::GetModule<UIHome>()) home->InitializeHomeScreen();
    if (auto* moneys = UIManager::GetModule<UIMoneys>())
        moneys->UpdateMoneyText(false, MoneyType::MainCurrency, 1, -1);
    if (auto* path = UIManager::GetModule<UIStagesProgress>())
        path->InitializeUI(stageID - 1, "LEVEL " + std::to_string(stageID));
    if (auto* start = UIManager::GetModule<UIStart>()) start->Show();
    auto settings = Settings::GetSettings();
    if (settings && settings->isDebug)
        if (auto* debug = UIManager::GetModule<UIDebug>()) debug->Show();
    if (User* hub = User::instance) {
        hub->onGamePaused.Subscribe(lifetime(), [] { TimeManager::SetTimescale(0.0f); });
        // Resume returns to TimeManager's previousTimeScale, read when the event fires, rather
        // than to a fixed 1.
        hub->onGameResume.Subscribe(lifetime(),
                                    [] { TimeManager::SetTimescale(TimeManager::previousTimeScale); });
    }
    if (StageManager* stages = StageManager::instance.get()) stages->InstantiateStageAuto();
    if (AudioHandler* audio = AudioHandler::instance) {
        audio->LoadMusic("idle");
        // The audio service outlives scene loads, so a volume changed during an earlier level
        // could otherwise carry over.
        if (eng::AudioSource* music = audio->musicSource.get()) music->volume = 1.0f;
    }
    if (auto* shop = UIManager::GetModule<UIShop>()) shop->PreloadAllCategories(stageID);
}

void GameManager::OnGameRun() {
    if (auto* start = UIManager::GetModule<UIStart>()) start->Hide();
    if (auto* game = UIManager::GetModule<UIGame>()) game->Show();
    Haptic(eng::HapticKind::Medium);
}

void GameManager::OnGameWin() {
    Haptic(eng::HapticKind::Medium);
    // The number of the level just won, read before CompleteStage advances it.
    const int wonStageID = CurrentStageID();
    if (StageManager* stages = StageManager::instance.get()) stages->CompleteStage();
    // Winning level 1 opens the result screens at once; from level 2 on they wait for the ad's
    // callback plus kFinishAfterAdDelay.
    if (wonStageID >= 2) {
        // The ad may call back after this component is gone; the weak reference then gives null
        // and no screen opens.
        eng::WeakRef<GameManager> self(this);
        Core::Advertisement::AdvertisingAdapter::ShowInterstitialAd(kWinInterstitial, [self] {
            if (GameManager* gm = self.get())
                ui_tweens::Delay(
                    *gm, kFinishAfterAdDelay, [gm] { gm->ShowFinishScreens(); }, false);
        });
    } else {
        ShowFinishScreens();
    }
    // This timer starts at the win itself, not when the ad ends. The camera is looked up when the
    // timer fires, first through CameraManager, then as the engine's main camera.
    ui_tweens::Delay(*this, kMainCameraOffDelay, [] {
        eng::Camera* main = nullptr;
        if (CameraManager::instance) main = CameraManager::instance->mainCamera.get();
        if (!main) main = eng::Camera::main();
        if (main) main->SetEnabled(false);
    });
}

namespace {
// The result screens stand alone: the head-up display (its level label, replay banner and pause button)
// leaves when one opens.
void HideHud() {
    if (auto* game = UIManager::GetModule<UIGame>()) game->Hide();
}
}  // namespace

void GameManager::ShowFinishScreens() {
    HideHud();
    if (auto* finish = UIManager::GetModule<UIFinish>()) finish->Show();
    // The wallet display is a screen of the registry like the others.
    if (auto* moneys = dynamic_cast<UIScreen*>(UIManager::GetModule<UIMoneys>())) moneys->Show();
}

void GameManager::OnGameLose() {
    Haptic(eng::HapticKind::Heavy);
    // Dropping a call still pending keeps a single failure timer, counted from the latest loss.
    failScreenCall_.Kill();
    failScreenCall_ = ui_tweens::Delay(*this, kFailScreenDelay, [this] { OpenFailureScreen(); });
}

void GameManager::OpenFailureScreen() {
    // A revive between the failure and now took the level back.
    if (User::instance && !User::instance->gameFailed()) return;
    HideHud();
    if (auto* failed = UIManager::GetModule<UIFailed>()) failed->Show();
}

void GameManager::OnPlayerRevive() {
    // Cancels the failure screen if its delay is still running; the gameFailed check in
    // OpenFailureScreen covers a call that fires anyway.
    failScreenCall_.Kill();
    if (auto* transition = UIManager::GetModule<UITransition>()) transition->FadeInAndOut(0.4f, 0.9f, false);
    // The design paused the game here, which froze it with no menu to leave the pause: the revived level
    // goes on instead (the revive screen is not opened by the game, see UIReviveScreen).
    ui_tweens::Delay(*this, kReviveDelay, [] {
        if (CameraManager::instance)
            if (TransformFollower* follower = CameraManager::instance->userCamera.get())
                follower->SetEnabled(true);
    });
}

void GameManager::ShowTranstition() {
    auto* transition = UIManager::GetModule<UITransition>();
    if (!transition) return;
    // The logo's exit is the counterpart of the BrandLogoIn that RestartGame plays before
    // restarting; when gameLoaded is false a plain fade is used.
    if (User::gameLoaded)
        transition->BrandLogoOut(0.15f, 0.1f, false, nullptr);
    else
        transition->FadeOut(0.2f, 0.5f, false, nullptr);
}

void GameManager::RestartGame(float startDelay, float delay, bool fadeIgnoreTimescale) {
    auto restart = [] {
        if (User* hub = User::instance) hub->Restart();
    };
    // The arguments are captured by value because these lambdas can run after RestartGame has
    // returned.
    auto logoIn = [this, delay, fadeIgnoreTimescale, restart] {
        auto whenIn = [this, delay, restart] { ui_tweens::Delay(*this, delay, restart); };
        if (auto* transition = UIManager::GetModule<UITransition>())
            transition->BrandLogoIn(0.25f, 0.3f, fadeIgnoreTimescale, whenIn);
        else
            whenIn();
    };
    if (startDelay > 0.0f)
        ui_tweens::Delay(*this, startDelay, logoIn);
    else
        logoIn();
}

void RegisterDirectorTypes(eng::TypeRegistry& r) {
    r.Component<GameManager>("GameManager");
}
