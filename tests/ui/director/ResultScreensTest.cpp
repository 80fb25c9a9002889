// The win and fail screens' buttons, pressed through the interface, and where each one leads: the bonus
// video's coins on the saved balance, retry and skip, the rate-us panel after done, the start screen's tap.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "engine/core/Log.h"
#include "engine/platform/Network.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "levels/Stage.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGift.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UIStagesProgress.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// With these two amounts a plain win ends at 100 + 60 = 160 and a watched bonus at 100 + 3 × 60 =
// 280, so the outcomes cannot be confused.
constexpr int kBalanceBefore = 100;
constexpr int kLevelEarnings = 60;

class ResultScreens : public DirectorTest {
protected:
    // Runs the level and wins it the way the stage does: the earnings were counted during the level and
    // credited to the balance when the last area finished.
    void WinWithEarnings(int stage) {
        StartGame(stage);
        UserData* wallet = UserData::instance;
        ASSERT_NE(wallet, nullptr);
        // Set before the level runs, so the final balance depends only on what this test earns.
        wallet->moneys = kBalanceBefore;
        User::instance->RunGame();
        Frames(1);
        // The flag selects the purse: true adds to the level's own tally, which the win screen
        // shows, and false to the lasting balance. Both calls are needed, or the screen and the
        // balance would disagree.
        wallet->AddMoneys(kLevelEarnings, true, MoneyType::MainCurrency, 0.0f);
        wallet->AddMoneys(kLevelEarnings, false, MoneyType::MainCurrency, 0.0f);
        User::instance->Win();
        ads->CloseInterstitial();
        RealSeconds(1.5);  // the money panel and the done group have grown in
        ASSERT_TRUE(Shown<UIFinish>());
    }
    // Runs frames until the scene has been reloaded; false after `seconds`.
    bool UntilReloaded(double seconds = 4.0) {
        // The weak reference empties when the old scene's hub is destroyed, which marks the
        // reload. It is taken on entry, so call this while the old scene still stands; later it
        // would watch the new hub and time out.
        eng::WeakRef<User> hub(User::instance);
        if (!RunUntil([&] { return !hub; }, seconds)) return false;
        // Gives the new scene two frames to come up before its hub is looked for.
        Frames(2);
        return User::instance != nullptr;
    }
    static eng::Button* BonusButton() {
        // Returns null if the screen has no bonus button or that object carries no plain button.
        UIPerfectButton* b = Module<UIFinish>()->bonusMultiplierButton.get();
        return b ? b->GetComponent<eng::Button>() : nullptr;
    }
};

TEST_F(ResultScreens, TheWinScreenCountsTheLevelEarnings) {
    WinWithEarnings(1);
    UIFinish* finish = Module<UIFinish>();
    ASSERT_TRUE(finish->moneysText);
    EXPECT_EQ(finish->moneysText->text, "+60");
    ASSERT_TRUE(finish->headerText);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // header begins with "LEVEL" whatever number follows.
    EXPECT_EQ(finish->headerText->text.rfind("LEVEL", 0), 0u) << finish->headerText->text;
}

// One way off the win screen: whether the bonus is pressed, whether its video pays out, and the
// balance expected after the reload.
struct LeaveCase {
    const char* name;
    bool pressBonus;
    bool rewarded;
    int savedBalance;
};

