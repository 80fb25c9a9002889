// The headless runner's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/CommandLine.h"

namespace {

// Checks how argument lists become options, without starting a game. In both tables each row is
// parsed by its own CLI::App, whose results land in an app::AppOptions, and those fields are then
// compared with the row. The first table also covers lines that must be refused, while the second
// asks which subcommand was recognised. CLI11 wants a vector in reverse order, so a list has to be
// turned round before parse.
struct CommandLine {
    std::vector<std::string> args;
    bool parses;
    std::string autoplay;
    int levels;
    // -1 is what stays when --frames is not given, which keeps it apart from an explicit 0: the
    // row with "--frames", "0" expects 0.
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
    // A refused line ends here, so the last three values of such a row are not compared with
    // anything.
    if (!ok) return;
    EXPECT_EQ(o.autoplay, GetParam().autoplay);
    EXPECT_EQ(o.levels, GetParam().levels);
    EXPECT_EQ(o.frames, GetParam().frames);
}

// A bare --autoplay must come out as "win", even with another option right behind it. The mode is
// matched whole and by case: "human" passes, "Human" and "humanlike" do not.
INSTANTIATE_TEST_SUITE_P(
    Flags, RunnerOptions,
    ::testing::Values(CommandLine{{"--headless"}, true, "", 0, -1},
                      CommandLine{{"--headless", "--autoplay", "--levels", "10"}, true, "win", 10, -1},
                      CommandLine{{"--headless", "--autoplay=miss", "--frames", "900"}, true, "miss", 0, 900},
                      CommandLine{{"--headless", "--autoplay=win"}, true, "win", 0, -1},
                      CommandLine{{"--headless", "--autoplay=lose"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--autoplay=human", "--levels", "1"}, true, "human", 1, -1},
                      CommandLine{{"--headless", "--autoplay=Human"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--autoplay=humanlike"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--levels", "2", "--frames", "10"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--levels", "0"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--frames", "-5"}, false, "", 0, -1},
                      CommandLine{{"--headless", "--frames", "0"}, true, "", 0, 0},
                      CommandLine{{"--headless", "--levels", "100001"}, false, "", 0, -1}));

TEST(RunnerOptionsFiles, EventsAndScriptPathsAreKeptAndAMissingScriptIsRefused) {
    {
        CLI::App cli;
        app::AppOptions o;
        app::AddCommonOptions(cli, o);
        // Written by hand in reverse: this is the command line --events events.jsonl.
        cli.parse(std::vector<std::string>{"events.jsonl", "--events"});
        EXPECT_EQ(o.eventsPath, "events.jsonl");
    }
    CLI::App cli;
    app::AppOptions o;
    app::AddCommonOptions(cli, o);
    EXPECT_THROW(cli.parse(std::vector<std::string>{"/no/such/script.jsonl", "--script"}), CLI::ParseError);
}

}  // namespace

namespace {

// The tools' subcommands, with the common options before or after them.
struct ToolLine {
    std::vector<std::string> args;
    const char* parsed;  // "dump", "get", "check", "plan" or "game"
    // Empty when the row has no --store, because the option must then leave the path as it was.
    std::string store;
    std::string assets;
};

// Lets GoogleTest print a row as its command line instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const ToolLine& t) {
    for (const auto& a : t.args) os << a << ' ';
    return os;
}

class ToolCommandLine : public ::testing::TestWithParam<ToolLine> {};

TEST_P(ToolCommandLine, FindsTheSubcommandAndTheCommonOptionsWhereverTheyStand) {
    CLI::App cli;
    app::AppOptions o;
    app::ToolCommands t;
    app::BuildCommandLine(cli, o, t);
    std::vector<std::string> argv = GetParam().args;
    std::reverse(argv.begin(), argv.end());
    // Stops the test on a refused line, since the parsed() answers below mean nothing after a
    // failed parse.
    ASSERT_NO_THROW(cli.parse(argv));
    // "game" is what remains when none of the four subcommands was parsed.
    const std::string which = t.dump->parsed()    ? "dump"
                              : t.get->parsed()   ? "get"
                              : t.check->parsed() ? "check"
                              : t.plan->parsed()  ? "plan"
                                                  : "game";
    EXPECT_EQ(which, GetParam().parsed);
    EXPECT_EQ(o.storePath, GetParam().store);
    EXPECT_EQ(o.assetsPath, GetParam().assets);
}

// The first two rows hold the same words with --store after and before the subcommand, and must
// give the same result.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCommandLine,
    ::testing::Values(ToolLine{{"store", "dump", "--store", "S"}, "dump", "S", ""},
                      ToolLine{{"--store", "S", "store", "dump"}, "dump", "S", ""},
                      ToolLine{{"store", "get", "Stage", "--store", "S"}, "get", "S", ""},
                      ToolLine{{"levels", "check", "--assets", "A"}, "check", "", "A"},
                      ToolLine{{"levels", "plan", "--count", "3", "--assets", "A"}, "plan", "", "A"},
                      ToolLine{{"--headless", "--store", "S"}, "game", "S", ""}));

}  // namespace
