// The `slowshot` executable given hostile input, as a user or a fuzzer would give it: broken pointer
// scripts, pack lists and settings with numbers no double holds, endless devices, documents nested a
// hundred thousand levels deep, nonsense settings and command lines. Each is one clear line naming the file
// (or option) and where, and exit code 1: never a signal, never a hang, never a memory blow-up.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Runs the real executable through a shell and judges it by its output and how it ended. A case's
// prepare function writes its files through Scratch and returns the arguments, RunSlowshot turns
// them into an Outcome, and the test compares that with the case's expected parts. Files have to
// be written before the command starts, so a failure while preparing ends the test before the run.
// The binary's path comes from the SLOWSHOT_TEST_BINARY environment variable, and without it the
// cases are skipped.
struct Outcome {
    bool signalled = false;
    // A real exit status lies between 0 and 255, so -1 marks a run that did not start or did not
    // exit normally, and it cannot pass for the expected 1.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

Outcome RunSlowshot(const std::string& args) {
    Outcome r;
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    if (!bin) return r;
    // The quotes keep a binary path with spaces in one piece. The arguments are pasted in bare so
    // that the shell splits them into words, which means a path inside them must hold no spaces or
    // shell characters.
    const std::string command = std::string("'") + bin + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    // Reads to the end of the output before pclose, so the program cannot stall on a full pipe
    // while it is being waited for.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    // This is a wait status, not an exit code, and needs the W macros to be read. A segmentation
    // fault (signal 11) passed on by the shell shows up as exit status 139, which is 128 + 11.
    const int status = pclose(pipe);
    // The shell reports a child killed by a signal as 128 + the signal.
    r.signalled = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// What a case works in: a scratch folder, and a copy of the shipped assets made on demand.
class Scratch {
public:
    explicit Scratch(const fs::path& root) : root_(root) {}
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    // Creates missing parent folders and replaces a file that is already there, which is how Edit
    // puts its changed text back.
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary | std::ios::trunc) << text;
    }
    // The shipped assets, copied once; `edit` then changes one file of the copy.
    std::string Assets() const {
        // An existing folder is taken as the finished copy, so edits survive later calls. For the
        // same reason a case must call Assets() before it writes a file of its own under assets/:
        // otherwise that file alone would create the folder and the copy would be skipped.
        if (!fs::exists(root_ / "assets"))
            fs::copy(SLOWSHOT_ASSETS_DIR, root_ / "assets", fs::copy_options::recursive);
        return Path("assets");
    }
    void Edit(const std::string& file, const std::string& from, const std::string& to) const {
        Assets();
        std::ifstream in(root_ / "assets" / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        // If the shipped file no longer contains the text, the case fails here instead of running
        // with unspoiled settings. The assertion returns from Edit alone, so the test body has to
        // ask for fatal failures itself.
        ASSERT_NE(at, std::string::npos) << file << " has no " << from;
        // Replaces the first occurrence and leaves later ones as they are.
        text.replace(at, from.size(), to);
        Write("assets/" + file, text);
    }

private:
    fs::path root_;
};

struct BadInput {
    const char* name;
    // Prepares the files and returns the command line (after the binary).
    std::function<std::string(const Scratch&)> prepare;
    // Each part is searched for in the whole output, so their order does not matter.
    std::vector<std::string> expected;  // parts of the output, each naming what and where
};

std::ostream& operator<<(std::ostream& os, const BadInput& b) {
    return os << b.name;
}

// Repeats open, then inner, then close: Nested("[", "]", 3, "1") gives [[[1]]].
std::string Nested(const std::string& open, const std::string& close, int depth, const std::string& inner) {
    std::string s;
    s.reserve((open.size() + close.size()) * static_cast<size_t>(depth) + inner.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// A short headless run that replays `script`.
std::string ScriptRun(const Scratch& s, const std::string& script) {
    s.Write("s.jsonl", script);
    return "--headless --frames 20 --store " + s.Path("store.db") + " --script " + s.Path("s.jsonl");
}

// A pack list of the shipped first level plus one more entry.
std::string PacksWith(const std::string& extraStage) {
    // Kept on one line without a line break, because the expected messages count columns in it.
    return R"({"stagesPacks": [{"name": "p", "stageData": [{"path": "Assets/Resources/levels/level_01.json"},)" +
           extraStage + "]}]}";
}

const BadInput kCases[] = {
    {"ScriptActionIsNotText",
     [](const Scratch& s) { return ScriptRun(s, "{\"frame\": 2, \"action\": 5, \"position\": [1, 2]}\n"); },
     {"s.jsonl: line 1: \"action\" must be the text"}},
    {"ScriptTimeBeyondAnyRun",
     [](const Scratch& s) { return ScriptRun(s, "{\"time\": 1e300, \"action\": \"release\"}\n"); },
     {"s.jsonl: line 1: \"time\" must be a number of seconds from 0 to"}},
    {"ScriptLineWithoutEnd",
     [](const Scratch& s) {
         return ScriptRun(s, "{\"frame\": 1, \"action\": \"release\"}\n" + std::string(1 << 20, ' ') + "\n");
     },
     {"s.jsonl: line 2: longer than 64.0 KiB"}},
    {"PackListNumberNoDoubleHolds",
     [](const Scratch& s) {
         // The fixed start of the list takes 95 columns and {"eventsNumber": with its space takes
         // 17 more, so 1e400 begins at column 113. A change to either text moves the expected
         // column. The largest double is about 1.8e308.
         s.Write("packs.json",
                 PacksWith(R"({"eventsNumber": 1e400, "path": "Assets/Resources/levels/level_02.json"})"));
         return "levels check --packs " + s.Path("packs.json");
     },
     {"packs.json: not valid JSON: the number 1e400 at line 1, column 113 is too large"}},
    {"PackListIsAnEndlessDevice",
     [](const Scratch&) { return std::string("levels check --packs /dev/zero"); },
     {"/dev/zero: more than the 64 MiB a data file may hold"}},
    {"PackListIsRandomBytesForEver",
     [](const Scratch&) { return std::string("levels plan --count 3 --packs /dev/urandom"); },
     {"/dev/urandom: more than the 64 MiB a data file may hold"}},
    {"PackListNestedAHundredThousandDeep",
     [](const Scratch& s) {
         // The outer object is level 1 and the first bracket, at column 17, is level 2. Level 257,
         // the first beyond the limit of 256, is therefore at column 272.
         s.Write("packs.json", "{\"stagesPacks\": " + Nested("[", "]", 100000, "") + "}");
         return "levels check --packs " + s.Path("packs.json");
     },
     {"packs.json: arrays and objects nested deeper than 256 levels (at line 1, column 272)"}},
    {"LevelFieldNestedAHundredThousandDeep",
     [](const Scratch& s) {
         s.Assets();
         s.Write("assets/levels/deep.json",
                 R"({"name": "Deep", "components": [{"type": "Stage", "spawnPoint": )" +
                     Nested("[", "]", 100000, "1") + "}]}");
         s.Write("packs.json", PacksWith(R"({"path": "Assets/Resources/levels/deep.json"})"));
         return "levels check --packs " + s.Path("packs.json") + " --assets " + s.Assets();
     },
     {"levels/deep: error: ", "levels/deep.json: arrays and objects nested deeper than 256 levels"}},
    {"LevelChildrenNestedAHundredThousandDeep",
     [](const Scratch& s) {
         s.Assets();
         // Each repeat opens an object and an array, so it adds two levels: 128 repeats reach 256,
         // and the 129th goes past the limit.
         s.Write("assets/levels/deep.json", Nested(R"({"name": "Box", "children": [)", "]}", 100000, "{}"));
         s.Write("packs.json", PacksWith(R"({"path": "Assets/Resources/levels/deep.json"})"));
         return "levels check --packs " + s.Path("packs.json") + " --assets " + s.Assets();
     },
     {"levels/deep: error: ", "nested deeper than 256 levels"}},
    {"PhysicsNumberNoDoubleHolds",
     [](const Scratch& s) {
         s.Edit("settings/physics.json", "[0, -9.81, 0]", "[0, -9.81e400, 0]");
         return "levels check --assets " + s.Assets();
     },
     {"settings: error: physics settings", "physics.json': not valid JSON: the number -9.81e400 at line 2"}},
    {"GravityOutOfRange",
     [](const Scratch& s) {
         // Unlike -9.81e400 this fits a double and is valid JSON, so it is the range check that
         // has to refuse it.
         s.Edit("settings/physics.json", "[0, -9.81, 0]", "[0, -981000, 0]");
         return "levels check --assets " + s.Assets();
     },
     {"settings: error: physics settings", "'gravity' [0,-981000,0] is not a finite pull"}},
    {"BulletSpeedNegative",
     [](const Scratch& s) {
         s.Edit("settings/Settings.json", "\"bulletSpeed\": 650.0", "\"bulletSpeed\": -650.0");
         return "levels check --assets " + s.Assets();
     },
     {"settings: error: settings/Settings.json: /bulletSpeed: -650.0 is outside 1 to 100000"}},
    {"WindowSizeZero",
     [](const Scratch&) { return std::string("--headless --window-size 0x0"); },
     {"--window-size: '0x0' is not WIDTHxHEIGHT"}},
    {"WindowSizeWithoutHeight",
     [](const Scratch&) { return std::string("--window-size 10x"); },
     {"--window-size: '10x' is not WIDTHxHEIGHT"}},
    {"UnknownLogLevel",
     [](const Scratch&) { return std::string("--headless --log-level loud"); },
     {"--log-level: loud not in {debug,info,warning,error,off}"}},
    {"NegativeSeed",
     [](const Scratch&) { return std::string("--headless --seed -1"); },
     {"--seed: '-1' is not a whole number from 0 to 18446744073709551615"}},
    {"OverlongSeed",
     [](const Scratch&) { return std::string("--headless --seed 184467440737095516160"); },
     {"--seed: '184467440737095516160' is not a whole number"}},
    {"ScreenshotWithoutColon",
     [](const Scratch&) { return std::string("--headless --screenshot-at nocolon"); },
     {"--screenshot-at: 'nocolon' has no colon: write FRAME:PATH"}},
    {"MissingAssetsFolderHeadless",
     [](const Scratch& s) {
         return "--headless --frames 5 --store " + s.Path("store.db") + " --assets " + s.Path("none");
     },
     {"--assets " + std::string("/"), "none: no such folder; the game cannot start"}},
    {"MissingAssetsFolderWindowed",
     [](const Scratch& s) {
         return "--frames 5 --store " + s.Path("store.db") + " --assets " + s.Path("none");
     },
     {"none: no such folder; the game cannot start"}},
    {"MissingAssetsFolderForTheCheck",
     [](const Scratch& s) { return "levels check --assets " + s.Path("none"); },
     {"none: no such folder"}},
};

class BadInputProcess : public ::testing::TestWithParam<BadInput> {
protected:
    testing_support::TempDir dir;
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!std::getenv("SLOWSHOT_TEST_BINARY")) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    }
};

TEST_P(BadInputProcess, IsAClearLineAndExitCodeOne) {
    const Scratch scratch(dir.path());
    const std::string args = GetParam().prepare(scratch);
    // Catches a failed Edit inside prepare, which still returns its arguments as if nothing had
    // happened.
    if (HasFatalFailure()) return;
    const Outcome r = RunSlowshot(args);
    // Shortened for the failure messages; the checks below search the full output.
    const std::string shown = r.output.size() > 4000 ? r.output.substr(0, 4000) + "..." : r.output;
    EXPECT_FALSE(r.signalled) << shown;
    EXPECT_EQ(r.exitCode, 1) << shown;
    for (const std::string& part : GetParam().expected)
        EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << shown;
    // AddressSanitizer itself exits with 1 by default, so the exit code alone would let its report
    // pass as a proper refusal.
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << shown;
    // UndefinedBehaviorSanitizer prints "runtime error" and by default carries on, so the program
    // could still end with the expected code.
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputProcess, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