class LeavingTheWinScreen : public ResultScreens, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheWinScreen, TheSavedBalanceHoldsWhatThePlayerWasShown) {
    const LeaveCase c = GetParam();
    WinWithEarnings(1);
    UIFinish* finish = Module<UIFinish>();
    // Decides how the video will end, so it has to be set before the tap that starts it.
    ads->reward = c.rewarded;
    if (c.pressBonus) {
        ASSERT_TRUE(Tap(BonusButton()));
        EXPECT_EQ(ads->rewardedVideos, std::vector<std::string>{"bonus_level_multiplier"});
        RealSeconds(0.4);
        // After a paid video nothing more is tapped: the screen must leave by itself. After an
        // unpaid one the player still has to press done.
        if (c.rewarded) {
            EXPECT_EQ(finish->moneysText->text, "+180") << "three times the level's earnings";
        } else {
            EXPECT_EQ(finish->moneysText->text, "+60");
            ASSERT_TRUE(finish->doneButtonGroup);
            EXPECT_TRUE(finish->doneButtonGroup->interactable) << "a failed video leaves the screen usable";
            ASSERT_TRUE(Tap(finish->doneButton.get()));
        }
    } else {
        ASSERT_TRUE(Tap(finish->doneButton.get()));
    }
    ASSERT_TRUE(UntilReloaded());
    ASSERT_NE(UserData::instance, nullptr);
    // Read from the wallet of the reloaded scene, so the amount must have survived the reload: 160
    // without the bonus, 280 with it.
    EXPECT_EQ(UserData::instance->GetMoneys(false, MoneyType::MainCurrency), c.savedBalance);
    EXPECT_EQ(StageManager::instance->currentStageID, 2) << "the next level follows a win";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheWinScreen,
    ::testing::Values(LeaveCase{"Done", false, false, kBalanceBefore + kLevelEarnings},
                      LeaveCase{"BonusWatched", true, true, kBalanceBefore + 3 * kLevelEarnings},
                      LeaveCase{"BonusNotWatched", true, false, kBalanceBefore + kLevelEarnings}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ResultScreens, DoneOpensTheRateUsPanelOnceTwoLevelsPassedAndItsCloseRestarts) {
    // The count has to be in place before the win, which adds one to it: 1 becomes 2, the number
    // at which the panel may show.
    StageManager::sessionLevelsPassedCount = 1;  // this win makes two
    WinWithEarnings(2);
    ASSERT_TRUE(Tap(Module<UIFinish>()->doneButton.get()));
    RealSeconds(0.5);
    ASSERT_TRUE(Shown<UIRateUs>()) << "the panel opens instead of the restart";
    // Watches the current hub: if it is still alive after two more seconds, no restart has
    // happened behind the panel.
    eng::WeakRef<User> hub(User::instance);
    RealSeconds(2.0);
    EXPECT_TRUE(hub) << "the level waits for the panel";
    // Closed without choosing a star, so one attempt is counted. Closing after a star stores the
    // value that stops further asking.
    ASSERT_TRUE(Tap(Module<UIRateUs>()->closeButton.get()));
    ASSERT_TRUE(UntilReloaded());
    EXPECT_EQ(eng::Prefs::GetInt(UIRateUs::kAttemptsKey, -1), 1) << "the attempt was counted and saved";
    EXPECT_EQ(StageManager::instance->currentStageID, 3);
}

// Done on the fifth win opens the money gift; the win screen leaves for good, so the gift's fade-out at its
// close shows the level going, not the win screen again.
TEST_F(ResultScreens, TheWinScreenDoesNotComeBackWhenTheMoneyGiftCloses) {
    WinWithEarnings(UIGift::kEveryLevels);
    // Held weakly because closing the gift reloads the scene and destroys this screen while the
    // loop below is still looking at it.
    eng::WeakRef<UIFinish> finish(Module<UIFinish>());
    UIGift* gift = Module<UIGift>();
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(Tap(finish->doneButton.get()));
    RealSeconds(0.5);
    ASSERT_TRUE(gift->isShown()) << "the fifth win is followed by the money gift";
    EXPECT_FALSE(finish->gameObject().activeSelf()) << "the gift stands alone";
    // Together with the half second above this makes 3.5 s, just past the time at which the button
    // wakes.
    RealSeconds(3.0);  // "no thanks" is usable after 3 s
    ASSERT_TRUE(Tap(gift->noThanks.get()));
    eng::WeakRef<User> hub(User::instance);
    bool winScreenSeen = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Looks again at every check until the hub is gone and remembers a sighting, so even a
            // brief return of the win screen fails the test.
            if (finish && finish->gameObject().activeInHierarchy()) winScreenSeen = true;
            return !hub;
        },
        4.0))
        << "closing the gift restarts";
    EXPECT_FALSE(winScreenSeen);
}

