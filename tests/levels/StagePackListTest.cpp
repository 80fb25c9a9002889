/*
 * Tests how a stage pack list is read and checked, from JSON text or a file up to its use by
 * StageManager. ReadFile and ParseText return an optional list and write their findings into a
 * Report, CheckSequencing adds to that same Report, and the Validate functions return a Report
 * alone. Two tables of cases cover failures and warnings: a bad list must give exactly one error,
 * while a list with warnings still passes. The last tests load lists through a StageManager and
 * count the log lines.
 */
#include "levels/StagePackList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "levels/StageManager.h"
#include "support/EngineTest.h"

namespace {

using Level = eng::log::Level;

std::filesystem::path Data(const std::string& name) {
    return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "levels") / "data" / name;
}

// Both parts must stand in the same line: "pack 1" in one warning and "first pass" in another do
// not make a match.
bool AnyContains(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(StagePackList, ReadsEveryFieldByName) {
    StagePackList::Report report;
    const auto list = StagePackList::ReadFile(Data("worked_example_2.json"), report);
    // Stops the test if no list came back, since using -> on an empty optional below is undefined
    // behaviour.
    ASSERT_TRUE(list.has_value()) << Joined(report.lines());
    EXPECT_EQ(list->outType, StageManager::OutType::Mix);
    ASSERT_EQ(list->stagesPacks.size(), 2u);
    EXPECT_EQ(list->stagesPacks[1].name, "B");
    ASSERT_EQ(list->stagesPacks[1].stageData.size(), 3u);
    const auto& b1 = list->stagesPacks[1].stageData[0];
    EXPECT_EQ(b1.eventsNumber, 4);
    EXPECT_TRUE(b1.exludeFromLoop);
    EXPECT_FALSE(b1.exludeFromCount);
    EXPECT_FALSE(b1.exludeFromShuffle);
    EXPECT_EQ(b1.path, "Assets/Resources/levels/B1.prefab");
    EXPECT_TRUE(list->stagesPacks[0].stageData[1].exludeFromShuffle);
    EXPECT_TRUE(list->stagesPacks[1].stageData[2].exludeFromCount);
    // CheckSequencing adds to the report that ReadFile was given, so the next line covers both
    // steps.
    StagePackList::CheckSequencing(*list, report);
    EXPECT_TRUE(report.errors.empty() && report.warnings.empty()) << Joined(report.lines());
}

TEST(StagePackList, MissingKeysTakeTheirDefaults) {
    StagePackList::Report report;
    const auto list = StagePackList::ParseText(
        R"({"outType": "Repeat",
            "stagesPacks": [{"stageData": [{"path": "Assets/Resources/x.prefab"}]}, {}]})",
        report);
    ASSERT_TRUE(list.has_value()) << Joined(report.lines());
    EXPECT_EQ(list->outType, StageManager::OutType::Repeat);
    ASSERT_EQ(list->stagesPacks.size(), 2u);
    EXPECT_EQ(list->stagesPacks[0].name, "");
    EXPECT_EQ(list->stagesPacks[0].stageData[0],
              (StageManager::StageData{0, false, false, false, "Assets/Resources/x.prefab"}));
    EXPECT_TRUE(list->stagesPacks[1].stageData.empty()) << "a pack without a stage array has no stages";
}

TEST(StagePackList, CommentsAreAllowedAsInEveryOtherAsset) {
    StagePackList::Report report;
    // Standard JSON has no comments, so the reader has to skip both the line form and the block
    // form; a strict parse would reject this text.
    const auto list = StagePackList::ParseText(
        R"({
            // The shipped list opens with a note like this one.
            "stagesPacks": [{"stageData": [{"path": "Assets/Resources/x.prefab"}]}]  /* one pack */
        })",
        report);
    ASSERT_TRUE(list.has_value()) << Joined(report.lines());
    ASSERT_EQ(list->stagesPacks.size(), 1u);
    EXPECT_EQ(list->stagesPacks[0].stageData[0].path, "Assets/Resources/x.prefab");
}

struct BadCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and made of
    // letters, digits or underscores only.
    const char* name;
    const char* text;
    const char* error;  // a part of the one expected error
};

class BadPackListTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPackListTest, IsOneClearError) {
    const auto report = StagePackList::ValidatePackListText(GetParam().text);
    // A broken part must not set off a second error: PacksNotAnArray holds no stage either, yet
    // must report only the wrong type. The assertion also guards the errors[0] below.
    ASSERT_EQ(report.errors.size(), 1u) << Joined(report.lines());
    EXPECT_NE(report.errors[0].find(GetParam().error), std::string::npos) << report.errors[0];
    EXPECT_FALSE(report.ok());
}

