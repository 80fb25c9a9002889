// A level of two areas played headless: the gunner clears the first area, runs the smoothed route round a
// corner that turns the camera, is taken over by the second area's entry volume and clears it too. The
// route's events come in order, the gunner steers towards points of the smoothed line, and the second area
// pays for the first area's kill again (35 x the running kill total).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Enemy.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "shooting/CameraManager.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/TransformFollower.h"
#include "ui/UIGame.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;
constexpr const char* kCompleted = "onAreaСompleted";

class RouteRun : public PlayedLevel {
protected:
    std::vector<std::string> reached;  // the waypoint targeted after each OnWaypoint, in order
    int segmentEvents = 0;
    int endWays = 0;

    void Subscribe() {
        WaypointsManager* route = WaypointsManager::Instance.get();
        ASSERT_NE(route, nullptr);
        ASSERT_TRUE(route->useCurvedPath);
        // The manager's own handlers were chained on its first frame, so these run after the target moved on.
        route->OnWaypoint.Subscribe([this](WaypointsManager::ConnectedUnit& u) {
            reached.push_back(u.waypoint ? u.waypoint->gameObject().name() : std::string("(none)"));
        });
        route->OnSegment.Subscribe([this](WaypointsManager::ConnectedUnit&) { ++segmentEvents; });
        route->OnEndWay.Subscribe([this](WaypointsManager::ConnectedUnit&) { ++endWays; });
    }
    PlayerGunner* Gunner() const { return Player::GetInstance<PlayerGunner>(); }
    PuzzleArea* Area(const std::string& name) const {
        for (PuzzleArea* a : engine->world().FindObjectsOfType<PuzzleArea>(true))
            if (a->gameObject().name() == name) return a;
        return nullptr;
    }
};

TEST_F(RouteRun, TheGunnerRunsTheSmoothedRouteRoundTheCornerIntoTheNextAreaWhichPaysTheRunningKillTotal) {
    Load("two_areas");
    Subscribe();
    ASSERT_TRUE(TapStart());
    PuzzleArea* first = Area("Area 1");
    PuzzleArea* second = Area("Area 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ASSERT_NE(FireStraight(), nullptr) << "the first area's shot did not fire";
    ASSERT_TRUE(RunUntil([&] { return first->areaFinished(); }, kLevelFrames))
        << "the first area never finished";
    ASSERT_TRUE(first->IsComplete());
    ASSERT_NE(UserData::instance, nullptr);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 35) << "one kill so far";
    EXPECT_FALSE(Happened("onGameFinished")) << "an area remains";

    // The run: every physics step's target is a point of the smoothed line, never a waypoint itself on the
    // way round the corner, and the camera turns to the corner waypoint's yaw.
    PlayerGunner* gunner = Gunner();
    ASSERT_NE(gunner, nullptr);
    WaypointsManager* route = WaypointsManager::Instance.get();
    ASSERT_NE(route, nullptr);
    ASSERT_GT(route->waypointsSegments.size(), route->waypoints.size() * 4)
        << "the smoother spaces points 0.25 apart";
    int framesRunning = 0, targetsOnTheLine = 0;
    const bool arrived = RunUntil(
        [&] {
            if (second->areaEnabled()) return true;
            const WaypointsManager::ConnectedUnit* unit = route->GetUnit(&gunner->gameObject());
            if (!unit) return false;
            ++framesRunning;
            const eng::Vec3 target = unit->GetCurrentPosition();
            EXPECT_EQ(target, unit->segmentPosition) << "a smoothed route steers to its line target";
            for (const eng::Vec3& p : route->waypointsSegments)
                if (glm::distance(p, target) < 1e-5f) {
                    ++targetsOnTheLine;
                    break;
                }
            return false;
        },
        kLevelFrames);
    ASSERT_TRUE(arrived) << "the gunner never reached the second area";
    EXPECT_GT(framesRunning, 60) << "the run takes a while";
    EXPECT_EQ(targetsOnTheLine, framesRunning);
    EXPECT_GT(segmentEvents, 40) << "the line targets advanced all the way";
    EXPECT_EQ(endWays, 0) << "the second area stops the gunner before the route's end";

    // The waypoint targets still advance in route order (and the corner turned the camera). The spawn point
    // lies 1 unit short of waypoint 1, so the start rule (the nearest waypoint lying farther from waypoint 1
    // than the unit) gives waypoint 2 as the first target and the first arrival moves it to waypoint 3.
    ASSERT_EQ(reached.size(), 4u) << "waypoints 2 to 5 passed; the area stops the gunner short of waypoint 6";
    for (size_t i = 0; i < reached.size(); ++i)
        EXPECT_EQ(reached[i], "Waypoint " + std::to_string(i + 3)) << "event " << i;
    ASSERT_NE(CameraManager::instance, nullptr);
    TransformFollower* follower = CameraManager::instance->userCamera.get();
    ASSERT_NE(follower, nullptr);
    EXPECT_NEAR(follower->eulerOffset.y, 90.0f, 1e-3f) << "the corner waypoint turned the view to its yaw";

    // The second area engaged the gunner: standing, armed with one bullet, inside its entry volume.
    EXPECT_EQ(gunner->currentArea.get(), second);
    EXPECT_TRUE(gunner->isPlayerEngaged);
    EXPECT_FALSE(gunner->canMove);
    EXPECT_EQ(gunner->bulletsCount(), 1);
    EXPECT_GT(gunner->transform().position().x, 16.5f);

    ASSERT_NE(FireStraight(), nullptr) << "the second area's shot did not fire";
    ASSERT_TRUE(
        RunUntil([&] { return Happened("onGameFinished") || Happened("onGameFailed"); }, kLevelFrames));
    ASSERT_TRUE(Happened("onGameFinished")) << "the straight shot along the route kills the second enemy";
    EXPECT_EQ(Events(kCompleted).size(), 2u);
    EXPECT_EQ(gunner->totalKillsCount, 2);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 35 + 2 * 35) << "the second area pays for both kills";
    EXPECT_EQ(UserData::instance->moneys, 105) << "the level's earnings reach the wallet once";
}

