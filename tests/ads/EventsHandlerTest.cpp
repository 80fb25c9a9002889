// Level reports from the hub's lifecycle, as JSON lines in the analytics file, and the kit's consent.
#include "ads/EventsHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "core/User.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "levels/StageManager.h"

namespace {

using namespace ads_test;

// Builds a small scene with a hub, a stage manager and the events handler, then runs one frame.
// Tests drive the hub and compare the lines that end up in the analytics file.
class LevelReports : public AdsTest {
protected:
    User* hub = nullptr;
    StageManager* stages = nullptr;

    void SetUp() override {
        AdsTest::SetUp();
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        // These two are static and keep their values from one test to the next in the same
        // process, so each test starts by clearing them.
        User::gameLoaded = false;
        EventsHandler::playerProgress = nullptr;
        InitKit();
        {
            // The inner scope ends the batch, so all three objects are complete before the
            // advertising object is made and the first frame runs.
            eng::World::CreationBatch batch(world());
            hub = world().CreateGameObject("Hub")->AddComponent<User>();
            stages = world().CreateGameObject("Levels")->AddComponent<StageManager>();
            world().CreateGameObject("Events")->AddComponent<EventsHandler>();
        }
        MakeAdvertising(world());
        // The level number is set before the first frame because a derived fixture starts its
        // level during that frame, and its report must already carry 12.
        stages->currentStageData.eventsNumber = 12;
        BeforeFirstFrame();
        Frames(1);
    }
    // Called once the scene is built but before its first frame. A derived fixture can subscribe
    // here to events that fire during that frame.
    virtual void BeforeFirstFrame() {}
    void TearDown() override {
        User::instance = nullptr;
        EventsHandler::playerProgress = nullptr;
    }
    // The restart reloads build index 1, which these tests do not build: its one error line is expected.
    void Restart() {
        eng::log::Capture quiet;
        hub->Restart();
    }
    static nlohmann::json Line(const char* event, int level, std::optional<int> score = std::nullopt) {
        nlohmann::json j{{"event", event}, {"level", level}};
        // The score is added only when given. Whole objects are compared, so a level_started line
        // matches only if the report has no score field either.
        if (score) j["score"] = *score;
        return j;
    }
    // The lines without their timestamps (wall-clock values, not checked).
    std::vector<nlohmann::json> Reports() const {
        auto lines = AnalyticsLines();
        for (auto& l : lines) {
            // The timestamp must be present even though its value is not compared; it is then
            // removed so that the rest can be matched exactly.
            EXPECT_TRUE(l.contains("timestamp")) << l.dump();
            l.erase("timestamp");
        }
        return lines;
    }
};

TEST_F(LevelReports, WinThenLeavingTheFinishScreenReportsOneCompletion) {
    hub->RunGame();
    hub->Win();
    // Leaving after a win goes through the same restart as giving up, but the level already has
    // its outcome, so no level_failed line follows.
    Restart();
    EXPECT_EQ(Reports(),
              (std::vector<nlohmann::json>{Line("level_started", 12), Line("level_completed", 12, 100)}));
}

TEST_F(LevelReports, FailThenRetryReportsOneFailureWithScoreZero) {
    hub->RunGame();
    hub->Fail();
    Restart();
    // No progress callback is set here, so the failure is reported with a score of 0.
    EXPECT_EQ(Reports(),
              (std::vector<nlohmann::json>{Line("level_started", 12), Line("level_failed", 12, 0)}));
}

TEST_F(LevelReports, PauseThenHomeReportsTheAbandonmentAsAFailureAndLogsIt) {
    // The setting is switched on after SetUp has started the kit, so it has to be read when a line
    // is logged and not kept from start-up.
    settings->enabledLogs = true;
    eng::log::Capture capture(true);
    hub->RunGame();
    hub->PauseGame();
    // Neither Win nor Fail was called, so the restart itself has to close the level with a
    // failure. The hub is called directly to keep the capture above as the only one in this test.
    hub->Restart();
    EXPECT_EQ(Reports(),
              (std::vector<nlohmann::json>{Line("level_started", 12), Line("level_failed", 12, 0)}));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "Level started_12"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "Level restarted_12"));
    // The file and the log differ on purpose here: the file gets level_failed, while the log says
    // the level was restarted.
    EXPECT_FALSE(capture.Contains(eng::log::Level::Info, "Level failed_12"));
}

