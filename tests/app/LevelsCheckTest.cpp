// `slowshot levels check`: each kind of broken level is reported with a line that names the problem, a
// clean level with none, and the command's exit code follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameProcess.h"
#include "app/LevelsCheckCommand.h"
#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

using Json = nlohmann::json;

// Damages a small, sound level in one way at a time and checks that the level check names the
// damage, then runs the whole command on pack lists and settings. TestLevel parses the file anew
// at each call, so an edit made by one case never reaches another. For the table below, the case's
// function changes the JSON, CheckLevelData returns its error lines, and one of them must contain
// the expected text. The other tests write their input into a temporary directory and look at the
// printed output and the exit code. Both fixtures call ForgetGame after each test, so class-wide
// state left by a check does not carry over.
Json TestLevel() {
    std::ifstream in((std::filesystem::path(SLOWSHOT_TESTS_DIR) / "app") / "data/levels/one_area.json");
    return Json::parse(in, nullptr, true, /*ignore_comments=*/true);
}

// The test level's pieces by name (the top-level children, and the area's children).
Json& Child(Json& node, const std::string& name) {
    // Returns a reference into the level, so edits through it change the level itself. It must not
    // be used after something is added to the same children array, which may move the elements.
    // Pieces without a name are passed over, and a name that is not found throws, so a renamed
    // piece in the test data stops the test at once.
    for (auto& c : node["children"])
        if (c.value("name", "") == name) return c;
    throw std::runtime_error("the test level has no " + name);
}
Json& Area(Json& level) {
    return Child(level, "Area 1");
}

// A trap activator beside the area whose hit list holds one call.
Json Activator(const Json& call) {
    // The JSON library reads a braced list of pairs that begin with a string as an object, and
    // other lists as arrays. That is why the components have one more pair of braces, and why the
    // single call is wrapped in Json::array.
    return {{"name", "Activator"},
            {"position", {3, 1, 8}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {0.3, 0.3, 0.3}}},
              {{"type", "TrapHitActivator"}, {"onHitActivation", {{"calls", Json::array({call})}}}}}}};
}

struct BrokenLevel {
    // Also becomes the end of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // Changes the parsed level in place; the level is a copy made for this one case.
    std::function<void(Json&)> breakIt;
    const char* expected;  // a part of the line that must be reported
};

// GoogleTest uses this to print the parameter by its name, where it would otherwise show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BrokenLevel& b) {
    return os << b.name;
}