TEST_F(RouteRun, AfterTheFirstAreasReplayTheCameraFollowsTheGunnerRunningOnWithTheGameView) {
    Load("two_areas");
    PuzzleArea* first = Area("Area 1");
    PuzzleArea* second = Area("Area 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->enableReplay = true;
    ASSERT_TRUE(TapStart());
    ASSERT_NE(CameraManager::instance, nullptr);
    CameraManager* rig = CameraManager::instance;
    TransformFollower* follower = rig->userCamera.get();
    ASSERT_NE(follower, nullptr);

    ASSERT_NE(FireStraight(), nullptr) << "the first area's shot did not fire";
    ASSERT_TRUE(RunUntil([&] { return first->turnIsReplaying(); }, kLevelFrames)) << "no replay";
    ASSERT_TRUE(RunUntil([&] { return rig->replayShotActive(); }, 120))
        << "the replayed shot rises over the area";
    EXPECT_EQ(follower->target(), &first->transform()) << "the replay shot looks at the area";
    EXPECT_EQ(follower->positionMode, TransformFollower::PositionMode::None);
    UIMoneys* wallet = UIManager::GetModule<UIMoneys>();
    ASSERT_NE(wallet, nullptr);
    EXPECT_FALSE(wallet->isShown()) << "the replay is watched without the wallet display";
    UIGame* hud = UIManager::GetModule<UIGame>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isReplayShown());

    ASSERT_TRUE(RunUntil([&] { return first->areaFinished(); }, kLevelFrames)) << "the replay never ended";
    PlayerGunner* gunner = Gunner();
    ASSERT_NE(gunner, nullptr);
    EXPECT_FALSE(gunner->isPlayerEngaged) << "the gunner runs on";
    EXPECT_FALSE(rig->replayShotActive()) << "running on ends the replay shot";
    EXPECT_EQ(follower->target(), &gunner->transform()) << "the camera comes back to the gunner";
    EXPECT_EQ(follower->positionMode, TransformFollower::PositionMode::worldMode) << "with the \"Game\" view";
    EXPECT_EQ(follower->rotationMode, TransformFollower::RotationMode::manualMode);
    ASSERT_NE(UserData::instance, nullptr);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 35) << "the replayed area pays once";
    EXPECT_TRUE(wallet->isShown()) << "the wallet display is back for the run to the next area";
    EXPECT_FALSE(hud->isReplayShown()) << "and the replay banner has gone";

    // A second or so later the camera is behind the running gunner again, not left over the first area.
    RunUntil([] { return false; }, 90);
    const eng::Vec3 toCamera = follower->transform().position() - gunner->transform().position();
    EXPECT_LT(glm::length(toCamera), 15.0f) << "the camera keeps up with the gunner";
    ASSERT_TRUE(RunUntil([&] { return second->areaEnabled(); }, kLevelFrames)) << "the gunner never arrived";
    EXPECT_EQ(follower->target(), &gunner->transform());
}

}  // namespace
}  // namespace integration
