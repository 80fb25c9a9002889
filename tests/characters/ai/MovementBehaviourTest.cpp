// Walking along a route: the end of a route that does not loop, pauses at waypoints on game time, the
// characters that never walk or wait for the player's first shot, collecting the waypoints, and the turn
// snapshot a replay resumes from.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

using enemies_test::EnemySetup;
using State = MoveableStates::MovementState;

class MovementTest : public enemies_test::Level {
protected:
    PuzzleArea* area = nullptr;
    Enemy* enemy = nullptr;
    MovementBehaviour* walk = nullptr;
    int ends = 0, starts = 0;

    void Build(EnemySetup setup) {
        area = MakeArea([&](eng::Transform& root) { enemy = AddEnemy(root, setup); });
        walk = enemy->movementBehaviour.get();
        walk->onEndPath.Subscribe([this] { ++ends; });
        walk->onMovementStarted.Subscribe([this] { ++starts; });
        Frames(1);
    }
    static EnemySetup Walker(std::vector<eng::Vec3> route, bool looped = true, float wait = 0.0f) {
        EnemySetup s;
        s.movementEnabled = true;
        s.movementLooped = looped;
        s.waitOnPoint = wait;
        s.speed = 3.0f;
        s.position = route.front();
        s.route = std::move(route);
        return s;
    }
    eng::Vec3 Position() const { return enemy->transform().position(); }
};