TEST_F(ResultScreens, DoneRestartsAtOnceWhileTheRateUsPanelMayNotShow) {
    WinWithEarnings(2);  // only one level passed in this run
    ASSERT_TRUE(Tap(Module<UIFinish>()->doneButton.get()));
    RealSeconds(0.4);
    EXPECT_FALSE(Shown<UIRateUs>());
    ASSERT_TRUE(UntilReloaded());
}

// One way off the fail screen, with the stage, the adverts and the idle-stage flag expected after
// the reload.
struct FailCase {
    const char* name;
    int stage;
    bool skip;      // the skip button, else retry
    bool rewarded;  // the skip video
    int nextStage;
    std::vector<std::string> interstitials;
    bool skipsIdle;
};

class LeavingTheFailScreen : public ResultScreens, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LeavingTheFailScreen, RetryReplaysTheLevelAndARewardedSkipLoadsTheNext) {
    const FailCase c = GetParam();
    StartGame(c.stage);
    User::instance->RunGame();
    Frames(1);
    User::instance->Fail();
    // One second for the screen and one for its buttons; a tap sent earlier could miss a button
    // that is still growing in.
    RealSeconds(1.0 + 1.0);  // the screen and its buttons are in
    UIFailed* failed = Module<UIFailed>();
    ASSERT_TRUE(failed->isShown());
    ads->reward = c.rewarded;
    ASSERT_TRUE(Tap(c.skip ? failed->skipButton.get() : failed->retryButton.get()));
    ASSERT_TRUE(UntilReloaded());
    EXPECT_EQ(StageManager::instance->currentStageID, c.nextStage);
    // Compares the whole list, so an extra advert fails as well as an absent one. Retrying level 1
    // expects none, retrying level 2 expects one, and a skip paid for with a video expects none.
    EXPECT_EQ(ads->interstitials, c.interstitials);
    EXPECT_EQ(IdleStage::skipIdleStage, c.skipsIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheFailScreen,
    ::testing::Values(FailCase{"RetryFirstLevel", 1, false, false, 1, {}, true},
                      FailCase{"RetryLaterLevel", 2, false, false, 2, {"ad_interstitial_level_failed"}, true},
                      FailCase{"SkipWatched", 2, true, true, 3, {}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// An unpaid video must leave the player on the fail screen with working buttons. The second, paid
// attempt then proves they really respond and leads from level 2 to 3.
TEST_F(ResultScreens, AnUnrewardedSkipGivesTheButtonsBack) {
    StartGame(2);
    User::instance->RunGame();
    Frames(1);
    User::instance->Fail();
    RealSeconds(2.0);
    UIFailed* failed = Module<UIFailed>();
    ads->reward = false;
    ASSERT_TRUE(Tap(failed->skipButton.get()));
    EXPECT_EQ(ads->rewardedVideos, std::vector<std::string>{"ad_rewarded_skip_level"});
    RealSeconds(0.5);
    ASSERT_TRUE(failed->buttonsGroup);
    EXPECT_TRUE(failed->buttonsGroup->interactable);
    EXPECT_EQ(failed->buttonsGroup->alpha, 1.0f);
    eng::WeakRef<User> hub(User::instance);
    RealSeconds(2.0);
    EXPECT_TRUE(hub) << "nothing restarts without the reward";

    // The player can try the video again, or retry.
    ads->reward = true;
    ASSERT_TRUE(Tap(failed->skipButton.get()));
    ASSERT_TRUE(UntilReloaded());
    EXPECT_EQ(StageManager::instance->currentStageID, 3);
}

TEST_F(ResultScreens, TappingTheStartScreenReachesTheIdleStage) {
    StartGame(1);
    // The test adds the idle stage itself, so that the tap has something to reach.
    engine->world().CreateGameObject("Idle Stage")->AddComponent<IdleStage>();
    UIStart* start = Module<UIStart>();
    // Must exist before the tap, since the warning it has to catch is logged while the tap is
    // handled.
    eng::log::Capture capture;
    // The level here is a stand-in without a Stage: the idle stage says so, which shows the tap reached it.
    ASSERT_TRUE(Tap(start->playButton.get()));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "IdleStage: there is no level to start"));
    ASSERT_TRUE(start->playControl);
    EXPECT_TRUE(Tap(start->playControl.get())) << "the whole screen is the play control";
}

}  // namespace

namespace {

// Leaves a failed level with the offer not yet shown; each test calls Show itself, so its waits
// are counted from that call. The counter records how often the offer ends as a game over.
class ReviveOffer : public DirectorTest {
protected:
    UIReviveScreen* revive = nullptr;
    int gameOvers = 0;
    void SetUp() override {
        DirectorTest::SetUp();
        // The offer is refused without a network, so the answer is fixed here and does not depend
        // on the machine running the tests.
        eng::Network::SetOverride(true);
        StartGame(1);
        User::instance->RunGame();
        Frames(1);
        User::instance->Fail();
        revive = Module<UIReviveScreen>();
        ASSERT_NE(revive, nullptr);
        revive->onReviveFailed = [this] { ++gameOvers; };
    }
    void TearDown() override {
        // The override is not tied to this fixture, so it is withdrawn here; otherwise the next
        // test would inherit it.
        eng::Network::SetOverride(std::nullopt);
        DirectorTest::TearDown();
    }
    eng::Button* NoThanks() const {
        return revive->noThanks ? revive->noThanks->GetComponent<eng::Button>() : nullptr;
    }
};

// Seen from Show: at 2.5 s the button is still asleep, at 3.5 s it can be pressed, at 7.5 s the
// offer has ended as one game over, and at 8.0 s the screen is off.
TEST_F(ReviveOffer, NoThanksWakesAfterThreeSecondsAndTheOfferGivesUpAfterSeven) {
    revive->Show();
    RealSeconds(2.5);
    ASSERT_NE(NoThanks(), nullptr);
    EXPECT_FALSE(NoThanks()->interactable);
    RealSeconds(1.0);
    EXPECT_TRUE(NoThanks()->interactable);
    EXPECT_EQ(gameOvers, 0);
    RealSeconds(4.0);
    EXPECT_EQ(gameOvers, 1) << "closed as a game over after 7 s";
    RealSeconds(0.5);
    EXPECT_FALSE(revive->gameObject().activeSelf());
}

TEST_F(ReviveOffer, AWatchedVideoRevivesOnceAndTheNextOfferIsRefusedAtOnce) {
    revive->Show();
    RealSeconds(1.5);
    UIPerfectButton* button = revive->reviveButton.get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(ads->rewardedVideos, std::vector<std::string>{"revive_screen"});
    EXPECT_TRUE(User::instance->gameIsRunning()) << "revived";
    EXPECT_EQ(revive->revivesCount, 1);
    EXPECT_EQ(gameOvers, 0);
    RealSeconds(0.5);
    User::instance->Fail();
    revive->Show();
    // Checked straight after Show with no frame in between: the second offer must be refused
    // inside the call, and the screen must not appear even briefly.
    EXPECT_EQ(gameOvers, 1) << "one revive per level";
    EXPECT_FALSE(revive->gameObject().activeSelf());
}

TEST_F(ReviveOffer, WithoutANetworkTheOfferIsNotShown) {
    // Replaces the working network set up by the fixture. The refusal must again come from the
    // Show call itself.
    eng::Network::SetOverride(false);
    revive->Show();
    EXPECT_EQ(gameOvers, 1);
    EXPECT_FALSE(revive->gameObject().activeSelf());
}

}  // namespace

namespace {

class StartScreen : public director_test::DirectorTest {
protected:
    // The hub's settings become a copy of the shipped ones whose only kiosk level has `eventsNumber`.
    static void MarkKiosk(int eventsNumber) {
        auto shipped = Settings::GetSettings();
        ASSERT_NE(shipped, nullptr);
        // Changes a copy, because the shipped settings are a shared object and editing them would
        // reach its other users. Call this after StartGame, since the copy is handed to the live
        // hub.
        auto copy = std::make_shared<Settings>(*shipped);
        copy->kioskLevelsNumbers = {eventsNumber};
        User::instance->settings = eng::AssetRef<Settings>("settings/TestKiosks", copy);
    }
};

TEST_F(StartScreen, TheGunShopLevelAheadStandsOutOnTheStagePathAndIsLabelled) {
    StartGame(1);
    MarkKiosk(101);  // the second of the three stand-in levels
    Module<UIStart>()->MarkKioskLevels();
    RealSeconds(0.5);
    UIStagesProgress* path = Module<UIStagesProgress>();
    ASSERT_NE(path, nullptr);
    // Positions on the path count from 1 while the list counts from 0, hence the upper check
    // against the size and the point - 1 below.
    const int point = path->GetLevelInLeague(2);
    ASSERT_GE(point, 1);
    ASSERT_LE(size_t(point), path->levelsPointsFill.size());
    eng::UiImage* fill = path->levelsPointsFill[size_t(point - 1)].get();
    ASSERT_NE(fill, nullptr);
    auto* holder = fill->transform().parent()->gameObject().GetComponent<eng::RectTransform>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->sizeDelta, eng::Vec2{UIStart::kKioskPointSize});
    eng::Transform& row = *holder->transform().parent();
    // The label is expected directly behind its point among the row's children. If none had been
    // inserted, this place would be past the end or hold the next point, which the name check
    // below rules out.
    const size_t at = size_t(holder->transform().GetSiblingIndex()) + 1;
    ASSERT_LT(at, row.children().size());
    auto* label = row.children()[at]->gameObject().GetComponent<eng::RectTransform>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->gameObject().activeSelf());
    EXPECT_EQ(label->gameObject().name().rfind("Holder", 0), std::string::npos)
        << "a label, not the next point";
    EXPECT_NEAR(label->anchoredPosition.y, holder->anchoredPosition.y + 60.0f, 0.5f) << "above its point";
    auto* first =
        path->levelsPointsFill[0]->transform().parent()->gameObject().GetComponent<eng::RectTransform>();
    EXPECT_LT(first->sizeDelta.x, UIStart::kKioskPointSize) << "the other levels keep their size";
    ASSERT_TRUE(Module<UIStart>()->playButton);
    // Takes the size now and again half a second later; a prompt that stands still would give the
    // same value twice.
    const float rest = Module<UIStart>()->playButton->transform().localScale().x;
    RealSeconds(0.5);
    EXPECT_GT(Module<UIStart>()->playButton->transform().localScale().x, rest) << "the play prompt pulses";
}

}  // namespace

