// Interstitials are capped on real time, as a publisher's kit caps them: one starts at most every
// interstitialInterval seconds; rewarded videos are never capped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/AdvertisingTags.h"

namespace {

using namespace ads_test;
using Core::Advertisement::AdvertisingAdapter;
using Core::Advertisement::AdvertisingTags;

class CappedAds : public AdsTest {
protected:
    std::vector<std::string> outcomes;
    // The event is static and outlives the fixture. The scoped connection ends the subscription
    // with the test, so the handler is not called on a destroyed object.
    eng::ScopedConnection requests;
    // Counts the callbacks that let the game go on, whether a card closed or the request was
    // capped.
    int hidden = 0;

    // The kit started with cards of `seconds` for both interstitial placements and the skip video.
    void Start(float interval, float seconds = 2.0f) {
        settings->interstitialInterval = interval;
        SetPlacement(AdvertisingTags::InterstitialLevelFailed, Counting(seconds));
        SetPlacement(AdvertisingTags::InterstitialLevelRestarted, Counting(seconds));
        SetPlacement(AdvertisingTags::RewardSkipLevel, Counting(seconds));
        InitKit();
        MakeAdvertising(world());
        requests = AdvertisingAdapter::onAdRequest.Subscribe(
            [this](const std::string& kind, const std::string&, const std::string& outcome) {
                outcomes.push_back(kind + " " + outcome);
            });
    }
    // Asks for an interstitial; whether its card came up.
    bool Interstitial(const char* place = AdvertisingTags::InterstitialLevelFailed) {
        AdvertisingAdapter::ShowInterstitialAd(place, [this] { ++hidden; });
        // The callback is no sign that a card was shown, since a capped request calls it too; only
        // the card itself tells.
        return card() && card()->showing();
    }
};

struct CapCase {
    const char* name;
    float interval;
    double gap;  // real seconds from the first interstitial's start to the second request
    bool secondShows;
};

// CappedAds is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class InterstitialCap : public CappedAds, public ::testing::WithParamInterface<CapCase> {};

TEST_P(InterstitialCap, TheNextInterstitialStartsOnlyOnceTheIntervalHasPassedSinceTheLastStarted) {
    const CapCase c = GetParam();
    Start(c.interval);
    ASSERT_TRUE(Interstitial());
    // Each gap in the table is longer than the 2 s card, so the first card has closed before the
    // second request.
    RealSeconds(c.gap);
    ASSERT_FALSE(card()->showing()) << "the first card closed after its 2 s";
    ASSERT_EQ(hidden, 1);
    // The interval runs from the start of the first card. In the 60.0 s case only 58 s have passed
    // since it closed, yet the second one shows, and exactly 60 s is enough.
    EXPECT_EQ(Interstitial(AdvertisingTags::InterstitialLevelRestarted), c.secondShows);
    if (!c.secondShows) {
        // The callback of a capped request runs inside the call, so the count is 2 before more
        // time passes. A shown card reaches 2 only after it closes.
        EXPECT_EQ(hidden, 2) << "a capped interstitial lets the game go on at once";
    }
    RealSeconds(2.1);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"interstitial closed",
                                        c.secondShows ? "interstitial closed" : "interstitial none"}));
}

INSTANTIATE_TEST_SUITE_P(Gaps, InterstitialCap,
                         ::testing::Values(CapCase{"RetriedSoonAfter", 60.0f, 5.0, false},
                                           CapCase{"JustInsideTheInterval", 60.0f, 59.9, false},
                                           CapCase{"OnTheInterval", 60.0f, 60.0, true},
                                           CapCase{"AShorterInterval", 30.0f, 30.5, true},
                                           CapCase{"NoCap", 0.0f, 2.5, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CappedAds, CappedRequestsDoNotPushTheNextInterstitialBack) {
    Start(60.0f, 0.5f);
    ASSERT_TRUE(Interstitial());
    for (int i = 0; i < 5; ++i) {
        // The requests come 10, 20, 30, 40 and 50 s after the first start and are all refused. If
        // a refusal restarted the clock, the request at 60 s would be only 10 s into a new
        // interval.
        RealSeconds(10.0);
        EXPECT_FALSE(Interstitial()) << "request " << i + 2 << " at " << time().realtimeSinceStartup()
                                     << " s";
    }
    RealSeconds(10.0);  // 60 s after the first started
    EXPECT_TRUE(Interstitial());
    // Six is the close of the first card plus five capped requests; the last card is still open.
    EXPECT_EQ(hidden, 6);
}

TEST_F(CappedAds, RewardedVideosAreNeverCappedAndDoNotHoldBackAnInterstitial) {
    Start(60.0f, 1.0f);
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); },
                                       AdvertisingTags::RewardSkipLevel);
    RealSeconds(1.1);
    EXPECT_TRUE(Interstitial()) << "a rewarded video does not start the interstitial clock";
    RealSeconds(1.1);
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); },
                                       AdvertisingTags::RewardSkipLevel);
    EXPECT_TRUE(card()->showing()) << "inside the interstitial interval a rewarded video still plays";
    RealSeconds(1.1);
    EXPECT_EQ(rewards, (std::vector<bool>{true, true}));
    // The interstitial started at 1.1 s and it is now 3.3 s, so about 57.8 of its 60 s are left.
    EXPECT_GT(Core::Advertisement::VokketKit::Shared().InterstitialWait(), 50.0);
}

}  // namespace