// Some cases reach components by index: in the test level an area's component 0 holds the camera
// positions, and component 1 of its "Entry" child holds the trigger calls. Reordering the
// components in the data file would make those cases damage something else.
const BrokenLevel kBroken[] = {
    {"AreaWithoutGoals",
     [](Json& l) {
         // The goals are the area's children made from a template, so removing those leaves its
         // camera and entry in place.
         auto& kids = Area(l)["children"];
         kids.erase(
             std::remove_if(kids.begin(), kids.end(), [](const Json& c) { return c.contains("template"); }),
             kids.end());
     },
     "area \"Area 1\" has no goals"},
    {"AreaWithoutCamera", [](Json& l) { Area(l)["components"][0]["cameraHolders"] = Json::array(); },
     "area \"Area 1\" has no camera position"},
    {"AreaWiredToNothing", [](Json& l) { Child(Area(l), "Entry")["components"].erase(1); },
     "area \"Area 1\" is wired to nothing"},
    {"RouteMissesAnArea",
     [](Json& l) {
         // A full copy, 40 units to the side, with its camera and entry trigger pointed at the
         // copy. The second area is then sound in itself, and what remains wrong is that the route
         // does not go there.
         Json second = Area(l);
         second["name"] = "Area 2";
         second["position"] = {40, 0, 0};
         second["components"][0]["cameraHolders"] = {{{"ref", "Area 2/Camera"}}};
         Child(second,
               "Entry")["components"][1]["onTriggerEnter"]["calls"][0]["target"] = {{"ref", "Area 2"}};
         l["children"].push_back(second);
     },
     "the route does not reach area \"Area 2\""},
    {"SpawnOutsideTheFirstArea",
     [](Json& l) {
         // Moves the spawn point along z, out of the entry trigger, and leaves the area and the
         // route as they are.
         Child(l, "Spawn")["position"] = {0, 0, -12};
     },
     "the spawn point lies outside the entry trigger of the first area \"Area 1\""},
    {"UnknownComponent",
     [](Json& l) {
         Child(l, "Floor")["components"].push_back({{"type", "NoSuchPart"}});
     },
     "NoSuchPart"},
    {"BrokenReference",
     [](Json& l) {
         // The level's own component 0 is given a spawn point by a name that no object has.
         l["components"][0]["spawnPoint"] = {{"ref", "Nowhere"}};
     },
     "Nowhere"},
    {"MissingTemplate",
     [](Json& l) {
         Area(l)["children"].push_back({{"template", "characters/no_such_enemy"}, {"name", "Ghost"}});
     },
     "no_such_enemy"},
    {"TriggerCallWiredToNothing",
     [](Json& l) {
         // A real operation on a target that does not exist, so the report must be about the
         // wiring. The next case is the reverse: a real target with an operation nobody knows.
         Child(Area(l), "Entry")["components"][1]["onTriggerExit"]["calls"] = {
             {{"target", {{"ref", "Gone"}}}, {"method", "PuzzleArea.ProceedEntered"}}};
     },
     "is wired to nothing (its target resolves to no object)"},
    {"TriggerCallToAnUnknownOperation",
     [](Json& l) {
         Child(Area(l), "Entry")["components"][1]["onTriggerExit"]["calls"] = {
             {{"target", {{"ref", "Area 1"}}}, {"method", "PuzzleArea.Explode"}}};
     },
     "unknown operation \"PuzzleArea.Explode\""},
    {"ActivatorCallToAnUnknownOperation",
     [](Json& l) {
         // The target exists here, so the unknown operation is what is left to report.
         l["children"].push_back(Activator({{"target", {{"ref", "Floor"}}}, {"method", "Crane.Spin"}}));
     },
     "the onHitActivation call of \"Activator\" names the unknown operation \"Crane.Spin\""},
    {"ActivatorCallToAnObjectWithoutTheTrap",
     [](Json& l) {
         // Both the operation and the target exist, but the floor has no Explosive component for
         // the call to act on.
         l["children"].push_back(
             Activator({{"target", {{"ref", "Floor"}}}, {"method", "Explosive.ActivateTrap"}}));
     },
     "\"Explosive.ActivateTrap\" targets \"Floor\", which has no component for it"},
    {"ActivatorCallWiredToNothing",
     [](Json& l) {
         // The operation is known and the target is missing, which has to be told apart from a
         // target without the component.
         l["children"].push_back(
             Activator({{"target", {{"ref", "Gone"}}}, {"method", "Explosive.ActivateTrap"}}));
     },
     "\"Explosive.ActivateTrap\" is wired to nothing"},
    {"StrayWaypoint",
     [](Json& l) {
         l["children"].push_back(
             {{"name", "Stray"}, {"position", {3, 0, 3}}, {"components", {{{"type", "Waypoint"}}}}});
     },
     "the waypoint \"Stray\" is wired to nothing"},
    {"SecondRoute",
     [](Json& l) {
         // Copied by value before it is added: a reference into the same array could be left
         // dangling when push_back makes the array grow.
         Json r = Child(l, "Route");
         r["name"] = "Other Route";
         l["children"].push_back(r);
     },
     "the route \"Other Route\" is wired to nothing"},
    {"NoRoute",
     [](Json& l) {
         // Reading "name" from a const object requires the key to exist, so each direct child of
         // the test level needs a name for this case.
         auto& kids = l["children"];
         kids.erase(
             std::remove_if(kids.begin(), kids.end(), [](const Json& c) { return c["name"] == "Route"; }),
             kids.end());
     },
     "the level has no waypoint route"},
    {"NoStage", [](Json& l) { l["components"] = Json::array(); }, "the level has no Stage component"},
    {"ChildrenNestedTooDeep",
     [](Json& l) {
         // Each round adds one child and steps down into it, giving a chain 20000 deep against a
         // limit of 100. The check has to stop at the limit, as following such a chain by
         // recursion could exhaust the stack.
         Json* node = &Area(l);
         for (int i = 0; i < 20000; ++i) {
             (*node)["children"].push_back({{"name", "Box"}});
             node = &(*node)["children"].back();
         }
     },
     "objects are nested deeper than 100 levels"},
};

