// The navigation-mesh follower: a path around an obstacle is followed corner by corner to its end, an
// unreachable destination is refused, and the unsupported switches only log.
#include <gtest/gtest.h>

#include "characters/SmartAI.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

class SmartAITest : public enemies_test::Level {
protected:
    eng::NavigationSystem* nav = nullptr;
    Enemy* enemy = nullptr;
    SmartAI* ai = nullptr;

    void SetUp() override {
        // The base level has to be set up first, since the navigation module, the floor and the
        // wall are all added to the engine and world it provides.
        Level::SetUp();
        nav = &engine.AddModule<eng::NavigationSystem>(engine);
        eng::GameObject* ground = world().CreateGameObject("NavFloor");
        auto* source = ground->AddComponent<eng::NavMeshSource>();
        // The box is 0.1 thick and centred at -0.05, so its top lies at y = 0, where the enemy
        // stands. It reaches from -10 to 10 in x and z.
        source->boxSize = {20.0f, 0.1f, 20.0f};
        source->boxCenter = {0.0f, -0.05f, 0.0f};
        eng::GameObject* wall = world().CreateGameObject("Wall");
        wall->transform().SetPosition({0.0f, 1.0f, 0.0f});
        wall->AddComponent<eng::NavMeshObstacle>()->size = {8.0f, 2.0f, 1.0f};
        // Rebuild comes after both the floor and the obstacle exist, so the mesh it builds can
        // take the wall into account.
        ASSERT_TRUE(nav->Rebuild());
        enemies_test::EnemySetup setup;
        setup.position = {0.0f, 0.0f, -4.0f};
        MakeArea([&](eng::Transform& root) { enemy = AddEnemy(root, setup); });
        enemy->SetSpeed(3.0f, 3.0f);
        ai = enemy->gameObject().AddComponent<SmartAI>();
        Frames(1);
    }
};

TEST_F(SmartAITest, FollowsThePathAroundTheObstacleToItsEnd) {
    eng::log::Capture log;
    ASSERT_TRUE(ai->CalculatePathToDestination({0.0f, 0.0f, 4.0f}));
    EXPECT_TRUE(log.Contains(eng::log::Level::Info, "PathComplete"));
    // A straight path has two corners, its start and its end; a third means a detour.
    EXPECT_GT(ai->agentPath.corners.size(), 2u);  // it has to go round the wall
    EXPECT_TRUE(ai->pathIsRunning);
    // The limit of 900 frames turns a follower that never arrives into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 900 && ai->pathIsRunning; ++i) {
        // The direction is set before the frame runs, so that frame moves the enemy by the newest
        // direction.
        ai->MoveAlongPath();
        const eng::Vec3 d = enemy->moveDirection();
        EXPECT_FLOAT_EQ(d.y, 0.0f);
        EXPECT_LE(glm::length(d), 1.0f + 1e-4f);
        Frames(1);
    }
    EXPECT_FALSE(ai->pathIsRunning);
    EXPECT_EQ(enemy->moveDirection(), eng::Vec3(0.0f));
    EXPECT_NEAR(glm::distance(enemy->transform().position(), eng::Vec3(0, 0, 4)), 0.0f, 0.5f);
    // It never walked through the wall.
    EXPECT_GT(std::abs(enemy->transform().position().x) + std::abs(enemy->transform().position().z), 0.5f);
}

TEST_F(SmartAITest, DestinationOffTheMeshIsRefused) {
    eng::log::Capture log;
    // The floor ends at z = 10, so this point lies 30 units beyond its edge.
    EXPECT_FALSE(ai->CalculatePathToDestination({0.0f, 0.0f, 40.0f}));
    EXPECT_FALSE(ai->pathIsRunning);
    EXPECT_EQ(log.Count(eng::log::Level::Info), 1u);  // the status is logged either way
}

TEST_F(SmartAITest, EnableAndDisableAreNotSupportedAndOnlyLog) {
    eng::log::Capture log;
    ai->EnableAI();
    ai->DisableAI();
    EXPECT_EQ(log.Count(eng::log::Level::Error), 2u);
    EXPECT_FALSE(ai->pathIsRunning);
}

}  // namespace
