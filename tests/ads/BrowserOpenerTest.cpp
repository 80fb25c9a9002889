// The browser opener hands the address to xdg-open as one argv entry, never through a shell.
#include "ads/BrowserOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "core/Loading.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace {

using Core::Advertisement::BrowserOpener;
using Argvs = std::vector<std::vector<std::string>>;

using Outcome = BrowserOpener::Outcome;
using Launch = BrowserOpener::Launch;

// Records each argv and answers with a made-up process id (the opener never ends unless a waiter says so).
BrowserOpener::Runner Recorder(Argvs& calls) {
    // The list is captured by reference, so it must outlive the runner that uses it. Tests with a
    // local opener declare the list first, which destroys it last.
    return [&calls](const std::vector<std::string>& argv) -> std::optional<int> {
        calls.push_back(argv);
        // The id is taken after the push, from the new length of the list: the first launch gets
        // 4001, the second 4002. Tests below name these ids, so the order of the two steps
        // matters.
        return 4000 + static_cast<int>(calls.size());
    };
}
BrowserOpener::Waiter StillRunning() {
    // No value means the process has not ended yet, so a launch watched by this waiter stays
    // Running however often it is polled.
    return [](int) -> std::optional<int> { return std::nullopt; };
}

class HostileAddress : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileAddress, ReachesTheRunnerAsOneArgumentUnchanged) {
    Argvs calls;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    opener.SetWaiter(StillRunning());
    EXPECT_EQ(opener.Open(GetParam()), Outcome::Opened);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", GetParam()}));
}

INSTANTIATE_TEST_SUITE_P(Browser, HostileAddress,
                         ::testing::Values("https://example.com/a b", "https://example.com/?q=1;rm -rf ~",
                                           "https://example.com/$(touch /tmp/x)", "http://x/'\"`|&>"));

TEST(Browser, RefusesAddressesThatAreNotHttp) {
    Argvs calls;
    BrowserOpener opener;
    // No waiter is set here: a refused address starts no process, so there is nothing to poll.
    opener.SetRunner(Recorder(calls));
    eng::log::Capture capture(true);
    // Each entry is refused for a different reason: a leading dash that xdg-open could read as an
    // option, two other schemes, a scheme with nothing after it, an empty string, and a line break
    // inside an otherwise good address.
    for (const char* bad :
         {"--help", "file:///etc/passwd", "javascript:alert(1)", "https://", "", "https://a\nb"})
        EXPECT_EQ(opener.Open(bad), Outcome::NotAnAddress) << bad;
    EXPECT_TRUE(calls.empty());
    // One warning for each refused address, the empty one included, makes six.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 6u);
}

TEST(Browser, HeadlessLogsTheAddressInsteadOfOpeningIt) {
    Argvs calls;
    BrowserOpener opener;
    // The recorder is set even though nothing should start: a launch made by mistake would show up
    // in the list and not as a real browser window.
    opener.SetRunner(Recorder(calls));
    opener.headless = true;
    eng::log::Capture capture(true);
    EXPECT_EQ(opener.Open("https://example.com/support"), Outcome::Headless);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "https://example.com/support"));
}

TEST(Browser, RunnerThatCannotStartIsOneWarningAndTellsTheCaller) {
    BrowserOpener opener;
    // A runner answers with no value when the process could not be started at all, which differs
    // from a process that starts and then ends with an error.
    opener.SetRunner([](const std::vector<std::string>&) -> std::optional<int> { return std::nullopt; });
    eng::log::Capture capture(true);
    EXPECT_EQ(opener.Open("https://example.com"), Outcome::NotStarted);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    // Without a process id there is nothing to watch, so the launch state stays None and does not
    // turn into Failed.
    EXPECT_EQ(opener.LastLaunch(), Launch::None);
}

// An opener that starts may still find no browser: its exit status, seen at a later poll, tells the caller.
struct EndCase {
    const char* name;
    // The exit status the waiter hands over: 0 becomes Succeeded, while 3 and 4 both become
    // Failed.
    int status;
    Launch launch;
};

class OpenerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(OpenerEnd, IsSeenAtTheNextPollAndItsOpenerReaped) {
    Argvs calls;
    std::vector<int> polled;
    int polls = 0;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    // The waiter plays a process that outlives two polls: calls one and two give no value, the
    // third gives the status. It writes to locals declared before the opener, so they are still
    // alive whenever it runs.
    opener.SetWaiter([&](int pid) -> std::optional<int> {
        polled.push_back(pid);
        if (++polls < 3) return std::nullopt;
        return GetParam().status;
    });
    eng::log::Capture capture(true);
    ASSERT_EQ(opener.Open("https://example.com/support"), Outcome::Opened);
    // Open itself does not poll. Each LastLaunch call polls once while the process runs, so these
    // two calls use up the two empty answers and the third sees the end.
    EXPECT_EQ(opener.LastLaunch(), Launch::Running);
    EXPECT_EQ(opener.LastLaunch(), Launch::Running);
    EXPECT_EQ(opener.LastLaunch(), GetParam().launch);
    // The fourth call answers from the remembered result. Polling again would be wrong for a real
    // process, whose id may belong to another one once it has been reaped.
    EXPECT_EQ(opener.LastLaunch(), GetParam().launch);
    EXPECT_EQ(polled, (std::vector<int>{4001, 4001, 4001})) << "an opener seen to end is not polled again";
    // A failure is warned about when it is first seen, so asking again afterwards adds no second
    // warning.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), GetParam().launch == Launch::Failed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, OpenerEnd,
                         ::testing::Values(EndCase{"Opened", 0, Launch::Succeeded},
                                           EndCase{"NoBrowserFound", 3, Launch::Failed},
                                           EndCase{"ActionFailed", 4, Launch::Failed}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Browser, ANewAddressIsJudgedByItsOwnOpenerWhileTheOldOneIsStillReaped) {
    Argvs calls;
    std::vector<int> ended;
    BrowserOpener opener;
    opener.SetRunner(Recorder(calls));
    // Only ids listed in `ended` have finished: 4001 then gives status 3, a failure, and 4002
    // gives 0, a success.
    opener.SetWaiter([&](int pid) -> std::optional<int> {
        if (std::find(ended.begin(), ended.end(), pid) == ended.end()) return std::nullopt;
        return pid == 4001 ? 3 : 0;
    });
    ASSERT_EQ(opener.Open("https://example.com/a"), Outcome::Opened);
    ASSERT_EQ(opener.Open("https://example.com/b"), Outcome::Opened);
    eng::log::Capture quiet;
    ended = {4001};  // the first one fails: not the page asked for last
    // The state belongs to the latest address, process 4002, which still runs. The end of 4001
    // with status 3 must not be reported as the outcome of the second page.
    EXPECT_EQ(opener.LastLaunch(), Launch::Running);
    ended = {4001, 4002};
    EXPECT_EQ(opener.LastLaunch(), Launch::Succeeded);
}

// The real process path: posix_spawnp and a poll that never blocks.
TEST(Browser, TheDefaultRunnerAndWaiterSeeARealProcessStartAndEnd) {
    // The program is looked up on the PATH and not found, so no child exists and no id comes back.
    EXPECT_EQ(BrowserOpener::SpawnDetached({"slowshot-no-such-program"}), std::nullopt);
    const std::optional<int> pid = BrowserOpener::SpawnDetached({"sh", "-c", "exit 3"});
    ASSERT_TRUE(pid.has_value());
    // Wait until it has ended without reaping it (no timing involved), then the poll answers at once.
    siginfo_t info{};
    // WEXITED blocks until the child has ended and WNOWAIT leaves it waitable. Without WNOWAIT
    // this call would collect the child and PollExit would find nothing.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT), 0);
    // The answer is the exit code itself and not the raw wait status, which on Linux would be 768
    // for an exit with 3.
    EXPECT_EQ(BrowserOpener::PollExit(*pid), 3);
    // With WNOHANG, 0 would mean a child still running and the id itself a child still to be
    // collected; -1 means there is no such child left.
    EXPECT_EQ(waitpid(static_cast<pid_t>(*pid), nullptr, WNOHANG), -1) << "the poll reaped it";
}

class KitPages : public ads_test::AdsTest {
protected:
    Argvs calls;
    void SetUp() override {
        AdsTest::SetUp();
        settings->supportURL = "https://example.com/support";
        settings->storeURL = "https://example.com/store";
        Core::Advertisement::VokketApp::init(settings, /*headless*/ false);
        Core::Advertisement::VokketKit::Shared().browser().SetRunner(Recorder(calls));
        Core::Advertisement::VokketKit::Shared().browser().SetWaiter(StillRunning());
    }
};

TEST_F(KitPages, SupportPageAndStoreAddressOpenInTheBrowser) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    kit.ShowSupport("");
    // The topic is percent-encoded: the space becomes %20, & becomes %26 and = becomes %3D. Left
    // as it is, the & would end the topic and begin another query parameter. The empty topic above
    // adds no query at all.
    kit.ShowSupport("a b&c=1");
    kit.ShowRateUs();
    EXPECT_EQ(calls, (Argvs{{"xdg-open", "https://example.com/support"},
                            {"xdg-open", "https://example.com/support?topic=a%20b%26c%3D1"},
                            {"xdg-open", "https://example.com/store"}}));
}