// A retried level starts at once: the director's init handler runs it on the hub's first frame, before any
// Start of the scene.
class RetriedLevelReports : public LevelReports {
protected:
    void BeforeFirstFrame() override {
        // The subscription has to exist before the hub's first frame, since that is when the init
        // event fires; a later one would miss it.
        hub->onGameInit.Subscribe([this] { hub->RunGame(); });
    }
};

TEST_F(RetriedLevelReports, ALevelRunFromTheHubsInitIsReportedAsStarted) {
    // Makes sure the level really began within the first frame, so the level_started line below
    // can only come from that early run.
    ASSERT_TRUE(hub->gameIsRunning());
    hub->Fail();
    Restart();
    EXPECT_EQ(Reports(),
              (std::vector<nlohmann::json>{Line("level_started", 12), Line("level_failed", 12, 0)}));
}

TEST_F(LevelReports, NoLevelLinesAreLoggedWhenLogsAreOff) {
    eng::log::Capture capture(true);
    hub->RunGame();
    hub->Win();
    EXPECT_FALSE(capture.Contains(eng::log::Level::Info, "Level "));
    // The log setting does not touch the file: the start and the completion are still written.
    EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(LevelReports, RevivedLevelReportsItsFailureAndThenItsOutcome) {
    // Progress is a fraction and the score a whole percentage, rounded to the nearest: 0.456 gives
    // 45.6 and so 46, where cutting off would give 45. A win reports 100 whatever this callback
    // returns.
    EventsHandler::playerProgress = [] { return std::optional<float>(0.456f); };
    hub->RunGame();
    hub->Fail();
    // Reviving writes no line of its own and no second level_started, but it lets the level report
    // another outcome.
    hub->Revive();
    hub->Win();
    Restart();
    EXPECT_EQ(Reports(), (std::vector<nlohmann::json>{Line("level_started", 12), Line("level_failed", 12, 46),
                                                      Line("level_completed", 12, 100)}));
}

TEST_F(LevelReports, WithdrawnConsentStopsTheReports) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_TRUE(kit.IsConsentSettled());
    EXPECT_EQ(kit.consentStatus(), Core::Advertisement::VokketKit::ConsentStatus::Granted);
    hub->RunGame();
    {
        eng::log::Capture quiet;
        kit.WithdrawConsent();
    }
    EXPECT_EQ(kit.consentStatus(), Core::Advertisement::VokketKit::ConsentStatus::Withdrawn);
    hub->Win();
    // The line written before the withdrawal stays in the file; only later reports are dropped.
    EXPECT_EQ(Reports(), (std::vector<nlohmann::json>{Line("level_started", 12)}));
}

TEST_F(AdsTest, AWithdrawnConsentStaysWithdrawnWhenTheGameStartsAgain) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    InitKit();
    kit.ReportLevelStarted(1);
    {
        eng::log::Capture quiet;
        kit.WithdrawConsent();
    }
    EXPECT_TRUE(std::filesystem::exists(kit.consentFile()));
    EXPECT_EQ(kit.consentFile().parent_path(), dir.path()) << "the marker lives next to the analytics file";

    // Reset clears the kit's state in memory but leaves the marker on disk, and the next start
    // reads the withdrawal from there.
    kit.Reset();  // the game closes and starts again
    {
        eng::log::Capture quiet;
        InitKit();
    }
    // Settled means that an answer is known, not that consent was given: a withdrawn consent
    // counts as settled too.
    EXPECT_TRUE(kit.IsConsentSettled()) << "the loading bar does not wait on a settled answer";
    EXPECT_EQ(kit.consentStatus(), Core::Advertisement::VokketKit::ConsentStatus::Withdrawn);
    kit.ReportLevelStarted(2);
    kit.ReportLevelFailed(2, 0);
    EXPECT_EQ(AnalyticsLines().size(), 1u) << "only the report made before the withdrawal";
}

