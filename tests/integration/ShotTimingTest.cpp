// The timing of a shot in a real game scene, fired through the scripted pointer: the half-second wind-up on
// game time, the fall into bullet time on real time, the bullet camera behind the bullet, and the way back to
// normal speed and to the gunner once the flight has ended.
#include <gtest/gtest.h>

#include <cmath>

#include "core/User.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/TransformFollower.h"

namespace integration {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class ShotTiming : public PlayedLevel {
protected:
    float Scale() const { return engine->time().timeScale(); }
    double Real() const { return engine->time().realtimeSinceStartup(); }
};

TEST_F(ShotTiming,
       BulletTimeStartsHalfASecondAfterTheReleaseAndReachesAFifthWithinFiftyMillisecondsOfRealTime) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);

    // The release started the turn; the bullet left the gun half a second of game time later, at normal
    // speed until then.
    const auto released = Events("onAreaTurnStart");
    ASSERT_EQ(released.size(), 1u);
    const double windUp = engine->time().time() - released.front().at("time").get<double>();
    EXPECT_NEAR(windUp, 0.5, kFrame + 1e-6);
    EXPECT_NEAR(Real() - released.front().at("realtime").get<double>(), windUp, kFrame + 1e-6)
        << "no slow motion during the wind-up";
    EXPECT_TRUE(gunner->bulletTimeMode);

    // Bullet time: down to a fifth within 0.05 s of real time (one frame of slack for where it started).
    const double enteredAt = Real();
    ASSERT_TRUE(RunUntil([&] { return Scale() <= 0.2f + 1e-4f; }, 60));
    EXPECT_LE(Real() - enteredAt, 0.05 + kFrame + 1e-6);
    EXPECT_NEAR(Scale(), 0.2f, 1e-4f);

    // The bullet camera flies behind the bullet while it is in flight.
    ASSERT_NE(CameraManager::instance, nullptr);
    TransformFollower* follower = CameraManager::instance->userCamera.get();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->target(), &bullet->transform());
    EXPECT_NEAR(Scale(), 0.2f, 1e-4f) << "still slow while the bullet flies";

    // The flight ends (the area's last enemy falls): the camera goes back to the gunner, slow motion ends and
    // the time scale is back to 1 by the time the area has paid out.
    eng::WeakRef<SmartBullet> live(bullet);
    ASSERT_TRUE(RunUntil([&] { return !live || live->destroyed; }, 60 * 20)) << "the flight never ended";
    ASSERT_TRUE(RunUntil([&] { return follower->target() == &gunner->transform(); }, 60));
    ASSERT_TRUE(RunUntil([&] { return !gunner->bulletTimeMode; }, 120)) << "bullet time outlived the flight";
    PuzzleArea* area = gunner->currentArea.get();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(RunUntil([&] { return area->areaFinished(); }, 60 * 10));
    RunUntil([] { return false; }, 2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(ShotTiming, TheAreasLastEnemyFallingEndsTheFlightATenthOfARealSecondLaterShortOfTheWall) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    eng::WeakRef<SmartBullet> live(bullet);
    ASSERT_TRUE(RunUntil([&] { return Events("kill").size() >= 2; }, 60 * 20))
        << "the shot did not kill both";
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->destroyed) << "the end waits its step";
    const double lastKill = Events("kill").back().at("realtime").get<double>();
    ASSERT_TRUE(RunUntil([&] { return !live || live->destroyed; }, 60))
        << "the cleared area did not end the flight";
    EXPECT_NEAR(Real() - lastKill, 0.1, kFrame + 1e-6) << "0.1 s of real time, not stretched by bullet time";
    ASSERT_TRUE(live);
    // The enemies stand at z 10 and 13, the wall's face at z 17.75: the bullet ended in open space.
    EXPECT_LT(live->transform().position().z, 15.0f);
}

TEST_F(ShotTiming, AFingerPutDownDuringTheWindUpSteersNothingUntilItMoves) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    ASSERT_TRUE(RunUntil([&] { return gunner->currentArea && gunner->enableShooting; }, 600));
    // The tap fires; two frames later the finger comes down again, off the middle of the screen, ready to
    // steer, and stays still.
    const eng::Vec2 size = engine->GetModule<eng::Input>()->screenSize();
    const eng::Vec2 tap{size.x * 0.5f, size.y * 0.6f};
    const eng::Vec2 ready{size.x * 0.7f, size.y * 0.25f};
    const uint64_t next = engine->time().frameCount() + 1;
    pointer->At(next).Press(tap);
    pointer->At(next + 1).Release(tap);
    pointer->At(next + 3).Press(ready);
    SmartBullet* bullet = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            Gun* gun = gunner->currentGun.get();
            bullet = gun ? gun->currentShell() : nullptr;
            return bullet && bullet->dragControl;
        },
        120))
        << "the tap did not fire";
    const eng::Quat facing = gunner->transform().rotation();
    eng::WeakRef<SmartBullet> live(bullet);
    RunUntil([] { return false; }, 20);
    ASSERT_TRUE(live && live->dragControl);
    EXPECT_GT(std::abs(glm::dot(live->transform().rotation(), facing)), 0.9999f)
        << "a still finger does not turn the bullet, however far it is from where an earlier touch ended";
    ASSERT_TRUE(RunUntil([&] { return Happened("onGameFinished") || Happened("onGameFailed"); }, 60 * 60));
    EXPECT_TRUE(Happened("onGameFinished")) << "the straight shot still kills both enemies";
}

}  // namespace
}  // namespace integration