class LevelsCheckBroken : public ::testing::TestWithParam<BrokenLevel> {
protected:
    void TearDown() override { app_tests::ForgetGame(); }
};

TEST_P(LevelsCheckBroken, IsReportedWithALineNamingTheProblem) {
    eng::log::Capture quiet;
    Json level = TestLevel();
    GetParam().breakIt(level);
    const auto errors = app::CheckLevelData("tests/broken", level, SLOWSHOT_ASSETS_DIR);
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    // One damage may lead to several errors, so it is enough that one of the lines holds the
    // expected text; the whole list is printed if none does.
    EXPECT_NE(all.find(GetParam().expected), std::string::npos)
        << "expected \"" << GetParam().expected << "\" among:\n"
        << all;
    // Searching backwards from position 0 can match only at the very start, so this tests that
    // each line begins with "error: ".
    for (const auto& e : errors) EXPECT_EQ(e.rfind("error: ", 0), 0u) << e;
}

// Names each test after its table row, so a failure shows the kind of damage and not an index.
INSTANTIATE_TEST_SUITE_P(Kinds, LevelsCheckBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& param) { return std::string(param.param.name); });

class LevelsCheck : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    void TearDown() override { app_tests::ForgetGame(); }
};

TEST_F(LevelsCheck, ACleanLevelHasNoProblem) {
    eng::log::Capture quiet;
    const auto errors = app::CheckLevelData("tests/one_area", TestLevel(), SLOWSHOT_ASSETS_DIR);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LevelsCheck, AListedLevelWithoutATemplateIsAProblemAndTheCommandExitsWithOne) {
    eng::log::Capture quiet;
    const auto packs = dir / "packs.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the command reads it.
    std::ofstream(packs) << R"({"stagesPacks": [{"name": "p", "stageData": [
        {"eventsNumber": 1, "path": "Assets/Resources/levels/no_such_level.prefab"}]}]})";
    std::ostringstream out;
    EXPECT_EQ(app::RunLevelsCheck(packs.string(), {}, SLOWSHOT_ASSETS_DIR, out), 1);
    // The listed path is reported in short form: "Assets/Resources/levels/no_such_level.prefab"
    // becomes "levels/no_such_level", without the leading folders and the extension.
    EXPECT_NE(out.str().find("levels/no_such_level: error:"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1 levels"), std::string::npos) << out.str();
}

// A pack list the game plays, but not as its designer meant: the validator's warnings are listed with the
// stages they name and counted apart, and warnings alone pass.
TEST_F(LevelsCheck, PackListWarningsAreListedWithTheirStagesAndCountedApartFromErrors) {
    eng::log::Capture quiet;
    const auto packs = dir / "packs.json";
    // Five stages; the second pack starts at sequence index 2, so the loop plays it rotated and reaches its
    // loop-excluded first stage.
    std::ofstream(packs) << R"({"outType": "Mix", "stagesPacks": [
        {"name": "A", "stageData": [{"path": "Assets/Resources/levels/level_01.json"},
                                    {"path": "Assets/Resources/levels/level_02.json"}]},
        {"name": "B", "stageData": [{"path": "Assets/Resources/levels/level_03.json", "exludeFromLoop": true},
                                    {"path": "Assets/Resources/levels/level_04.json"},
                                    {"path": "Assets/Resources/levels/level_05.json"}]}]})";
    std::ostringstream out;
    // Two warnings and no error must still give exit code 0.
    EXPECT_EQ(app::RunLevelsCheck(packs.string(), {}, SLOWSHOT_ASSETS_DIR, out), 0) << out.str();
    // Packs and stages are numbered from zero in the message, so pack 1 is "B" and stage #0 is its
    // first. The key is spelled exactly as the pack list spells it.
    EXPECT_NE(out.str().find("packs: warning: stage \"Assets/Resources/levels/level_03.json\" (pack 1 \"B\", "
                             "stage #0) is flagged exludeFromLoop but is played in the loop"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("packs: warning: pack 1 \"B\" starts at sequence index 2"), std::string::npos)
        << out.str();
    // Two stages in pack A and three in pack B make 5 levels. One warning is for the stage flagged
    // out of the loop and one for the pack's starting index.
    EXPECT_NE(out.str().find("levels check: 5 levels, 0 errors, 2 warnings"), std::string::npos) << out.str();
}