TEST_F(KitPages, TheSupportPageTellsWhetherItOpenedAndAMissingAddressOpensNothing) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_EQ(kit.ShowSupport(""), Outcome::Opened);
    EXPECT_EQ(kit.supportAddress(), "https://example.com/support");
    kit.Reset();
    settings->supportURL.clear();
    // The kit is started again with the cleared address, and the runner is set again after that.
    // The list still holds the launch from the first call, which is why one entry is expected at
    // the end.
    Core::Advertisement::VokketApp::init(settings, /*headless*/ false);
    kit.browser().SetRunner(Recorder(calls));
    eng::log::Capture quiet;
    EXPECT_EQ(kit.ShowSupport(""), Outcome::NotAnAddress);
    EXPECT_EQ(calls.size(), 1u) << "nothing more was started";
}

TEST_F(KitPages, WithdrawingTheConsentTellsWhetherItWasRemembered) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    std::filesystem::create_directories(kit.consentFile());  // a folder where the marker should go
    eng::log::Capture quiet;
    EXPECT_FALSE(kit.WithdrawConsent()) << "the marker cannot be written";
    // The withdrawal takes effect in the running kit even when it cannot be saved; the return
    // value speaks only of the marker.
    EXPECT_EQ(kit.consentStatus(), Core::Advertisement::VokketKit::ConsentStatus::Withdrawn);
    std::filesystem::remove(kit.consentFile());
    // Consent is already withdrawn at this point, yet the call still writes the marker, so a
    // failed save can be tried again.
    EXPECT_TRUE(kit.WithdrawConsent());
    EXPECT_TRUE(std::filesystem::is_regular_file(kit.consentFile()));
}

TEST_F(KitPages, TheStartScenesSupportControlOpensTheKitsSupportPage) {
    // The shipped start scene sets no hooks of its own: the kit's start-up connects the loading bar.
    auto* loading = world().CreateGameObject("Loading")->AddComponent<Loading>();
    loading->ShowSupport();
    EXPECT_EQ(calls, (Argvs{{"xdg-open", "https://example.com/support"}}));
}

TEST_F(KitPages, TheLoadingBarWaitsOnTheKitsConsentAnswer) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    // The hook is checked before it is called, since an unset one would have nothing to run.
    ASSERT_TRUE(Loading::kitConsentSettled);
    EXPECT_TRUE(Loading::kitConsentSettled()) << "the desktop kit settles consent when it starts";
    kit.Reset();  // a kit that has not answered yet
    // The same hook now gives another answer, so it asks the kit at each call and does not keep
    // the value from start-up.
    EXPECT_FALSE(Loading::kitConsentSettled());
}

TEST_F(KitPages, RateAppKeepsRatingsFromOneToFive) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_EQ(kit.RateApp(4), 4);
    eng::log::Capture quiet;
    // RateApp returns the rating that is kept, not the one passed in: 9 and 0 lie outside the
    // range and leave the earlier 4 in place.
    EXPECT_EQ(kit.RateApp(9), 4);
    EXPECT_EQ(kit.RateApp(0), 4);
    EXPECT_EQ(kit.lastRating(), 4);
}

}  // namespace