TEST_F(MovementTest, RouteThatDoesNotLoopEndsOnceAndStopsTheCharacter) {
    Build(Walker({{0, 0, 0}, {0, 0, 3}, {3, 0, 3}}, /*looped*/ false));
    EXPECT_GT(walk->waypontsPositions.size(), 20u);  // smoothed: samples about 0.1 apart
    walk->EnableAI();
    EXPECT_EQ(starts, 1);
    RealSeconds(1.0);
    EXPECT_EQ(enemy->movementState, State::running);
    EXPECT_GT(Position().z, 1.5f);
    RealSeconds(4.0);  // 6 units of route at 3 units/s
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(enemy->movementState, State::stopped);
    EXPECT_FALSE(walk->movementIsRunning);
    EXPECT_NEAR(glm::distance(Position(), eng::Vec3(3, 0, 3)), 0.0f, 0.5f);
    const eng::Vec3 end = Position();
    RealSeconds(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(glm::distance(Position(), end), 0.0f, 1e-3f);
}

TEST_F(MovementTest, LoopedRouteStartsAgainAndWithoutPausesNeverAdvancesTheWaypoint) {
    Build(Walker({{0, 0, 0}, {0, 0, 2}}, /*looped*/ true));
    walk->EnableAI();
    RealSeconds(2.0);  // 2 units at 3 units/s: the end is passed once
    EXPECT_GE(ends, 1);
    EXPECT_EQ(walk->currentWayPoint, 0);
    EXPECT_TRUE(walk->movementIsRunning);
    EXPECT_EQ(enemy->movementState, State::running);
}

TEST_F(MovementTest, PausesAtEachWaypointOnGameTime) {
    Build(Walker({{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}, /*looped*/ false, /*wait*/ 1.0f));
    walk->EnableAI();
    Frames(2);
    // It stands on the first waypoint: the first pause is there.
    EXPECT_EQ(enemy->movementState, State::idle);
    time().SetTimeScale(0.5f);
    RealSeconds(1.8);  // 0.9 s of game time
    EXPECT_EQ(enemy->movementState, State::idle);
    EXPECT_EQ(walk->currentWayPoint, 0);
    EXPECT_NEAR(Position().z, 0.0f, 1e-3f);
    RealSeconds(0.4);  // past 1 s of game time: on to the second waypoint
    EXPECT_EQ(walk->currentWayPoint, 1);
    EXPECT_EQ(enemy->movementState, State::running);
    time().SetTimeScale(1.0f);
    for (int i = 0; i < 300 && enemy->movementState != State::idle; ++i) Frames(1);
    ASSERT_EQ(enemy->movementState, State::idle);
    EXPECT_NEAR(Position().z, 2.0f, 0.4f);
    const eng::Vec3 at = Position();
    RealSeconds(0.9);
    EXPECT_NEAR(glm::distance(Position(), at), 0.0f, 1e-3f);
    RealSeconds(0.3);
    EXPECT_EQ(walk->currentWayPoint, 2);
    EXPECT_GT(Position().z, at.z + 0.05f);
}

TEST_F(MovementTest, CharacterThatDoesNotWalkIgnoresEnableAI) {
    EnemySetup still = Walker({{0, 0, 0}, {0, 0, 3}});
    still.movementEnabled = false;
    Build(still);
    walk->EnableAI();
    EXPECT_FALSE(walk->movementIsRunning);
    EXPECT_EQ(starts, 0);
    RealSeconds(1.0);
    EXPECT_NEAR(glm::distance(Position(), eng::Vec3(0, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(MovementTest, WalkerThatWaitsForThePlayerStartsOnTheFirstShot) {
    EnemySetup setup = Walker({{0, 0, 0}, {0, 0, 3}});
    setup.startMoveOnPlayerAttack = true;
    Build(setup);
    walk->EnableAI();
    RealSeconds(1.0);
    EXPECT_EQ(starts, 0);
    EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
    area->StartTurn();
    RealSeconds(0.5);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(Position().z, 0.5f);
}

TEST_F(MovementTest, DeathAndShockSwitchTheWalkOff) {
    Build(Walker({{0, 0, 0}, {0, 0, 6}}));
    walk->EnableAI();
    RealSeconds(0.5);
    ASSERT_TRUE(walk->movementIsRunning);
    enemy->electricityCondition.onElectricHit.Raise();
    EXPECT_FALSE(walk->movementIsRunning);
    EXPECT_EQ(enemy->moveDirection(), eng::Vec3(0.0f));
}

TEST_F(MovementTest, UpdatePointsCollectsAndNamesTheRoute) {
    Build(Walker({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}));
    walk->UpdatePoints();
    ASSERT_EQ(walk->movementPoints.size(), 3u);
    ASSERT_EQ(walk->waypontsPositions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(walk->movementPoints[i]->gameObject().name(), "waypoint " + std::to_string(i + 1));
        EXPECT_EQ(walk->waypontsPositions[i], walk->movementPoints[i]->transform().position());
    }
}

TEST_F(MovementTest, InitialisationDetachesTheRouteSoItStaysWhileTheWalkerMoves) {
    Build(Walker({{0, 0, 0}, {0, 0, 4}}));
    eng::Transform* route = walk->movementPointsParent.get();
    EXPECT_EQ(route->parent(), nullptr);
    walk->EnableAI();
    RealSeconds(0.5);
    EXPECT_EQ(walk->movementPoints[1]->transform().position(), eng::Vec3(0, 0, 4));
}

TEST_F(MovementTest, ReplayResumesFromTheSnapshotTakenAtTheRecordedTurnStart) {
    Build(Walker({{0, 0, 0}, {0, 0, 8}}));
    enemy->ActivateAI();
    RealSeconds(0.5);
    area->StartTurn();  // the shot: snapshot here
    const eng::Vec3 snapshot = Position();
    const int snapshotPoint = walk->currentPoint;
    ASSERT_GT(snapshot.z, 0.5f);
    RealSeconds(1.0);  // walks on during the flight, then is shot
    ASSERT_GT(Position().z, snapshot.z + 1.0f);
    {
        eng::log::Capture quiet;
        HitWith(*enemy, *MakePlayerShell());
    }
    ASSERT_FALSE(walk->movementIsRunning);

    area->ReplayArea();  // resets the enemy, which switches its AI back on
    EXPECT_TRUE(walk->movementIsRunning);
    EXPECT_NEAR(glm::distance(Position(), snapshot), 0.0f, 1e-4f);
    EXPECT_EQ(walk->currentPoint, snapshotPoint);
    area->StartTurn();  // the replayed shot: no new snapshot
    EXPECT_NEAR(glm::distance(walk->savedInfo.savedPosition, snapshot), 0.0f, 1e-4f);
    Frames(2);
    EXPECT_LT(Position().z, snapshot.z + 0.3f);  // walking on from the snapshot, not from where it died
}

}  // namespace
