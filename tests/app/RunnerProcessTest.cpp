// The `slowshot` executable as a user runs it: the headless runner with the autoplay bot on the shipped
// level pack, the event log it writes, the summary line, the store it leaves behind (read back with
// `slowshot store dump --store S`), a pointer script, and the same run twice under one seed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/EngineTest.h"

namespace {

using Json = nlohmann::json;

struct ProcessResult {
    int exitCode = -1;
    std::string out;  // stdout
};

// Runs the game binary with `args` (stderr, the log, goes to the test's own stderr).
ProcessResult Slowshot(const std::string& args) {
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    ProcessResult r;
    if (!bin) return r;
    const std::string command = std::string("'") + bin + "' " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<Json> JsonLines(std::istream& in) {
    std::vector<Json> out;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(Json::parse(l));
    return out;
}

std::vector<Json> EventLog(const std::filesystem::path& file) {
    std::ifstream in(file);
    return JsonLines(in);
}

// The last line of stdout that is a JSON object: the runner's summary.
Json SummaryLine(const std::string& out) {
    std::istringstream in(out);
    Json last;
    for (std::string l; std::getline(in, l);) {
        Json j = Json::parse(l, nullptr, false);
        if (j.is_object() && j.contains("summary")) last = j;
    }
    return last;
}

class GameBinary : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    void SetUp() override {
        if (!std::getenv("SLOWSHOT_TEST_BINARY")) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(GameBinary, TheBotWinsTheTenShippedLevelsAndTheStoreHoldsStageElevenAndTheEarnings) {
    const ProcessResult run = Slowshot("--log-level error --headless --autoplay --levels 10 --store " +
                                       Path("S") + " --events " + Path("E"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const Json summary = SummaryLine(run.out);
    ASSERT_TRUE(summary.is_object()) << "no summary line in:\n" << run.out;
    EXPECT_EQ(summary.value("levelsPlayed", -1), 10);
    EXPECT_EQ(summary.value("won", -1), 10);
    EXPECT_EQ(summary.value("failed", -1), 0);
    EXPECT_GT(summary.value("frames", 0), 0);
    EXPECT_GT(summary.value("simulatedSeconds", 0.0), 0.0);
    EXPECT_GT(summary.value("wallSeconds", 0.0), 0.0);

    const std::vector<Json> log = EventLog(Path("E"));
    ASSERT_FALSE(log.empty());
    // What each level earned: its stage amount in the last wallet change before it was won; and what the
    // rule says it earns: each completed area pays 35 for every enemy of the level's areas completed so far.
    std::map<int, int> stageMoneys, earned, enemiesSoFar, byRule;
    std::map<std::string, int> seen;
    Json lastHit, lastTrap;
    for (const Json& e : log) {
        for (const char* key : {"event", "frame", "time", "realtime", "level"})
            ASSERT_TRUE(e.contains(key)) << "no \"" << key << "\" in " << e.dump();
        const std::string name = e["event"];
        ++seen[name];
        const int level = e["level"];
        if (name == "money" && e["currency"] == "MainCurrency") stageMoneys[level] = e["stageMoneys"];
        if (name == "onGameFinished") earned[level] = stageMoneys[level];
        if (name == "onAreaСompleted") {
            enemiesSoFar[level] += e.value("enemies", 0);
            byRule[level] += 35 * enemiesSoFar[level];
        }
        if (name == "hit" || name == "kill") {
            EXPECT_TRUE(e.contains("object") && e.contains("class") && e.contains("replay")) << e.dump();
        }
        // Every death in the shipped pack comes from a bullet or a blast: the bullet's hit on it, or the
        // blast's trap line, is logged first, in the same frame.
        if (name == "kill") {
            const bool byBullet = lastHit.is_object() && lastHit["frame"] == e["frame"] &&
                                  lastHit["object"] == e["object"] && lastHit["replay"] == e["replay"];
            const bool byBlast =
                lastTrap.is_object() && lastTrap["frame"] == e["frame"] && lastTrap["replay"] == e["replay"];
            EXPECT_TRUE(byBullet || byBlast)
                << e.dump() << " after " << lastHit.dump() << " and " << lastTrap.dump();
        }
        if (name == "hit") lastHit = e;
        if (name == "trap") lastTrap = e;
        if (name == "money") {
            EXPECT_TRUE(e.contains("currency") && e.contains("balance") && e.contains("stageMoneys"))
                << e.dump();
        }
        if (name == "ad") {
            EXPECT_TRUE(e.contains("kind") && e.contains("placement") && e.contains("outcome")) << e.dump();
        }
        if (name == "report") {
            EXPECT_TRUE(e["report"].is_object()) << e.dump();
        }
    }
    for (const char* name : {"onGameRunned", "onAreaTurnEnd", "hit", "kill", "money", "save", "ad", "report"})
        EXPECT_GT(seen[name], 0) << "no \"" << name << "\" line";
    EXPECT_EQ(seen["onGameFinished"], 10);
    EXPECT_EQ(log.back()["event"], "summary");
    // The run ends through the application's quit, which saves the last level's advance.
    auto quit =
        std::find_if(log.begin(), log.end(), [](const Json& e) { return e["event"] == "onApplicationQuit"; });
    ASSERT_NE(quit, log.end());
    EXPECT_NE(std::find_if(quit, log.end(), [](const Json& e) { return e["event"] == "save"; }), log.end());

    int total = 0;
    for (const auto& [level, amount] : earned) {
        EXPECT_GT(amount, 0) << "level " << level << " earned nothing";
        EXPECT_EQ(amount, byRule[level])
            << "level " << level << ": 35 a kill, counted again by every later area";
        total += amount;
    }
    EXPECT_EQ(earned.size(), 10u);
    // The option after the subcommand, as a user types it.
    const ProcessResult dump = Slowshot("store dump --store " + Path("S"));
    ASSERT_EQ(dump.exitCode, 0);
    const Json store = Json::parse(dump.out);
    EXPECT_EQ(store["Stage"]["value"], 11);
    EXPECT_EQ(store["moneys"]["value"], total) << "the bot takes no bonus or gift";

    // Each screen comes up and goes once each way: the gun shop of the kiosk levels 5 and 10, the lottery
    // after the bonus level 5; the bot buys nothing.
    std::map<std::string, std::vector<int>> shown, hidden;
    for (const Json& e : log) {
        if (e["event"] == "purchase") ADD_FAILURE() << "the bot bought " << e.dump();
        if (e["event"] != "screen") continue;
        ASSERT_TRUE(e.contains("class") && e.contains("state")) << e.dump();
        (e["state"] == "shown" ? shown : hidden)[e["class"].get<std::string>()].push_back(
            e["level"].get<int>());
    }
    EXPECT_EQ(shown["UIGameShop"], (std::vector<int>{5, 10}));
    EXPECT_EQ(hidden["UIGameShop"], (std::vector<int>{5, 10}));
    EXPECT_EQ(shown["UILottery"], (std::vector<int>{5}));
    EXPECT_EQ(hidden["UILottery"], (std::vector<int>{5}));
    EXPECT_EQ(shown["UIStart"].size(), 10u);
    EXPECT_EQ(store["UIGameShop_totalTryCount"]["value"], 2);
}

TEST_F(GameBinary, ShoppingTheBotBuysUpgradesAndGunsAndTheGradesAreSaved) {
    const ProcessResult run = Slowshot("--log-level error --headless --autoplay=shop --levels 10 --store " +
                                       Path("S") + " --events " + Path("E"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(SummaryLine(run.out).value("won", -1), 10);
    std::map<std::string, int> upgradesBought;
    int gunsBought = 0;
    for (const Json& e : EventLog(Path("E"))) {
        if (e["event"] != "purchase") continue;
        EXPECT_EQ(e["through"], "coins") << "the bot takes no video: " << e.dump();
        EXPECT_EQ(e["currency"], "MainCurrency");
        EXPECT_GT(e["price"].get<int>(), 0) << e.dump();
        const std::string item = e["item"];
        if (item.rfind("gun_", 0) == 0)
            ++gunsBought;
        else
            ++upgradesBought[item];
    }
    EXPECT_GE(gunsBought, 1) << "a gun from the kiosk";
    ASSERT_FALSE(upgradesBought.empty());
    const ProcessResult dump = Slowshot("store dump --store " + Path("S"));
    ASSERT_EQ(dump.exitCode, 0);
    const Json store = Json::parse(dump.out);
    for (const auto& [name, count] : upgradesBought) {
        ASSERT_TRUE(store.contains(name + " grade")) << name;
        EXPECT_EQ(store[name + " grade"]["value"], count) << "one grade per purchase of " << name;
    }
}

TEST_F(GameBinary, AMissFailsEveryLevelAndTheSavedLevelStaysTheFirst) {
    const ProcessResult run =
        Slowshot("--log-level error --headless --autoplay=miss --levels 2 --store " + Path("S"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const Json summary = SummaryLine(run.out);
    EXPECT_EQ(summary.value("failed", -1), 2);
    EXPECT_EQ(summary.value("won", -1), 0);
    const ProcessResult stage = Slowshot("store get Stage --store " + Path("S"));
    EXPECT_EQ(stage.out, "1\n");
}

TEST_F(GameBinary, APointerScriptClickOnTheStartScreenStartsTheLevel) {
    // 540 x 960 is the headless screen; the play control fills the lower part of the start screen.
    std::ofstream(Path("click.jsonl")) << "// one tap on the start screen\n"
                                          "{\"time\": 2.5, \"action\": \"press\", \"position\": [270, 400]}\n"
                                          "{\"frame\": 155, \"action\": \"release\"}\n";
    const ProcessResult run = Slowshot("--log-level error --headless --frames 300 --store " + Path("S") +
                                       " --script " + Path("click.jsonl") + " --events " + Path("E"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(SummaryLine(run.out).value("levelsPlayed", -1), 1);
    int runs = 0;
    for (const Json& e : EventLog(Path("E")))
        if (e["event"] == "onGameRunned") {
            ++runs;
            EXPECT_GE(e["frame"].get<int>(), 155) << "the level started before the click";
        }
    EXPECT_EQ(runs, 1);
}

TEST_F(GameBinary, TwoRunsUnderOneSeedWriteTheSameEventLog) {
    auto play = [&](const std::string& name) {
        const ProcessResult r =
            Slowshot("--log-level error --headless --autoplay --levels 2 --seed 42 --store " +
                     Path(name + ".db") + " --events " + Path(name + ".jsonl"));
        EXPECT_EQ(r.exitCode, 0);
        std::vector<Json> log = EventLog(Path(name + ".jsonl"));
        // Wall-clock figures: the summary's wall seconds and the analytics kit's calendar stamp.
        for (Json& e : log) {
            e.erase("wallSeconds");
            if (e.contains("report")) e["report"].erase("timestamp");
        }
        return log;
    };
    const std::vector<Json> a = play("a"), b = play("b");
    ASSERT_GT(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
}

// --level plays one level file for every level number: a level designer's loop.
TEST_F(GameBinary, OneLevelChosenOnTheCommandLinePlaysForEveryLevelNumber) {
    const ProcessResult r = Slowshot(
        "--log-level error --headless --autoplay --levels 2 --level levels/level_07 "
        "--store " +
        Path("S") + " --events " + Path("E"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(SummaryLine(r.out).value("won", 0), 2);
    // Both levels are the chosen one: the same areas, as many kills (enemy kinds are drawn anew each time).
    std::map<int, std::vector<std::string>> areas;
    std::map<int, int> kills;
    for (const Json& e : EventLog(Path("E"))) {
        if (e.value("event", "") == "kill") ++kills[e.value("level", 0)];
        if (e.contains("area") &&
            (areas[e.value("level", 0)].empty() || areas[e.value("level", 0)].back() != e.value("area", "")))
            areas[e.value("level", 0)].push_back(e.value("area", ""));
    }
    ASSERT_EQ(kills.size(), 2u);
    EXPECT_EQ(kills.begin()->second, kills.rbegin()->second);
    EXPECT_EQ(areas.begin()->second, areas.rbegin()->second);
    EXPECT_EQ(areas.begin()->second.size(), 2u) << "level 7 has two areas";

    const ProcessResult missing = Slowshot("--headless --level levels/no_such_level 2>&1");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("--level levels/no_such_level: no such level"), std::string::npos)
        << missing.out;
}

TEST_F(GameBinary, LevelsCheckListsAMissingLevelAndExitsWithOne) {
    std::ofstream(Path("packs.json")) << R"({"stagesPacks": [{"name": "p", "stageData": [
        {"eventsNumber": 1, "path": "Assets/Resources/levels/level_01.prefab"},
        {"eventsNumber": 2, "path": "Assets/Resources/levels/no_such_level.prefab"}]}]})";
    const ProcessResult r = Slowshot("levels check --packs " + Path("packs.json") + " --log-level off");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("levels/no_such_level: error:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("levels check: 2 levels"), std::string::npos) << r.out;
}

// A bad command line is a clear message and exit code 1, whether the tool or the parser finds it.
TEST_F(GameBinary, ABadCommandLineSaysWhatIsWrongAndExitsWithOne) {
    const ProcessResult plan = Slowshot("levels plan --count -2 2>&1");
    EXPECT_EQ(plan.exitCode, 1);
    EXPECT_NE(plan.out.find("--count must be between 0 and"), std::string::npos) << plan.out;
    const ProcessResult frames = Slowshot("--headless --frames -5 2>&1");
    EXPECT_EQ(frames.exitCode, 1);
    EXPECT_NE(frames.out.find("--frames"), std::string::npos) << frames.out;
    const ProcessResult help = Slowshot("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--autoplay"), std::string::npos);
}

}  // namespace
