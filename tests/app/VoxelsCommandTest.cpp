// `slowshot voxels`: the generation a scene editor would run, reported as JSON; every vertex voxel of the
// figure belongs to exactly one body part, the written file holds the voxels, and settings that cannot work
// are refused with exit code 1.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/VoxelsCommand.h"
#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

// Calls app::RunVoxels in process with string streams for its output and error text, so the exit
// code, the JSON summary and the messages can be checked without starting the program. Successful
// runs return 0 and print the summary; refused settings return 1 and leave the output empty.
// Vertex mode is checked through the written file as well, grid mode through the summary alone.
TEST(VoxelsCommandTest, VertexVoxelsAreWrittenAndEachBelongsToOnePart) {
    testing_support::TempDir dir;
    app::VoxelsRequest r;
    r.out = (dir / "voxels.json").string();
    std::ostringstream out, err;
    eng::log::Capture quiet;
    ASSERT_EQ(app::RunVoxels(r, out, err), 0) << err.str();
    const auto summary = nlohmann::json::parse(out.str());
    const size_t voxels = summary["voxels"].get<size_t>();
    EXPECT_GT(voxels, 100u);
    std::ifstream file(r.out);
    const auto data = nlohmann::json::parse(file);
    EXPECT_EQ(data["voxelsPositions"].size(), voxels);
    EXPECT_EQ(data["vertsIndex"].size(), voxels);
    // A multiset keeps duplicates, so a voxel listed under two parts counts as 2 instead of
    // vanishing.
    std::multiset<int> ids;
    for (const auto& [part, list] : data["voxelsIds"].items())
        for (int id : list) ids.insert(id);
    // The total and the loop work together: if each id from 0 to voxels - 1 occurs once and the
    // total equals voxels, no id outside that range can be present.
    EXPECT_EQ(ids.size(), voxels);
    for (size_t id = 0; id < voxels; ++id) EXPECT_EQ(ids.count(static_cast<int>(id)), 1u) << "voxel " << id;
}

TEST(VoxelsCommandTest, GridVoxelsFormNoBodyParts) {
    app::VoxelsRequest r;
    r.mode = "grid";
    r.density = 6;
    std::ostringstream out, err;
    eng::log::Capture quiet;
    ASSERT_EQ(app::RunVoxels(r, out, err), 0) << err.str();
    const auto summary = nlohmann::json::parse(out.str());
    EXPECT_GT(summary["voxels"].get<int>(), 10);
    EXPECT_TRUE(summary["parts"].empty());
}

struct BadCase {
    const char* mode;
    int density;
    float size;
    const char* says;
};

class VoxelsCommandRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(VoxelsCommandRefuses, WithExitCodeOneAndWhy) {
    app::VoxelsRequest r;
    r.mode = GetParam().mode;
    r.density = GetParam().density;
    r.size = GetParam().size;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunVoxels(r, out, err), 1);
    EXPECT_NE(err.str().find(GetParam().says), std::string::npos) << err.str();
    // A caller that parses the output as JSON must not find a partial report after a refusal.
    EXPECT_TRUE(out.str().empty());
}

// Each row breaks one setting and keeps the others usable, so the expected message can only come
// from that one: the size row, for instance, keeps density 4.
INSTANTIATE_TEST_SUITE_P(Settings, VoxelsCommandRefuses,
                         ::testing::Values(BadCase{"grid", 0, 0.07f, "--density must be at least 1"},
                                           BadCase{"grid", -3, 0.07f, "--density must be at least 1"},
                                           BadCase{"cubes", 4, 0.07f, "--mode must be vertex or grid"},
                                           BadCase{"vertex", 4, 0.0f,
                                                   "--size and --height must be above 0"}));

}  // namespace
