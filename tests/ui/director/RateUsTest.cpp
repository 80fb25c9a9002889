// The rate-us panel's counters: when it may show, the day count at start, and the attempts saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/ui/UiImage.h"
#include "ui/UIFinish.h"
#include "ui/UIRateUs.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// Formats a moment in the past as text with three decimals, the form in which the panel's time
// stamp is put into the preferences. Two days, for example, subtract 172800 from the current time.
std::string StampSecondsAgo(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", Utilities::GetTimestamp() - seconds);
    return buf;
}

// The saved state before the start, the levels passed in this run, and the two expected results:
// whether the panel may show and what the day count has become.
struct AvailabilityCase {
    const char* name;
    int attempts;
    int days;
    const char* stamp;  // saved text; "" = none
    double stampAgo;    // with stamp "ago": seconds before now
    int levelsPassed;   // in this run of the application
    bool available;
    int daysAfterStart;
};

class RateUsAvailability : public DirectorTest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(RateUsAvailability, FollowsTheAttemptsTheDaysAndTheLevelsOfThisRun) {
    const AvailabilityCase c = GetParam();
    CreateEngine();
    // The saved values go in after the engine exists and before the game starts, because the start
    // is what reads and corrects them.
    eng::Prefs::SetInt(UIRateUs::kAttemptsKey, c.attempts);
    eng::Prefs::SetInt(UIRateUs::kDaysPassedKey, c.days);
    // The word "ago" is replaced by a stamp worked out now. Other text is saved as it stands, and
    // an empty one leaves the key unset.
    const std::string stamp = std::string(c.stamp) == "ago" ? StampSecondsAgo(c.stampAgo) : c.stamp;
    if (!stamp.empty()) eng::Prefs::SetString(UIRateUs::kTimeStampKey, stamp);
    {
        eng::log::Capture quiet;  // the damaged cases log what they repair
        StartGame(1);
    }
    StageManager::sessionLevelsPassedCount = c.levelsPassed;
    UIRateUs* rateUs = Module<UIRateUs>();
    ASSERT_NE(rateUs, nullptr);
    EXPECT_EQ(rateUs->IsAvailable(), c.available);
    EXPECT_EQ(rateUs->daysPassed, c.daysAfterStart);
    EXPECT_GE(Utilities::SecondsPassedFromTimestamp(rateUs->timestamp), 0.0f) << "a usable time stamp";
    // Show is called in the refused cases too: it must hold back by itself and not rely on the
    // caller asking IsAvailable first.
    rateUs->Show();
    EXPECT_EQ(rateUs->isShown(), c.available);
}

constexpr double kDay = 86400.0;

// After one attempt, two days are too few and three are enough. An absence adds one day however
// long it was: 2 becomes 3 after two days, 0 becomes 1 after thirty. Negative counters start again
// from 0, and an unreadable stamp leaves the count at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateUsAvailability,
    ::testing::Values(AvailabilityCase{"FirstTime", 0, 0, "", 0, 2, true, 0},
                      AvailabilityCase{"FirstTimeOneLevel", 0, 0, "", 0, 1, false, 0},
                      AvailabilityCase{"AskedOnceTwoDays", 1, 2, "ago", 3600, 2, false, 2},
                      AvailabilityCase{"AskedOnceThirdDayCounted", 1, 2, "ago", 2 * kDay, 2, true, 3},
                      AvailabilityCase{"LongAbsenceCountsOneDay", 1, 0, "ago", 30 * kDay, 2, false, 1},
                      AvailabilityCase{"NeverAgain", 3, 10, "ago", 5 * kDay, 5, false, 11},
                      AvailabilityCase{"UnreadableStamp", 1, 3, "yesterday", 0, 2, true, 3},
                      AvailabilityCase{"NegativeCounters", -4, -2, "ago", 60, 2, true, 0},
                      // A saved day count at the top of the int range stays there instead of wrapping.
                      AvailabilityCase{"DaysAtTheLargestInt", 1, std::numeric_limits<int>::max(), "ago",
                                       2 * kDay, 2, true, std::numeric_limits<int>::max()}),
    [](const auto& param) { return std::string(param.param.name); });

class RateUsPanel : public DirectorTest {};

TEST_F(RateUsPanel, ChoosingAStarAndClosingNeverAsksAgain) {
    StartGame(1);
    StageManager::sessionLevelsPassedCount = 2;
    UIRateUs* rateUs = Module<UIRateUs>();
    rateUs->Show();
    RealSeconds(0.5);
    ASSERT_GE(rateUs->stars.size(), 3u);
    // Stars are indexed from 0, so the third one gives a rating of 3.
    ASSERT_TRUE(Tap(rateUs->stars[2].get()));
    EXPECT_EQ(rateUs->rating, 3);
    ASSERT_TRUE(Tap(rateUs->closeButton.get()));
    EXPECT_EQ(rateUs->totalCount, UIRateUs::kNeverAgain);
    User::instance->SaveData();
    // The fallback of -1 is a value the panel does not save here, so a key that was never written
    // cannot pass for a saved one.
    EXPECT_EQ(eng::Prefs::GetInt(UIRateUs::kAttemptsKey, -1), UIRateUs::kNeverAgain);
    EXPECT_EQ(eng::Prefs::GetInt(UIRateUs::kDaysPassedKey, -1), 0);
}

}  // namespace
