// The director's handlers and their delays on real time versus game time, in the shipped interface.
#include <gtest/gtest.h>

#include "engine/ui/UiImage.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIMoneys.h"
#include "ui/UIReviveScreen.h"
#include "ui/UIStart.h"
#include "ui/UITransition.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;
// Plays whole levels through the shipped interface and checks when each screen, camera and restart
// reacts, telling real time from game time by changing the time scale. A test brings the scene up
// with StartGame, raises events on the hub (RunGame, Win, Fail, Revive, Restart) or taps a button,
// then steps the engine and looks at the screens. Delays are bracketed: a check shortly before the
// due moment, then one shortly after, with margins counted in this frame length.
constexpr double kFrame = 1.0 / 60.0;

float EngineTimeScale() {
    return eng::Engine::Current().time().timeScale();
}

// Null when no camera carries the tag; if several do, the last one found wins.
eng::Camera* MainCamera() {
    eng::Camera* found = nullptr;
    for (eng::Camera* c : eng::Engine::Current().world().FindObjectsOfType<eng::Camera>(true))
        if (c->gameObject().CompareTag("MainCamera")) found = c;
    return found;
}

// The fixture adds nothing; it gives the unparameterised cases a suite name of their own. Each
// test gets a fresh fixture, so the engine and the static state start over.
class DirectorFlow : public DirectorTest {};

TEST_F(DirectorFlow, InitShowsTheStartScreenAndTheFirstTouchSwapsItForTheHud) {
    StartGame(1);
    EXPECT_TRUE(Shown<UIStart>());
    EXPECT_FALSE(Shown<UIGame>());
    User::instance->RunGame();
    EXPECT_FALSE(Shown<UIStart>()) << "the start screen fades out on the run event";
    EXPECT_TRUE(Shown<UIGame>());
    RealSeconds(0.5);
    // The screen stops counting as shown at once, but its object stays active until the fade ends,
    // so this needs the wait above.
    EXPECT_FALSE(Module<UIStart>()->gameObject().activeSelf());
}

TEST_F(DirectorFlow, LevelOneWinShowsTheFinishScreenAtOnceWithoutAnInterstitial) {
    StartGame(1);
    User::instance->RunGame();
    Frames(1);
    // Taken before the win, while the camera is still on, and kept so the same object is checked
    // afterwards.
    eng::Camera* camera = MainCamera();
    ASSERT_NE(camera, nullptr);
    User::instance->Win();
    EXPECT_TRUE(Shown<UIFinish>())
        << "no advertisement on the first level: the screen opens in the same call";
    EXPECT_TRUE(Shown<UIMoneys>()) << "with the wallet display";
    EXPECT_FALSE(Shown<UIGame>()) << "the head-up display leaves the win screen alone";
    EXPECT_TRUE(ads->interstitials.empty());
    EXPECT_EQ(StageManager::instance->temporalCurrentStageID, 2) << "the stage was completed";

    // The main camera goes off 0.5 s of real time after the win, also when the game runs slowly.
    TimeManager::SetTimescale(0.2f);
    // Brackets the switch-off between about 0.467 s and 0.517 s. At scale 0.2 a delay on game time
    // would take 2.5 s, and the second check would fail.
    RealSeconds(0.5 - 2 * kFrame);
    EXPECT_TRUE(camera->enabled());
    RealSeconds(3 * kFrame);
    EXPECT_FALSE(camera->enabled());
}

// One row of the table below; the name becomes the suffix of the test's name, so it must be unique
// and hold only letters and digits.
struct LaterWinCase {
    const char* name;
    bool interstitialAvailable;
    float timeScale;
};

class LaterLevelWin : public DirectorTest, public ::testing::WithParamInterface<LaterWinCase> {};

