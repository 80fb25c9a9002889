/*
 * Builds navigation meshes from boxes, obstacles and raw triangles and checks the paths, nearest
 * points, raycasts and edges they return. The query tests share one static level, built on first
 * use and only read afterwards, so they do not depend on each other's order. The failure test
 * feeds bad geometry to a mesh of its own, and the scene test goes through NavigationSystem, where
 * components describe the geometry and Rebuild turns it into a mesh. Positions are checked with
 * tolerances or bounds, since mesh borders keep a distance from the real geometry.
 */
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

using eng::NavPathStatus;
using eng::Vec3;

// A 20 x 20 floor with a 5 x 2 x 5 block in the middle, and a separate 6 x 6 floor island at x = 30.
const eng::NavMesh& Level() {
    static eng::NavMesh mesh;
    // The mesh is declared first because this initialiser builds into it. Both are function-local
    // statics, so the build runs once however many tests call Level.
    static bool built = [] {
        eng::NavMeshInput in;
        // AddBox takes a centre and half extents: y = -0.1 with half height 0.1 puts the walkable
        // top at y = 0, and x and z run from -10 to 10. The island below spans x from 27 to 33,
        // leaving a gap of 17 units.
        in.AddBox({0.0f, -0.1f, 0.0f}, {10.0f, 0.1f, 10.0f}, eng::NavArea::Walkable);
        in.AddObstacle({0.0f, 1.0f, 0.0f}, {2.5f, 1.0f, 2.5f});
        in.AddBox({30.0f, -0.1f, 0.0f}, {3.0f, 0.1f, 3.0f}, eng::NavArea::Walkable);
        return mesh.Build(in);
    }();
    // Runs on every call, so a failed build is reported in each test that uses the level and not
    // just in the first.
    EXPECT_TRUE(built);
    return mesh;
}

// Looks only at x and z, so height plays no part. A positive margin shrinks the footprint, which
// lets a path graze the block's face without counting as inside.
bool InsideBlock(const Vec3& p, float margin) {
    return std::abs(p.x) < 2.5f - margin && std::abs(p.z) < 2.5f - margin;
}

struct PathCase {
    const char* name;
    Vec3 start, end;
    NavPathStatus status;
};

class NavPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(NavPaths, StatusAndCornersAroundTheBlock) {
    const PathCase& c = GetParam();
    const eng::NavPath path = Level().CalculatePath(c.start, c.end);
    ASSERT_EQ(path.status, c.status);
    if (c.status == NavPathStatus::Invalid) {
        EXPECT_TRUE(path.corners.empty());
        return;
    }
    // Must be an ASSERT: front() and back() below need a corner to exist.
    ASSERT_GE(path.corners.size(), 2u);
    // The corner's own y is put into the expected point, so only the horizontal distance is
    // compared and a small height offset of the mesh does not matter.
    EXPECT_LT(glm::length(path.corners.front() - Vec3(c.start.x, path.corners.front().y, c.start.z)), 0.05f);
    if (c.status == NavPathStatus::Complete)
        EXPECT_LT(glm::length(path.corners.back() - Vec3(c.end.x, path.corners.back().y, c.end.z)), 0.05f);
    else
        EXPECT_LT(path.corners.back().x, 10.5f) << "a partial path stops on the start's floor";
    // No corner and no point along the path is inside the block.
    for (size_t i = 0; i + 1 < path.corners.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            // Samples 21 points from one corner to the next, both ends included, because two
            // corners can lie outside the block while the line between them crosses it.
            const Vec3 p = glm::mix(path.corners[i], path.corners[i + 1], static_cast<float>(k) / 20.0f);
            EXPECT_FALSE(InsideBlock(p, 0.05f))
                << "segment " << i << " enters the block at " << p.x << "," << p.z;
            // The block's top is at y = 2, so this also rules out a path that climbs over it.
            EXPECT_LT(std::abs(p.y), 0.5f);
        }
}

