// The offline-earnings popup: the coins an absence is worth, the exit time written by the save pass on pause
// and quit, one payment per absence, and the video's factor shown and paid only after a rewarded video.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Upgrade.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/store/Prefs.h"
#include "engine/store/Store.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIOfflineEarnings.h"

namespace {

using meta_test::MetaTest;

// Follows the offline-earnings popup from the coin formula to the store file. A table of absences
// checks the formula first. The fixture then plants an exit time, opens the popup with Initialize
// and collects with Give, and a further test reads the exit time back from disk. The popup keeps
// state for the whole process, so ResetProcessState stands in for a restart. The last test covers
// the level range of Upgrade and needs no world.
struct AbsenceCase {
    double seconds;
    float rate;
    int coins;
};

class OfflineCoins : public testing::TestWithParam<AbsenceCase> {};

TEST_P(OfflineCoins, AreTheMinutesAwayTimesTheRateCappedAtThreeHours) {
    const AbsenceCase c = GetParam();
    // The rate is coins per minute: 1800 s are 30 minutes, times 2 makes 60. Five hours count as
    // 180 minutes and give 360, and 90 s at rate 1 are worth 1.5, which comes out as 2.
    EXPECT_EQ(UIOfflineEarnings::CoinsFor(c.seconds, c.rate), c.coins);
}

INSTANTIATE_TEST_SUITE_P(Absences, OfflineCoins,
                         testing::Values(AbsenceCase{5.0 * 3600.0, 2.0f, 360},  // capped at 3 h
                                         AbsenceCase{1800.0, 2.0f, 60}, AbsenceCase{90.0, 1.0f, 2},
                                         AbsenceCase{-500.0, 2.0f, 0},  // a clock set back pays nothing
                                         AbsenceCase{3600.0, 0.0f, 0}));

class OfflineEarningsTest : public MetaTest {
protected:
    UIOfflineEarnings* popup = nullptr;

    void SetUp() override {
        MetaTest::SetUp();
        // The state is static, so a payment in an earlier test would otherwise keep this popup
        // shut.
        UIOfflineEarnings::ResetProcessState();
        popup = Place<UIOfflineEarnings>("shop/screens/offline_earnings");
        ASSERT_NE(popup, nullptr);
        popup->currencyInterface = &wallet;
    }
    void TearDown() override {
        UIOfflineEarnings::ResetProcessState();
        MetaTest::TearDown();
    }