TEST_P(LaterLevelWin, FinishScreenOpensOneTenthOfGameTimeAfterTheInterstitialCloses) {
    const LaterWinCase c = GetParam();
    StartGame(2);
    ads->interstitialAvailable = c.interstitialAvailable;
    User::instance->RunGame();
    Frames(1);
    TimeManager::SetTimescale(c.timeScale);
    User::instance->Win();
    ASSERT_EQ(ads->interstitials, std::vector<std::string>{"ad_interstitial_level_finished"});
    EXPECT_FALSE(Shown<UIFinish>());
    if (c.interstitialAvailable) {
        // Even at scale 0.25 this is 0.75 s of game time, far beyond the 0.1 s delay, so a
        // countdown begun before the close would show here.
        RealSeconds(3.0);
        EXPECT_FALSE(Shown<UIFinish>()) << "the screen waits for the advertisement to close";
        ASSERT_TRUE(ads->CloseInterstitial());
    }
    // 0.1 s of game time is 0.1 / scale of real time.
    const double wait = 0.1 / c.timeScale;
    // At scale 0.25 the wait is 0.4 s, so the screen must be absent at about 0.367 s and present
    // at about 0.417 s. At scale 1 the wait is 0.1 s.
    RealSeconds(wait - 2 * kFrame);
    EXPECT_FALSE(Shown<UIFinish>()) << "the delay after the advertisement runs on game time";
    RealSeconds(3 * kFrame);
    EXPECT_TRUE(Shown<UIFinish>());
}

INSTANTIATE_TEST_SUITE_P(Cases, LaterLevelWin,
                         ::testing::Values(LaterWinCase{"AdShownNormalSpeed", true, 1.0f},
                                           LaterWinCase{"AdShownSlowMotion", true, 0.25f},
                                           LaterWinCase{"NoAdNormalSpeed", false, 1.0f},
                                           LaterWinCase{"NoAdSlowMotion", false, 0.25f}),
                         [](const auto& param) { return std::string(param.param.name); });

class FailureScreenDelay : public DirectorTest, public ::testing::WithParamInterface<float> {};

TEST_P(FailureScreenDelay, OpensExactlyOneSecondOfRealTimeAfterTheFailure) {
    StartGame(1);
    User::instance->RunGame();
    Frames(1);
    TimeManager::SetTimescale(GetParam());
    const double failedAt = RealNow();
    User::instance->Fail();
    // Checks every frame, so an early opening is caught wherever it happens. The half frame keeps
    // rounding in the clock from adding or dropping a pass around the one-second mark. At scale
    // 0.05 a delay on game time would need 20 s.
    while (RealNow() - failedAt < 1.0 - 0.5 * kFrame) {
        ASSERT_FALSE(Shown<UIFailed>()) << "shown early, " << RealNow() - failedAt << " s after the failure";
        engine->Tick();
    }
    Frames(1);
    EXPECT_TRUE(Shown<UIFailed>()) << "shown " << RealNow() - failedAt << " s after the failure";
    EXPECT_FALSE(Shown<UIReviveScreen>()) << "the game does not open the revive offer";
}

INSTANTIATE_TEST_SUITE_P(TimeScales, FailureScreenDelay, ::testing::Values(1.0f, 0.2f, 0.05f));

TEST_F(DirectorFlow, RestartFromThePauseMenuAtTimeScaleZeroCompletesAndResetsTheTimeScale) {
    StartGame(2);
    User::instance->RunGame();
    RealSeconds(0.5);
    UIGame* hud = Module<UIGame>();
    ASSERT_TRUE(Tap(hud->pauseButton.get()));
    ASSERT_TRUE(Shown<UIHome>());
    EXPECT_TRUE(User::instance->gameIsPaused());
    EXPECT_EQ(EngineTimeScale(), 0.0f);

    RealSeconds(1.0);  // the menu's buttons have grown in on real time
    UIHome* home = Module<UIHome>();
    // Empties when the old scene's hub is destroyed, which marks the reload; a plain pointer would
    // be left dangling.
    eng::WeakRef<User> pausedHub(User::instance);
    ASSERT_TRUE(Tap(home->homeButton.get()));
    // The test never closes this interstitial, so the restart has to go ahead while it is still
    // open.
    EXPECT_EQ(ads->interstitials, std::vector<std::string>{"ad_interstitial_level_restarted"});

    UITransition* transition = Module<UITransition>();
    ASSERT_NE(transition, nullptr);
    bool logoShown = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The hub is tested first so that the transition, which belongs to the old scene, is
            // not touched once that scene is gone. It also keeps the new scene's opening logo from
            // counting.
            if (pausedHub && transition->brandGroup &&
                transition->brandGroup->gameObject().activeInHierarchy())
                logoShown = true;
            return !pausedHub;
        },
        3.0))
        << "the logo transition and the restart ran on real time while the game stood still";
    EXPECT_TRUE(logoShown);
    Frames(2);
    ASSERT_NE(User::instance, nullptr);
    // StartGame built the scene once and the restart once more; the counter lives in the fixture,
    // so it survives the reload.
    EXPECT_EQ(scenesBuilt, 2);
    EXPECT_EQ(EngineTimeScale(), 1.0f);
    EXPECT_FALSE(User::instance->gameIsPaused());
    EXPECT_EQ(StageManager::instance->currentStageID, 2) << "home replays the same level";
}

