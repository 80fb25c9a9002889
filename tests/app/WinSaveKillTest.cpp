// A game killed right after the save of a won level, as a phone kills a game in the background, keeps the
// level's coins and plays the next level, and pays the won level once.
//
// The real `slowshot` plays with the bot on a fresh store. A shim preloaded into it (tests/support/
// StopAtWrite.c) stops the process right after it writes the first "save" line that carries coins: the save
// of the first win. The save line is written after the store's commit, so at that instant the file holds
// exactly what the win saved. The test then kills the process with SIGKILL, reads the store with
// `slowshot store dump`, and starts the game again on it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/EngineTest.h"

namespace {

using Json = nlohmann::json;

std::vector<Json> EventLog(const std::string& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(Json::parse(l));
    return out;
}

// Starts the game with `args`, stdout and stderr to /dev/null, the shim preloaded and armed. Returns the pid.
pid_t StartStoppable(const std::vector<std::string>& args, const std::string& stopAt,
                     const std::string& unless) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("LD_PRELOAD", SLOWSHOT_STOP_AT_WRITE, 1);
    setenv("SLOWSHOT_STOP_AT", stopAt.c_str(), 1);
    setenv("SLOWSHOT_STOP_UNLESS", unless.c_str(), 1);
    // The sanitizer runtime, in the asan build, accepts a preloaded library ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), STDOUT_FILENO);
        dup2(fileno(null), STDERR_FILENO);
    }
    std::vector<char*> argv;
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    argv.push_back(const_cast<char*>(bin));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin, argv.data());
    _exit(127);
}

// Runs the game to its end with `args`; returns stdout, and the exit code in `code`.
std::string RunGame(const std::string& args, int& code) {
    const std::string command = std::string("'") + std::getenv("SLOWSHOT_TEST_BINARY") + "' " + args;
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

Json Dump(const std::string& store) {
    int code = -1;
    const std::string out = RunGame("store dump --store " + store, code);
    EXPECT_EQ(code, 0) << out;
    return Json::parse(out, nullptr, false);
}

// A saved int as `store dump` shows it; -1 when the key is missing.
int Saved(const Json& dump, const char* key) {
    return dump.is_object() && dump.contains(key) ? dump[key].value("value", -1) : -1;
}

// The main balance after the last wallet change of the level with that number.
int BalanceAfterLevel(const std::vector<Json>& log, int level) {
    int balance = -1;
    for (const Json& e : log)
        if (e["event"] == "money" && e["currency"] == "MainCurrency" && e["level"] == level)
            balance = e["balance"];
    return balance;
}

class WinSaveKill : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    void SetUp() override {
        if (!std::getenv("SLOWSHOT_TEST_BINARY")) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(WinSaveKill, AKillRightAfterTheWinsSaveKeepsTheCoinsOnceAndPlaysTheNextLevel) {
    const std::string store = Path("S"), first = Path("first.jsonl"), second = Path("second.jsonl");
    // The first save line with coins in it is the save of the first win (a fresh store has none before).
    const pid_t pid = StartStoppable({"--log-level", "error", "--headless", "--autoplay", "--levels", "3",
                                      "--seed", "7", "--store", store, "--events", first},
                                     "\"event\":\"save\"", "\"moneys\":0,");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    if (!WIFSTOPPED(status)) {
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) kill(pid, SIGKILL);
        FAIL() << "the game never wrote a save line with coins";
    }
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::vector<Json> log = EventLog(first);
    ASSERT_FALSE(log.empty());
    const Json& save = log.back();
    ASSERT_EQ(save["event"], "save") << "the game stopped right after its save line";
    const int earned = BalanceAfterLevel(log, 1);
    ASSERT_GT(earned, 0) << "level 1 pays for its kills";

    // What the win committed: the next level and the coins, and the save line says so.
    const Json stored = Dump(store);
    EXPECT_EQ(Saved(stored, "Stage"), 2) << "the advance is saved with the win's coins, in one commit";
    EXPECT_EQ(Saved(stored, "moneys"), earned);
    EXPECT_EQ(save.value("stage", -1), Saved(stored, "Stage")) << "the save line logs what the store holds";
    EXPECT_EQ(save.value("moneys", -1), Saved(stored, "moneys"));
    EXPECT_EQ(save.value("committed", false), true);

    // Started again, the game plays level 2, and the coins of level 1 are there once.
    int code = -1;
    RunGame("--log-level error --headless --autoplay --levels 1 --seed 7 --store " + store + " --events " +
                second,
            code);
    ASSERT_EQ(code, 0);
    const std::vector<Json> again = EventLog(second);
    auto run =
        std::find_if(again.begin(), again.end(), [](const Json& e) { return e["event"] == "onGameRunned"; });
    ASSERT_NE(run, again.end());
    EXPECT_EQ((*run).value("level", -1), 2) << "the won level is not played again";
    int secondEarnings = 0;
    for (const Json& e : again)
        if (e["event"] == "money" && e["currency"] == "MainCurrency") secondEarnings = e["stageMoneys"];
    ASSERT_GT(secondEarnings, 0);
    const Json after = Dump(store);
    EXPECT_EQ(Saved(after, "Stage"), 3);
    EXPECT_EQ(Saved(after, "moneys"), earned + secondEarnings) << "level 1 is paid once";
}

}  // namespace
