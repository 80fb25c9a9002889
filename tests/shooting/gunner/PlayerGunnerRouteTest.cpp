// The gunner on the level's route: joining it, standing engaged at the spawn point, running when released,
// turning the camera at a corner waypoint, jumping at a jump waypoint, and stopping when the level ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"

namespace {

using gunner_test::GunnerLevel;
using State = MoveableStates::MovementState;

class GunnerRoute : public GunnerLevel {
protected:
    WaypointsManager* route = nullptr;
    std::vector<Waypoint*> marks;

    void SetUp() override {
        GunnerLevel::SetUp();
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Route");
        // Spawn at the origin; north to a corner that turns the view to 90 degrees, east to a jump, north.
        const std::vector<eng::Vec3> points{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 8}};
        for (const eng::Vec3& p : points) {
            eng::GameObject* w = world().CreateGameObject("Mark", &root->transform());
            w->transform().SetPosition(p);
            marks.push_back(w->AddComponent<Waypoint>());
        }
        marks[1]->changeCameraAngle = true;
        marks[1]->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        marks[2]->jump = true;
        route = root->AddComponent<WaypointsManager>();
    }

    void StartLevel() {
        gunner->transform().SetPosition({0.0f, 0.0f, 0.05f});
        gunner->SetPlayerEngaged(true);
        gunner->ConnectToWaypoints();
        RunGame();
    }
    eng::Vec3 at() const { return gunner->transform().position(); }
};

TEST_F(GunnerRoute, JoiningTheRouteUsesAnArrivalRadiusOfFourTenths) {
    gunner->ConnectToWaypoints();
    WaypointsManager::ConnectedUnit* unit = route->GetUnit(&gunner->gameObject());
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(unit->radiusTrigger, 0.4f);
}

TEST_F(GunnerRoute, TheGunnerStandsEngagedAtTheSpawnPointUntilReleased) {
    StartLevel();
    GameSeconds(1.0);
    EXPECT_LT(glm::distance(at(), eng::Vec3(0.0f, 0.0f, 0.05f)), 1e-4f);
    EXPECT_EQ(gunner->movementState, State::idle);
    EXPECT_FALSE(gunner->canMove);
    EXPECT_TRUE(gunner->isPlayerEngaged);

    gunner->SetPlayerEngaged(false);
    EXPECT_EQ(gunner->movementState, State::running);
    EXPECT_TRUE(gunner->canMove);
    EXPECT_FALSE(gunner->isPlayerEngaged);
    GameSeconds(0.5);
    // 6 units a second northwards, towards the first corner.
    EXPECT_NEAR(at().z, 0.05f + 3.0f, 0.15f);
    EXPECT_NEAR(at().x, 0.0f, 1e-3f);

    gunner->SetPlayerEngaged(true);  // an area's trigger stops it
    const eng::Vec3 stopped = at();
    GameSeconds(0.5);
    EXPECT_LT(glm::distance(at(), stopped), 1e-4f);
}

TEST_F(GunnerRoute, RunningTheRouteTurnsTheCameraAtTheCornerAndJumpsAtTheJumpWaypoint) {
    StartLevel();
    gunner->SetPlayerEngaged(false);
    std::optional<eng::Vec3> turnedAt, jumpedAt;
    std::optional<State> stateAfterJumpMark;
    float eastLegDrift = 0.0f;
    const double end = time().time() + 4.0;
    while (time().time() < end) {
        engine.Tick();
        if (!turnedAt && follower->eulerOffset.y == 90.0f) turnedAt = at();
        if (!jumpedAt && gunner->movementState == State::jump) jumpedAt = at();
        if (jumpedAt && !stateAfterJumpMark && at().z > 6.0f) stateAfterJumpMark = gunner->movementState;
        // The east leg, from the corner to the jump mark (the ends lie within the arrival radius).
        if (at().x > 0.5f && at().x < 3.5f) eastLegDrift = std::max(eastLegDrift, std::abs(at().z - 4.0f));
    }
    ASSERT_TRUE(turnedAt.has_value()) << "the corner waypoint turns the view";
    EXPECT_LT(glm::distance(*turnedAt, eng::Vec3(0, 0, 4)), 0.4f + 0.25f);
    ASSERT_TRUE(jumpedAt.has_value()) << "the jump waypoint switches to the jump state";
    EXPECT_LT(glm::distance(*jumpedAt, eng::Vec3(4, 0, 4)), 0.4f + 0.25f);
    ASSERT_TRUE(stateAfterJumpMark.has_value());
    EXPECT_EQ(*stateAfterJumpMark, State::jump) << "the jump lasts until the next waypoint";
    // Along the east leg it ran east: the route, not a straight line to the end (which would leave z = 4
    // at once). A mark counts as reached 0.4 units early, so the leg may start up to that far off.
    EXPECT_LT(eastLegDrift, 0.4f);
    EXPECT_NEAR(at().x, 4.0f, 0.4f);
    // Past the last waypoint it stands on it instead of circling it.
    EXPECT_LT(glm::distance(at(), eng::Vec3(4, 0, 8)), 0.4f);
    const eng::Vec3 rest = at();
    GameSeconds(0.5);
    EXPECT_LT(glm::distance(at(), rest), 1e-4f);
}

TEST_F(GunnerRoute, WinningTheLevelStopsTheGunnerAndItsRoute) {
    StartLevel();
    gunner->SetPlayerEngaged(false);
    GameSeconds(0.3);
    hub->Win();
    EXPECT_EQ(gunner->movementState, State::stopped);
    EXPECT_TRUE(gunner->rg->isKinematic());
    const eng::Vec3 stopped = at();
    GameSeconds(1.0);
    EXPECT_LT(glm::distance(at(), stopped), 1e-4f);
}

}  // namespace