TEST_F(DirectorFlow, RestartGameWaitsItsStartDelayThenTheLogoThenItsDelayAllOnRealTime) {
    StartGame(1);
    User::instance->RunGame();
    Frames(1);
    TimeManager::SetTimescale(0.1f);
    eng::WeakRef<User> hub(User::instance);
    const double calledAt = RealNow();
    GameManager::instance->RestartGame(0.5f, 0.4f, false);
    // start delay 0.5 s (real) + logo in 0.25 s (game time here: 2.5 s real) + 0.4 s (real)
    ASSERT_TRUE(RunUntil([&] { return !hub; }, 10.0));
    const double took = RealNow() - calledAt;
    // The expected total is 3.4 s, accepted from 3.3 to 3.6 s. A logo on real time would end near
    // 1.15 s, and a start delay on game time would alone take 5 s, so either mix-up falls outside.
    EXPECT_GT(took, 0.5 + 2.5 + 0.4 - 0.1);
    EXPECT_LT(took, 0.5 + 2.5 + 0.4 + 0.2);
}

TEST_F(DirectorFlow, FirstSceneOpensWithTheBlackFadeAndAReloadedOneWithTheLogo) {
    StartGame(1);
    UITransition* transition = Module<UITransition>();
    ASSERT_NE(transition, nullptr);
    ASSERT_TRUE(transition->cameraBlackFade);
    EXPECT_GT(transition->cameraBlackFade->color.a, 0.9f) << "the first scene starts black";
    RealSeconds(0.5 + 0.2 + 0.1);
    EXPECT_EQ(transition->cameraBlackFade->color.a, 0.0f);
    EXPECT_FALSE(transition->brandGroup->gameObject().activeInHierarchy());

    User::instance->Restart();
    Frames(2);
    // Fetched again because the reload built a new interface; the earlier pointer belongs to the
    // destroyed one.
    transition = Module<UITransition>();
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->brandGroup->gameObject().activeInHierarchy())
        << "a reloaded scene opens with the logo";
    EXPECT_LT(transition->cameraBlackFade->color.a, 0.01f);
    RealSeconds(0.1 + 0.15 + 0.1);
    EXPECT_FALSE(transition->brandGroup->gameObject().activeInHierarchy());
}

TEST_F(DirectorFlow, ARevivedLevelRunsOnInsteadOfFreezing) {
    StartGame(1);
    User::instance->RunGame();
    Frames(1);
    User::instance->Fail();
    User::instance->Revive();
    // Longer than the one-second delay of the failure screen, so a screen left pending would have
    // opened by now.
    RealSeconds(1.5);
    EXPECT_TRUE(User::instance->gameIsRunning());
    EXPECT_FALSE(User::instance->gameIsPaused());
    EXPECT_EQ(EngineTimeScale(), 1.0f);
    EXPECT_FALSE(Shown<UIFailed>()) << "the failure screen that was pending is cancelled by the revive";
}

}  // namespace

namespace {

TEST_F(DirectorFlow, TheStartScreenFadingOutDoesNotSwallowTheFirstTouchesOfTheLevel) {
    StartGame(1);
    RealSeconds(1.0);
    auto* ui = engine->GetModule<eng::UiSystem>();
    const eng::Vec2 middle{kScreenW * 0.5f, kScreenH * 0.5f};
    ASSERT_TRUE(ui->IsPointerOverUI(middle)) << "the whole start screen is the play control";
    User::instance->RunGame();
    Frames(1);
    // Confirms the next check is made during the fade; with the object already inactive it would
    // pass without proving anything.
    EXPECT_TRUE(Module<UIStart>()->gameObject().activeSelf()) << "still fading out";
    EXPECT_FALSE(ui->IsPointerOverUI(middle)) << "a touch in the middle reaches the game";
    RealSeconds(0.5);
    Module<UIStart>()->Show();
    // No frame runs after Show, so the screen must take touches again within that call.
    EXPECT_TRUE(ui->IsPointerOverUI(middle)) << "shown again, it catches touches as designed";
}

}  // namespace
