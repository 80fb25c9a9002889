// The headless runner's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

struct CommandLine {
    std::vector<std::string> args;
    bool parses;
    std::string autoplay;
    int levels;
    int64_t frames;
};

class RunnerOptions : public ::testing::TestWithParam<CommandLine> {};

TEST_P(RunnerOptions, ParseAsARunnerExpects) {
    CLI::App cli;
    app::AppOptions o;
    app::AddCommonOptions(cli, o);
    std::vector<std::string> argv = GetParam().args;
    std::reverse(argv.begin(), argv.end());  // CLI11 takes the arguments last-first
    bool ok = true;
    try {
        cli.parse(argv);
    } catch (const CLI::ParseError&) {
        ok = false;
    }
    ASSERT_EQ(ok, GetParam().parses);
    if (!ok) return;
    EXPECT_EQ(o.autoplay, GetParam().autoplay);
    EXPECT_EQ(o.levels, GetParam().levels);
    EXPECT_EQ(o.frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, RunnerOptions,
    ::testing::Values(
        CommandLine{{"--headless"}, true, "", 0, -1},
        CommandLine{{"--headless", "--autoplay", "--levels", "10"}, true, "win", 10, -1},
        CommandLine{{"--headless", "--autoplay=miss", "--frames", "900"}, true, "miss", 0, 900},
        CommandLine{{"--headless", "--autoplay=win"}, true, "win", 0, -1},
        CommandLine{{"--headless", "--autoplay=lose"}, false, "", 0, -1},
        CommandLine{{"--headless", "--levels", "2", "--frames", "10"}, false, "", 0, -1},
        CommandLine{{"--headless", "--levels", "0"}, false, "", 0, -1}));

TEST(RunnerOptionsFiles, EventsAndScriptPathsAreKeptAndAMissingScriptIsRefused) {
    {
        CLI::App cli;
        app::AppOptions o;
        app::AddCommonOptions(cli, o);
        cli.parse(std::vector<std::string>{"events.jsonl", "--events"});
        EXPECT_EQ(o.eventsPath, "events.jsonl");
    }
    CLI::App cli;
    app::AppOptions o;
    app::AddCommonOptions(cli, o);
    EXPECT_THROW(cli.parse(std::vector<std::string>{"/no/such/script.jsonl", "--script"}), CLI::ParseError);
}

}  // namespace