// Partial and Invalid differ in the end point: the island is walkable but not connected to the
// start's floor, while each Invalid row has a start or end with no usable mesh near it. The
// block's top counts as such because the block was added as an obstacle, not as walkable ground.
INSTANTIATE_TEST_SUITE_P(
    Table, NavPaths,
    ::testing::Values(PathCase{"AcrossTheBlock", {-8, 0, 0}, {8, 0, 0}, NavPathStatus::Complete},
                      PathCase{"DiagonalPastTheBlock", {-8, 0, -8}, {8, 0, 8}, NavPathStatus::Complete},
                      PathCase{"OpenFloor", {-8, 0, 7}, {8, 0, 7}, NavPathStatus::Complete},
                      PathCase{"ToTheIsland", {-8, 0, 0}, {30, 0, 0}, NavPathStatus::Partial},
                      PathCase{"EndFarOff", {-8, 0, 0}, {100, 0, 100}, NavPathStatus::Invalid},
                      PathCase{"StartInsideTheBlock", {0, 0, 0}, {8, 0, 0}, NavPathStatus::Invalid},
                      PathCase{"EndOnTopOfTheBlock", {-8, 0, 0}, {0, 2.0f, 0}, NavPathStatus::Invalid}),
    [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

TEST(NavMesh, AcrossTheBlockGoesAroundIt) {
    const eng::NavPath path = Level().CalculatePath({-8, 0, 0}, {8, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // A straight path has two corners, so going around needs at least a third. The direct distance
    // is 16; touching two of the block's corners would already take about 17.1, which is why 16.5
    // separates the two cases below.
    EXPECT_GE(path.corners.size(), 3u) << "a straight line would cross the block";
    EXPECT_GT(path.Length(), 16.5f);
}

TEST(NavMesh, SamplePositionSnapsNearbyPointsAndFindsNothingOutOfRange) {
    // The point hangs 1 above open floor, outside the block's 2.5 half width, so the snap should
    // move it straight down and keep x and z.
    const auto hit = Level().SamplePosition({4.0f, 1.0f, 4.0f}, 2.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->position.x, 4.0f, 0.05f);
    EXPECT_NEAR(hit->position.z, 4.0f, 0.05f);
    // The reported distance is the full 3D one from the query point, height included.
    EXPECT_NEAR(hit->distance, glm::length(hit->position - Vec3(4.0f, 1.0f, 4.0f)), 1e-4f);
    EXPECT_FALSE(Level().SamplePosition({0.0f, 10.0f, 50.0f}, 3.0f).has_value());
    // x = 20 is 10 from the floor's edge and 7 from the island's, both far beyond the search range
    // of 1.
    EXPECT_FALSE(Level().SamplePosition({20.0f, 0.0f, 0.0f}, 1.0f).has_value()) << "between the floors";
    // The block's carved footprint: the nearest walkable point is on its border, outside the block.
    const auto border = Level().SamplePosition({0.0f, 0.0f, 1.5f}, 3.0f);
    ASSERT_TRUE(border.has_value());
    EXPECT_FALSE(InsideBlock(border->position, 0.0f));
}

TEST(NavMesh, RaycastStopsAtTheBlockAndEdgesAreFound) {
    const auto hit = Level().Raycast({-8, 0, 0}, {8, 0, 0});
    ASSERT_TRUE(hit.has_value());
    // The ray stops short of the block's face at -2.5 because the mesh border is held back by
    // about the agent radius; with 0.6 that is near x = -3.1.
    EXPECT_LT(hit->position.x, -2.5f);
    EXPECT_GT(hit->position.x, -4.0f);
    EXPECT_FALSE(Level().Raycast({-8, 0, 7}, {8, 0, 7}).has_value());
    const auto edge = Level().FindClosestEdge({-8, 0, 7});
    ASSERT_TRUE(edge.has_value());
    // At (-8, 7) the edge at x = -10 is 2 away and the one at z = 10 is 3 away, so the x edge
    // wins: 2 - 0.6 = 1.4, with slack for the mesh's resolution.
    EXPECT_NEAR(edge->distance, 10.0f - 8.0f - 0.6f, 0.35f);  // the floor's edge, less the agent radius
}

TEST(NavMesh, EmptyOrBrokenInputGivesAnEmptyMeshThatAnswersInvalid) {
    // Has to exist before the first Build, since the count below expects one log line from each of
    // the three failed builds.
    eng::log::Capture capture;
    eng::NavMesh mesh;
    EXPECT_FALSE(mesh.Build({}));
    eng::NavMeshInput bad;
    bad.vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 5 points past the two vertices, which Build must reject instead of reading.
    bad.indices = {0, 1, 5};
    EXPECT_FALSE(mesh.Build(bad));
    eng::NavMeshInput wall;  // only a wall: nothing to walk on
    // All four vertices have z = 0, so both triangles are vertical: valid geometry without any
    // walkable slope.
    wall.vertices = {{0, 0, 0}, {0, 3, 0}, {4, 0, 0}, {4, 3, 0}};
    wall.indices = {0, 1, 2, 2, 1, 3};
    EXPECT_FALSE(mesh.Build(wall));
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(mesh.CalculatePath({0, 0, 0}, {1, 0, 0}).status, NavPathStatus::Invalid);
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, 5.0f).has_value());
    EXPECT_FALSE(mesh.Raycast({0, 0, 0}, {1, 0, 0}).has_value());
}

class NavWorld : public testing_support::EngineTest {};

TEST_F(NavWorld, BuildsFromSourcesAndObstaclesInTheScene) {
    auto& nav = engine.AddModule<eng::NavigationSystem>(engine);
    EXPECT_EQ(eng::NavigationSystem::Current(), &nav);
    auto* floor = world().CreateGameObject("floor");
    auto* src = floor->AddComponent<eng::NavMeshSource>();
    // boxSize is a full size, unlike the half extents of AddBox. With the centre at y = -0.1 the
    // floor's top is again at y = 0.
    src->boxSize = {20.0f, 0.2f, 20.0f};
    floor->transform().SetPosition({0.0f, -0.1f, 0.0f});
    // A wall across most of the floor, placed through its transform (rotated 90 degrees: it runs along x).
    auto* wall = world().CreateGameObject("wall");
    wall->AddComponent<eng::NavMeshObstacle>()->size = {1.0f, 3.0f, 16.0f};
    // The turn lays the 16-unit side along x: centred on x = -2 it covers -10 to 6, while the
    // 1-unit side covers z from -0.5 to 0.5. That closes the floor's left side and leaves an
    // opening from x = 6 to the edge at 10.
    wall->transform().SetPositionAndRotation({-2.0f, 1.5f, 0.0f}, eng::Euler(0.0f, 90.0f, 0.0f));
    ASSERT_TRUE(nav.Rebuild());
    const eng::NavPath path = nav.mesh().CalculatePath({0, 0, -6}, {0, 0, 6});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // The wall spans x in [-10, 6] at z = -2 ... so the path detours past its end at x = 6.
    float maxX = -100.0f;
    for (const Vec3& c : path.corners) maxX = std::max(maxX, c.x);
    EXPECT_GT(maxX, 6.0f);
    // An inactive obstacle does not count.
    wall->SetActive(false);
    ASSERT_TRUE(nav.Rebuild());
    // Two corners mean a straight line from start to end, so the wall no longer shapes the mesh.
    EXPECT_EQ(nav.mesh().CalculatePath({0, 0, -6}, {0, 0, 6}).corners.size(), 2u);
}

}  // namespace
