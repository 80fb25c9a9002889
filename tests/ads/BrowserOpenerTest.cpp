// The browser opener hands the address to xdg-open as one argv entry, never through a shell.
#include "ads/BrowserOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "core/Loading.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace {

using Core::Advertisement::BrowserOpener;
using Argvs = std::vector<std::vector<std::string>>;

// The runner keeps a reference to calls, so the vector must outlive any use of the opener that
// holds it. It returns true, as if the program had started, so Open can succeed without a browser
// being launched.
BrowserOpener::Runner Recorder(Argvs& calls) {
    return [&calls](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return true;
    };
}

class HostileAddress : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileAddress, ReachesTheRunnerAsOneArgumentUnchanged) {
    Argvs calls;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    EXPECT_TRUE(opener.Open(GetParam()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", GetParam()}));
}

INSTANTIATE_TEST_SUITE_P(Browser, HostileAddress,
                         ::testing::Values("https://example.com/a b", "https://example.com/?q=1;rm -rf ~",
                                           "https://example.com/$(touch /tmp/x)", "http://x/'\"`|&>"));

TEST(Browser, RefusesAddressesThatAreNotHttp) {
    Argvs calls;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    eng::log::Capture capture(true);
    // An option look-alike, two other schemes, a scheme with nothing after it, an empty string and
    // a line break inside an address: six refusals with one warning each, which gives the count of
    // 6 below.
    for (const char* bad :
         {"--help", "file:///etc/passwd", "javascript:alert(1)", "https://", "", "https://a\nb"})
        EXPECT_FALSE(opener.Open(bad)) << bad;
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 6u);
}

TEST(Browser, HeadlessLogsTheAddressInsteadOfOpeningIt) {
    Argvs calls;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    // The recorder stays installed, so an empty list shows that headless mode returns before it
    // reaches the runner.
    opener.headless = true;
    eng::log::Capture capture(true);
    EXPECT_FALSE(opener.Open("https://example.com/support"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "https://example.com/support"));
}

TEST(Browser, RunnerThatCannotStartIsOneWarning) {
    BrowserOpener opener;
    // A runner that returns false stands for a program that could not be started; Open passes the
    // failure on as its own result.
    opener.SetRunner([](const std::vector<std::string>&) { return false; });
    eng::log::Capture capture(true);
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

class KitPages : public ads_test::AdsTest {
protected:
    Argvs calls;
    void SetUp() override {
        AdsTest::SetUp();
        settings->supportURL = "https://example.com/support";
        settings->storeURL = "https://example.com/store";
        // Both addresses are written before init receives the settings.
        Core::Advertisement::VokketApp::init(settings, /*headless*/ false);
        Core::Advertisement::VokketKit::Shared().browser().SetRunner(Recorder(calls));
    }
};

TEST_F(KitPages, SupportPageAndStoreAddressOpenInTheBrowser) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    kit.ShowSupport("");
    // The topic is percent-encoded: the space becomes %20, & becomes %26 and = becomes %3D, so
    // text in a topic cannot add a query parameter. The empty topic above leaves the address
    // without any query.
    kit.ShowSupport("a b&c=1");
    kit.ShowRateUs();
    EXPECT_EQ(calls, (Argvs{{"xdg-open", "https://example.com/support"},
                            {"xdg-open", "https://example.com/support?topic=a%20b%26c%3D1"},
                            {"xdg-open", "https://example.com/store"}}));
}

TEST_F(KitPages, TheStartScenesSupportControlOpensTheKitsSupportPage) {
    // The shipped start scene sets no hooks of its own: the kit's start-up connects the loading bar.
    auto* loading = world().CreateGameObject("Loading")->AddComponent<Loading>();
    // No hook is set here, so the recorded call can come only through the connection made during
    // SetUp.
    loading->ShowSupport();
    EXPECT_EQ(calls, (Argvs{{"xdg-open", "https://example.com/support"}}));
}

TEST_F(KitPages, TheLoadingBarWaitsOnTheKitsConsentAnswer) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    // Stops the test if the hook is empty, before the next line calls it.
    ASSERT_TRUE(Loading::kitConsentSettled);
    EXPECT_TRUE(Loading::kitConsentSettled()) << "the desktop kit settles consent when it starts";
    kit.Reset();  // a kit that has not answered yet
    // The same hook now gives a different answer, so it asks the kit at every call and does not
    // keep an earlier result.
    EXPECT_FALSE(Loading::kitConsentSettled());
}

TEST_F(KitPages, RateAppKeepsRatingsFromOneToFive) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_EQ(kit.RateApp(4), 4);
    eng::log::Capture quiet;
    // A rating outside the range is ignored and the call returns the one already kept, so 9 and 0
    // both give back 4.
    EXPECT_EQ(kit.RateApp(9), 4);
    EXPECT_EQ(kit.RateApp(0), 4);
    EXPECT_EQ(kit.lastRating(), 4);
}

}  // namespace