TEST_F(AdsTest, ConsentIsUnsettledUntilTheKitStarts) {
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_FALSE(kit.IsConsentSettled());
    InitKit();
    EXPECT_TRUE(kit.IsConsentSettled());
    EXPECT_EQ(kit.config().appKey, "abcdefg");
}

TEST_F(AdsTest, AMalformedApplicationKeyIsReportedWithoutWritingItToTheLog) {
    settings->appKey = "Secret-Key-42";
    eng::log::Capture capture(true);
    InitKit();
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "application key"));
    // Looks through the captured lines of every level, since an info or error line could give the
    // key away as well as the warning.
    for (const auto& line : capture.lines())
        EXPECT_EQ(line.text.find("Secret-Key-42"), std::string::npos) << line.text;
    // The malformed key is still taken over unchanged; the check only warns and does not stop the
    // kit.
    EXPECT_EQ(Core::Advertisement::VokketKit::Shared().config().appKey, "Secret-Key-42");
}

TEST_F(AdsTest, AnalyticsFileDefaultsToTheUserDataFolderNextToTheStore) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv runs, because that call may invalidate the pointer from
    // getenv. Afterwards the pointer is only tested for null.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(Core::Advertisement::AnalyticsLog::DefaultPath(), dir / "slowshot" / "analytics.jsonl");
    // An empty setting makes the kit choose the path itself; with no store module added, it falls
    // back to the default one.
    settings->analyticsFile.clear();
    InitKit();
    Core::Advertisement::VokketKit::Shared().ReportLevelStarted(3);
    EXPECT_TRUE(std::filesystem::exists(dir / "slowshot" / "analytics.jsonl"));
    // A variable that was not set before is removed and not set to an empty string. The checks
    // above are EXPECTs, which do not leave the test early, so this restore is reached when one
    // fails.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(AdsTest, AStoreOpenedElsewhereTakesTheAnalyticsFileIntoItsFolder) {
    // The store module is added before the kit starts, because the kit takes the analytics folder
    // from it at that point.
    engine.AddModule<eng::PrefsModule>(dir / "scratch" / "store.db");
    settings->analyticsFile.clear();
    InitKit();
    auto& kit = Core::Advertisement::VokketKit::Shared();
    EXPECT_EQ(kit.analytics().path(), dir / "scratch" / "analytics.jsonl");
    kit.ReportLevelStarted(4);
    // The file is read while the kit is still in use, so a report has to reach the file by the
    // time the call returns.
    std::ifstream in(dir / "scratch" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const nlohmann::json report = nlohmann::json::parse(line);
    EXPECT_EQ(report["event"], "level_started");
    EXPECT_EQ(report["level"], 4);
}

TEST_F(AdsTest, UnwritableAnalyticsFileIsLoggedOnceAndTheReportsAreDropped) {
    // The path exists but is a directory, so it cannot be opened for writing.
    settings->analyticsFile = dir.path().string();  // a folder, not a file
    InitKit();
    eng::log::Capture capture(true);
    auto& kit = Core::Advertisement::VokketKit::Shared();
    kit.ReportLevelStarted(1);
    kit.ReportLevelFailed(1, 0);
    // Both reports fail to be written, yet only the first failure is logged; otherwise each level
    // would repeat the warning.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "analytics") ||
                capture.Contains(eng::log::Level::Warning, "Analytics"));
}

}  // namespace