// Adjacent string literals are joined, so extra lands inside the one stage object. For
// NegativeEvents the result is a pack P with one stage that has eventsNumber -1 and a path. The
// caller writes the comma before PATH.
#define STAGE(extra) "{\"stagesPacks\": [{\"name\": \"P\", \"stageData\": [{" extra "}]}]}"
#define PATH "\"path\": \"Assets/Resources/levels/a.prefab\""

// The cases run from broken syntax through wrong types to lists that are well formed but cannot be
// played. In the last one the only stage is excluded from the loop, so the loop has no stage left
// to choose.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadPackListTest,
    ::testing::Values(
        BadCase{"BadJson", "{\"outType\": \"Mix\", \"stagesPacks\": [", "not valid JSON"},
        BadCase{"NotAnObject", "[1, 2]", "not a JSON object"},
        BadCase{"UnknownOutType",
                "{\"outType\": \"Shuffle\", \"stagesPacks\": [{\"stageData\": [{" PATH "}]}]}",
                "outType is \"Shuffle\""},
        BadCase{"PacksNotAnArray", "{\"stagesPacks\": {}}", "stagesPacks is object"},
        BadCase{"PackNotAnObject", "{\"stagesPacks\": [3]}", "stagesPacks[0] is number"},
        BadCase{"StagesNotAnArray", "{\"stagesPacks\": [{\"stageData\": \"a\"}]}", "stageData is string"},
        BadCase{"NegativeEvents", STAGE("\"eventsNumber\": -1, " PATH), "eventsNumber is -1"},
        BadCase{"FractionalEvents", STAGE("\"eventsNumber\": 1.5, " PATH), "not a whole number"},
        BadCase{"TextEvents", STAGE("\"eventsNumber\": \"3\", " PATH), "not a whole number"},
        BadCase{"FlagNotBool", STAGE("\"exludeFromLoop\": \"yes\", " PATH), "exludeFromLoop is \"yes\""},
        BadCase{"NoPath", STAGE("\"eventsNumber\": 1"), "stageData[0] has no path"},
        BadCase{"EmptyPath", STAGE("\"path\": \"\""), "path is \"\""},
        BadCase{"NoStage", "{\"outType\": \"Mix\"}", "no stage"},
        BadCase{"EveryStageLoopExcluded", STAGE("\"exludeFromLoop\": true, " PATH), "never end"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StagePackList, FileErrors) {
    auto report = StagePackList::ValidatePackListFile(Data("bad_json.json"));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("not valid JSON"), std::string::npos);
    // A file that cannot be read gives an error in the report, naming the file, rather than an
    // exception.
    report = StagePackList::ValidatePackListFile(Data("no_such_file.json"));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("no_such_file.json"), std::string::npos);
    report = StagePackList::ValidatePackListFile(Data("all_loop_excluded.json"));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("exludeFromLoop"), std::string::npos);
}

struct WarnCase {
    const char* name;
    const char* text;
    std::vector<std::pair<const char*, const char*>> expected;  // each: two parts of one warning
};

class PackListWarningTest : public ::testing::TestWithParam<WarnCase> {};

TEST_P(PackListWarningTest, NamesTheStage) {
    const auto report = StagePackList::ValidatePackListText(GetParam().text);
    EXPECT_TRUE(report.ok()) << Joined(report.lines());
    EXPECT_EQ(report.warnings.size(), GetParam().expected.size()) << Joined(report.warnings);
    for (const auto& [a, b] : GetParam().expected)
        EXPECT_TRUE(AnyContains(report.warnings, a, b)) << a << " / " << b;
}

// The flags text follows the closing quote of the path, so a flag must bring its own leading
// comma, as LOOPX and SHUFX do. That lets flags be left out or written side by side.
#define S(name, flags) "{\"path\": \"Assets/Resources/levels/" name ".prefab\"" flags "}"
#define PACK(stages) "{\"name\": \"p\", \"stageData\": [" stages "]}"
#define LIST(mode, packs) "{\"outType\": \"" mode "\", \"stagesPacks\": [" packs "]}"
#define LOOPX ", \"exludeFromLoop\": true"
#define SHUFX ", \"exludeFromShuffle\": true"