    // Plants the exit time in the popup's own key as whole seconds. It has to run before
    // Initialize, which reads the key.
    static void AwayFor(double seconds) {
        eng::Prefs::SetString("previous_time",
                              std::to_string(static_cast<long long>(UIOfflineEarnings::Now() - seconds)));
    }
};

TEST_F(OfflineEarningsTest, FiveHoursAwayAtLevelTwoShowThreeHoursOfCoinsOnceAndTheKeyIsOverwritten) {
    eng::Prefs::SetInt("offline_earnings grade", 2);
    AwayFor(5.0 * 3600.0);
    popup->Initialize();
    ASSERT_TRUE(popup->isShown());
    // Grade 2 pays 2 coins a minute here: 180 minutes make 360, and three times that is the 1080
    // on the video button.
    EXPECT_EQ(popup->offlineEaringsCoins, 360);
    EXPECT_EQ(popup->earningsText->text, "360");
    EXPECT_EQ(popup->earningsForVideoText->text, "1080") << "the video shows three times the coins";
    // Had the key kept its old value, this would read about 18000 s.
    const float left = Utilities::SecondsPassedFromTimestamp(eng::Prefs::GetString("previous_time"));
    EXPECT_LT(std::fabs(left), 5.0f) << "the stored time is the present once the absence is paid";

    // The next game scene of the same process pays nothing, and neither does the next start.
    popup->Give(false);
    Frames(200);
    EXPECT_EQ(wallet.balance, 360);
    popup->Initialize();
    EXPECT_FALSE(popup->isShown());
    // With the process state reset, only the overwritten exit time is left to keep the popup shut.
    UIOfflineEarnings::ResetProcessState();
    popup->Initialize();
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(wallet.balance, 360);
}

TEST_F(OfflineEarningsTest, VideoPaysTheShownFactorOnlyWhenRewarded) {
    eng::Prefs::SetInt("offline_earnings grade", 1);
    AwayFor(3600.0);
    popup->Initialize();
    ASSERT_TRUE(popup->isShown());
    ASSERT_EQ(popup->offlineEaringsCoins, 60);

    ads->reward = false;
    popup->Give(true);
    // The answer arrives within Give, so the balance can be read without running a frame.
    EXPECT_EQ(wallet.balance, 0) << "no coins without a rewarded video";
    EXPECT_TRUE(popup->videoButton->interactable) << "a failed video gives the buttons back";
    ASSERT_EQ(ads->placements.size(), 1u);
    EXPECT_EQ(ads->placements[0], "ad_rewarded_offline_earnings");

    ads->reward = true;
    // The failed video has used nothing up: the same popup accepts a second try and pays 60 x 3 =
    // 180.
    popup->Give(true);
    EXPECT_EQ(std::to_string(wallet.balance), popup->earningsForVideoText->text);
    EXPECT_EQ(wallet.balance, 180);
    // The absence is already paid, so this call has to be ignored even if the popup is still
    // closing.
    popup->Give(false);
    EXPECT_EQ(wallet.balance, 180) << "paid once";
    Frames(200);
    EXPECT_FALSE(popup->isShown());
}

TEST_F(OfflineEarningsTest, ShortAbsenceOrNoStoredTimeOpensNothing) {
    eng::Prefs::SetInt("offline_earnings grade", 2);
    popup->Initialize();
    EXPECT_FALSE(popup->isShown()) << "no exit time stored yet";
    // Reset before each further try, so that a closed popup is due to the stored time and not to
    // the Initialize before it.
    UIOfflineEarnings::ResetProcessState();
    // 300 s are 5 minutes, times 2 gives exactly 10, the largest amount that still opens nothing.
    AwayFor(300.0);  // 10 coins: not more than 10
    popup->Initialize();
    EXPECT_FALSE(popup->isShown());
    UIOfflineEarnings::ResetProcessState();
    // Text that is not a number has to count as no stored time.
    eng::Prefs::SetString("previous_time", "yesterday");
    popup->Initialize();
    EXPECT_FALSE(popup->isShown());
}

TEST_F(OfflineEarningsTest, SavePassOnPauseAndQuitWritesTheExitTime) {
    User* hub = nullptr;
    {
        eng::World::CreationBatch batch(world());
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        Place<UIOfflineEarnings>("shop/screens/offline_earnings");
    }
    Frames(2);
    ASSERT_TRUE(hub->dataLoaded());
    // Removed first, so a value found afterwards can only come from the pause.
    eng::Prefs::DeleteKey("previous_time");
    engine.SetApplicationPaused(true);
    // A second Store opened on the same file sees what has been committed, not what Prefs may
    // still hold in memory.
    const std::string paused = eng::Store(dir / "store.db").GetString("previous_time");
    ASSERT_FALSE(paused.empty()) << "written and committed by the pause's save";
    EXPECT_LT(std::fabs(Utilities::SecondsPassedFromTimestamp(paused)), 5.0f);
    engine.SetApplicationPaused(false);
    eng::Prefs::DeleteKey("previous_time");
    hub->OnApplicationQuit();
    EXPECT_FALSE(eng::Store(dir / "store.db").GetString("previous_time").empty());
}

// A saved level outside the upgrade's range is kept inside it, with one warning.
TEST(UpgradeLevels, SavedLevelOutsideTheRangeIsClamped) {
    Upgrade table;
    table.name = "level_bonus";
    table.autoPrice = false;
    table.grades = {{10.0f, 200.0f}, {20.0f, 400.0f}};
    // Two grades allow the levels 0 to 2, so 7 becomes 2 and -3 becomes 0.
    EXPECT_EQ(table.ClampLevel(7, false), 2);
    EXPECT_EQ(table.ClampLevel(-3, false), 0);
    table.currentLevel = table.ClampLevel(7, false);
    EXPECT_TRUE(table.AtMax());
    // At level 2 there is no third grade to take a price from, so the answer is 0, while the value
    // is still that of the second grade.
    EXPECT_EQ(table.NextPrice(), 0) << "no grade read past the table";
    EXPECT_EQ(table.Value(), 20.0f);

    Upgrade automatic;
    automatic.autoPrice = true;
    automatic.gradePrice = 100.0f;
    automatic.maxLevel = 5;
    automatic.currentLevel = 2;
    // Without a table the price grows with the level: 100 x (2 + 1) = 300. The top is then
    // maxLevel, not the number of grades.
    EXPECT_EQ(automatic.NextPrice(), 300);
    automatic.currentLevel = 5;
    EXPECT_TRUE(automatic.AtMax());
}

}  // namespace