namespace {

// A stage type with the header it must produce, and whether the separate line below is shown.
struct HeaderCase {
    const char* name;
    Stage::StageType type;
    const char* header;
    bool completedLine;  // the "COMPLETED!" line under the header
};

class WinHeader : public director_test::DirectorTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(WinHeader, NamesTheLevelByItsTypeAndNeverSaysCompletedTwice) {
    const HeaderCase c = GetParam();
    StartGame(2);
    // The stage is created by the test and given its type before the win, so the win screen can
    // take its header from it.
    auto* stage = engine->world().CreateGameObject("Stage")->AddComponent<Stage>();
    stage->stageType = c.type;
    User::instance->RunGame();
    Frames(1);
    User::instance->Win();
    ads->CloseInterstitial();
    RealSeconds(1.0);
    UIFinish* finish = Module<UIFinish>();
    ASSERT_TRUE(Shown<UIFinish>());
    ASSERT_TRUE(finish->headerText && finish->subHeaderText);
    EXPECT_EQ(finish->headerText->text, c.header);
    // The tutorial's header already ends in "COMPLETED!", so the line below must be off there; for
    // "LEVEL 2" and "BONUS LEVEL" it must be on.
    EXPECT_EQ(finish->subHeaderText->gameObject().activeSelf(), c.completedLine);
}

INSTANTIATE_TEST_SUITE_P(Types, WinHeader,
                         ::testing::Values(HeaderCase{"Default", Stage::StageType::Default, "LEVEL 2", true},
                                           HeaderCase{"Bonus", Stage::StageType::Bonus, "BONUS LEVEL", true},
                                           HeaderCase{"Tutorial", Stage::StageType::Tutorial,
                                                      "TUTORIAL COMPLETED!", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
