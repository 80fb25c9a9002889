/*
 * Checks the plan command by calling app::RunLevelsPlan inside the test process, with string
 * streams in place of the console. Plan() splits the output into lines and parses them as JSON, so
 * the tests can compare levels, paths and counts with the pack list in the data folder. Valid runs
 * cover order, counting, seeding, the default list and a warning, while the parameterised cases
 * cover bad input, which must end with code 1 and an error text.
 */
#include "app/LevelsPlanCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

std::filesystem::path Data(const std::string& name) {
    return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "levels") / "data" / name;
}

struct PlanRun {
    int code = 0;
    std::string out, err;
    std::vector<nlohmann::json> lines;
};

// An empty packs string makes the command take the list at defaults. An output line that is not
// JSON throws in parse and fails the test, so warnings have to go to err.
PlanRun Plan(int count, const std::string& packs, uint64_t seed = 1,
             const std::filesystem::path& defaults = {}) {
    PlanRun r;
    std::ostringstream out, err;
    r.code = app::RunLevelsPlan(count, packs, defaults, seed, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line));
    return r;
}

size_t ScratchFolders() {
    size_t n = 0;
    // rfind with start position 0 can match only at the beginning, so this counts the entries
    // whose name starts with the prefix.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        n += e.path().filename().string().rfind("slowshot-levels-plan-", 0) == 0;
    return n;
}

// Points the temp folder at a private one for the test, so plans run by other tests at the same time do not
// show up in the count.
class PrivateTempFolder {
public:
    // The order matters: the old value is copied before setenv can invalidate the pointer from
    // getenv, the path is built under the old temp folder, and the folder exists before TMPDIR
    // names it, because temp_directory_path reports a missing folder as an error.
    PrivateTempFolder() {
        const char* old = std::getenv("TMPDIR");
        if (old) old_ = old;
        path_ = std::filesystem::temp_directory_path() / ("slowshot-plan-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~PrivateTempFolder() {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
    std::optional<std::string> old_;
};

TEST(LevelsPlan, WorkedExample2) {
    PrivateTempFolder tmp;
    const size_t foldersBefore = ScratchFolders();
    const PlanRun r = Plan(11, Data("worked_example_2.json").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.lines.size(), 11u);
    const auto packs = nlohmann::json::parse(std::ifstream(Data("worked_example_2.json")))["stagesPacks"];
    std::vector<int> counted;
    std::vector<std::string> stages;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const auto& l = r.lines[i];
        EXPECT_EQ(l["level"], static_cast<int>(i) + 1);
        const auto& entry = packs[l["packIndex"].get<size_t>()]["stageData"][l["inPackIndex"].get<size_t>()];
        EXPECT_EQ(l["path"], entry["path"]) << "the indexes name the stage printed";
        EXPECT_EQ(l["eventsNumber"], entry["eventsNumber"]);
        counted.push_back(l["countedNumber"]);
        const std::string path = l["path"];
        // Relies on two-character stage names: "Assets/Resources/levels/A1.prefab" gives "A1".
        stages.push_back(path.substr(path.rfind('/') + 1, 2));
    }
    // Eleven levels are the first pass of six and one loop of five, since B1 is left out of the
    // loop.
    EXPECT_EQ(counted, (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(std::vector<std::string>(stages.begin(), stages.begin() + 6),
              (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "B3"}));
    EXPECT_EQ(stages[7], "A2");
    EXPECT_EQ((std::set<std::string>{stages[6], stages[8]}), (std::set<std::string>{"A1", "A3"}));
    EXPECT_EQ((std::set<std::string>{stages[9], stages[10]}), (std::set<std::string>{"B2", "B3"}));
    EXPECT_EQ(ScratchFolders(), foldersBefore) << "the scratch store is removed";
}

TEST(LevelsPlan, IsRepeatableUnderASeedAndShuffledAcrossSeeds) {
    const std::string packs = Data("worked_example_2.json").string();
    const PlanRun a = Plan(40, packs, 7);
    EXPECT_EQ(Plan(40, packs, 7).out, a.out);
    bool anotherOrder = false;
    // Seeds 1 to 6 leave out the reference seed 7, and the search stops at the first output that
    // differs.
    for (uint64_t seed = 1; seed <= 6 && !anotherOrder; ++seed)
        anotherOrder = Plan(40, packs, seed).out != a.out;
    EXPECT_TRUE(anotherOrder) << "the loop is shuffled by the seeded generator";
}

TEST(LevelsPlan, DefaultPackListWhenNoneIsGiven) {
    const PlanRun r = Plan(3, "", 1, Data("worked_example_2.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[2]["path"], "Assets/Resources/levels/A3.prefab");
}

TEST(LevelsPlan, WarnsAndShowsTheRotatedLoop) {
    const PlanRun r = Plan(12, Data("rotated_excluded.json").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: stage \"Assets/Resources/levels/C.prefab\""), std::string::npos) << r.err;
    bool loopPlaysC = false;
    // Levels up to 5 do not count, so that a play of C in the first pass cannot satisfy the check.
    for (const auto& l : r.lines)
        loopPlaysC = loopPlaysC || (l["level"] > 5 && l["path"] == "Assets/Resources/levels/C.prefab");
    EXPECT_TRUE(loopPlaysC) << "the plan shows what the game does: " << r.out;
}

struct InvalidCase {
    const char* name;
    int count;
    const char* file;
    const char* error;
};
class LevelsPlanInvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(LevelsPlanInvalidTest, IsAClearErrorWithExitCodeOne) {
    const PlanRun r = Plan(GetParam().count, Data(GetParam().file).string());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
}

// The names become test name suffixes, so they must be unique and free of spaces. NegativeCount
// uses a good file, which leaves the count as its only fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelsPlanInvalidTest,
    ::testing::Values(InvalidCase{"AllLoopExcluded", 5, "all_loop_excluded.json", "error:"},
                      InvalidCase{"BadJson", 5, "bad_json.json", "not valid JSON"},
                      InvalidCase{"MissingFile", 5, "missing.json", "cannot read"},
                      InvalidCase{"NegativeCount", -1, "worked_example_2.json", "--count"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