// A stage is picked by sequence index modulo the size of its pack. After a pack of two, a pack of
// three gets the indexes 2, 3, 4 on the first pass, and mod 3 these play #2, #0, #1. Two packs of
// two give 2 mod 2 = 0 and 3 mod 2 = 1, so EqualPacks keeps its order and expects no warning. In
// Repeat mode the rotated first pass is still reported, but D, excluded from the loop as a second
// stage, is not.
INSTANTIATE_TEST_SUITE_P(
    Lists, PackListWarningTest,
    ::testing::Values(
        WarnCase{"WorkedExample1", LIST("Mix", PACK(S("A", LOOPX) "," S("B", "") "," S("C", ""))), {}},
        WarnCase{"EqualPacks",
                 LIST("Mix", PACK(S("A", "") "," S("B", LOOPX)) "," PACK(S("C", SHUFX) "," S("D", ""))),
                 {}},
        // Sequence index 9 maps to 9 or 8; 9 mod 3 = 0 plays C.
        WarnCase{"RotationPlaysExcluded",
                 LIST("Mix",
                      PACK(S("A", "") "," S("B", "")) "," PACK(S("C", LOOPX) "," S("D", "") "," S("E", ""))),
                 {{"levels/C.prefab", "played in the loop"}, {"pack 1", "order #2, #0, #1"}}},
        WarnCase{"RotationMovesFixed",
                 LIST("Mix",
                      PACK(S("A", "") "," S("B", "")) "," PACK(S("C", "") "," S("D", SHUFX) "," S("E", ""))),
                 {{"levels/D.prefab", "does not keep its place"}, {"pack 1", "first pass"}}},
        WarnCase{"BothLoopFlags",
                 LIST("Mix", PACK(S("A", "") "," S("B", LOOPX SHUFX) "," S("C", ""))),
                 {{"levels/B.prefab", "both exludeFromLoop and exludeFromShuffle"}}},
        WarnCase{"RepeatFirstStageExcluded",
                 LIST("Repeat", PACK(S("A", "") "," S("B", "")) "," PACK(S("C", LOOPX) "," S("D", ""))),
                 {{"levels/C.prefab", "Repeat mode"}}},
        WarnCase{"RepeatIgnoresRotation",
                 LIST("Repeat",
                      PACK(S("A", "") "," S("B", "")) "," PACK(S("C", "") "," S("D", LOOPX) "," S("E", ""))),
                 {{"pack 1", "first pass"}}},
        WarnCase{"NoResourcesFolder",
                 LIST("Mix", PACK("{\"path\": \"Assets/levels/x.prefab\"}")),
                 {{"Assets/levels/x.prefab", "Resources/"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StagePackList, LinesPutErrorsFirst) {
    StagePackList::Report report;
    report.warnings = {"w"};
    report.errors = {"e"};
    EXPECT_EQ(report.lines(), (std::vector<std::string>{"error: e", "warning: w"}));
}

class LoadPackListTest : public testing_support::EngineTest {
protected:
    StageManager* manager = world().CreateGameObject("m")->AddComponent<StageManager>();
};

TEST_F(LoadPackListTest, GoodFileIsUsed) {
    eng::log::Capture capture;
    EXPECT_TRUE(manager->LoadPackList(Data("worked_example_2.json")));
    EXPECT_EQ(manager->allStagesCount(), 6);
    EXPECT_EQ(capture.Count(Level::Warning) + capture.Count(Level::Error), 0u);
}

TEST_F(LoadPackListTest, WarningsAreOneLineAndTheListIsUsed) {
    eng::log::Capture capture;
    EXPECT_TRUE(manager->LoadPackList(Data("rotated_excluded.json")));
    EXPECT_EQ(manager->allStagesCount(), 5);
    EXPECT_EQ(capture.Count(Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(Level::Warning, "levels/C.prefab"));
}

TEST_F(LoadPackListTest, ErrorsAreOneLineAndNoLevelIsCreated) {
    // Starts with a pack in place, so that the final check shows a failed load empties the list
    // instead of keeping the earlier one.
    manager->stagesPacks = {{"old", {{1, false, false, false, "Assets/Resources/old.prefab"}}}};
    eng::log::Capture capture;
    EXPECT_FALSE(manager->LoadPackList(Data("all_loop_excluded.json")));
    // This overload takes parsed JSON. An array is not a pack list object, so it fails too and
    // logs the second of the two error lines.
    EXPECT_FALSE(manager->LoadPackList(nlohmann::json::array()));
    EXPECT_EQ(capture.Count(Level::Error), 2u);
    EXPECT_TRUE(capture.Contains(Level::Error, "all_loop_excluded.json"));
    EXPECT_TRUE(capture.Contains(Level::Error, "no level is created"));
    EXPECT_TRUE(manager->stagesPacks.empty());
}

}  // namespace
