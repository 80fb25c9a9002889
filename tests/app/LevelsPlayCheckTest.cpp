// The play check of the level tools: every level played by the bot under several seeds, each play its own
// process. A stand-in executable (a shell script that writes the event log a play would) shows how lost,
// hung and crashed plays are told apart; the real binary plays the shipped packs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/LevelsPlayCheck.h"
#include "support/EngineTest.h"

namespace {

// Plays "levels/good" as won under every seed; "levels/hard" is lost in "Area 2" under seed 2 and hangs
// (exit code 3, no end) under seed 3; "levels/broken" is lost before any area under seed 1 and crashes
// under the others.
constexpr const char* kStandIn = R"(#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in
    --level) level=$2; shift ;;
    --seed) seed=$2; shift ;;
    --events) events=$2; shift ;;
  esac
  shift
done
area() { echo "{\"event\":\"onAreaStarted\",\"area\":\"$1\"}" >>"$events"; }
done_() { echo "{\"event\":\"onAreaСompleted\",\"area\":\"$1\"}" >>"$events"; }
case "$level:$seed" in
  levels/good:*|levels/hard:1) area "Area 1"; done_ "Area 1"; echo '{"event":"onGameFinished"}' >>"$events" ;;
  levels/hard:2) area "Area 1"; done_ "Area 1"; area "Area 2"; echo '{"event":"onGameFailed"}' >>"$events" ;;
  levels/hard:3) area "Area 1"; exit 3 ;;
  levels/broken:1) echo '{"event":"onGameFailed"}' >>"$events" ;;
  *) kill -SEGV $$ ;;
esac
)";

TEST(LevelsPlayCheck, EachPlayNotWonNamesWhereItWasLostAndALevelWonUnderNoSeedStandsOut) {
    testing_support::TempDir dir;
    const auto exe = dir / "standin.sh";
    std::ofstream(exe) << kStandIn;
    chmod(exe.c_str(), 0755);
    app::PlayCheckOptions o;
    o.executable = exe;
    o.seeds = 3;
    o.parallel = 2;
    const auto results = app::PlayLevels({"levels/good", "levels/hard", "levels/broken"}, o);
    ASSERT_EQ(results.size(), 3u);

    EXPECT_EQ(results[0].won, 3);
    EXPECT_TRUE(results[0].warnings.empty());

    EXPECT_EQ(results[1].won, 1);
    ASSERT_EQ(results[1].warnings.size(), 2u);
    EXPECT_EQ(results[1].warnings[0], "warning: seed 2: the bot lost in area \"Area 2\"");
    EXPECT_EQ(results[1].warnings[1], "warning: seed 3: the play did not end within five simulated minutes");

    EXPECT_EQ(results[2].won, 0);
    EXPECT_EQ(results[2].seeds, 3);
    EXPECT_EQ(results[2].lostIn.at("the bot lost before any area"), 1);
    EXPECT_EQ(results[2].lostIn.at("the play stopped with exit code 139"), 2) << "killed by SIGSEGV";
}

TEST(LevelsPlayCheck, TheShippedPacksAreWonByTheBot) {
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    if (!bin) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    FILE* pipe =
        popen((std::string("'") + bin + "' levels check --play --seeds 1 --log-level off").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
    EXPECT_NE(out.find(" 0 errors, 0 warnings"), std::string::npos) << out;
    EXPECT_NE(out.find("plays won of"), std::string::npos) << out;
}

}  // namespace