// The settings the levels play under: a value that makes no sense is an error of the check, though the game
// would go on with the default.
TEST_F(LevelsCheck, SettingsThatMakeNoSenseAreErrors) {
    eng::log::Capture quiet;
    const auto assets = dir / "assets";
    // The edits below are made to a full copy, so the shipped settings are never touched.
    std::filesystem::copy(SLOWSHOT_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    // Replaces the first match in a file. The text must be there, or a changed settings file would
    // leave the edit without effect; that assertion leaves the lambda only, not the test.
    auto replace = [&](const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(assets / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(assets / file, std::ios::trunc) << text;
    };
    // Checked before any edit, so that the two errors counted later can come only from the two
    // edits.
    EXPECT_TRUE(app::CheckSettings(assets).empty()) << "the shipped settings are clean";
    replace("settings/Settings.json", "\"bulletSpeed\": 650.0", "\"bulletSpeed\": -650.0");
    // A pull of 9810 is far above the limit of 100 that the message names, while the shipped 9.81
    // lies well within it.
    replace("settings/physics.json", "\"gravity\": [0, -9.81, 0]", "\"gravity\": [0, -9810, 0]");
    const auto errors = app::CheckSettings(assets);
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    ASSERT_EQ(errors.size(), 2u) << all;
    EXPECT_NE(all.find("settings/Settings.json: /bulletSpeed: -650.0 is outside 1 to 100000"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("'gravity' [0,-9810,0] is not a finite pull of at most 100 m/s^2"), std::string::npos)
        << all;

    // Looks for the text written by the edit above, so the two must stay in this order. A double
    // ends near 1.8e308, so e400 cannot be held and the error gives the number's place in the
    // file.
    replace("settings/physics.json", "[0, -9810, 0]", "[0, -9.81e400, 0]");
    std::ostringstream out;
    // The pack list now comes from the copied assets as well, so the exit code of 1 is owed to the
    // settings even if the levels have no errors.
    EXPECT_EQ(app::RunLevelsCheck({}, assets / "levels/packs.json", assets, out), 1);
    EXPECT_NE(out.str().find("settings: error: physics settings"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("the number -9.81e400 at line 2, column 18 is too large"), std::string::npos)
        << out.str();
    // Settings that make no sense are errors, never warnings.
    EXPECT_EQ(out.str().find("settings: warning"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("warning: settings"), std::string::npos) << out.str();
}

TEST_F(LevelsCheck, AnUnplayablePackListIsAProblemOfThePacksEntry) {
    eng::log::Capture quiet;
    const auto packs = dir / "packs.json";
    // Valid JSON with no pack in it: the file can be parsed, but there is nothing to play. The
    // error must appear under "packs", as there is no level to put it under.
    std::ofstream(packs) << R"({"stagesPacks": []})";
    std::ostringstream out;
    EXPECT_EQ(app::RunLevelsCheck(packs.string(), {}, SLOWSHOT_ASSETS_DIR, out), 1);
    EXPECT_NE(out.str().find("packs: error:"), std::string::npos) << out.str();
}

}  // namespace
