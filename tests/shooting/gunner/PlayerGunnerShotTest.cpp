// The gunner's shot: the wind-up, bullet time, the bullet camera and its return, the slow-motion exit delay,
// the guards against firing twice or without a bullet, the replay shot and the gunner's death.
#include <gtest/gtest.h>

#include <vector>

#include "characters/EnemyShell.h"
#include "shooting/BulletHitInfo.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"

namespace {

using gunner_test::GunnerLevel;

// One step of the simulated clock, about 0.0167 s. Events can only be seen at frame ends, so the
// timing tolerances below are given in frames.
constexpr double kFrame = 1.0 / 60.0;

// Each test begins with the game running and the gunner engaged in the area with one bullet. Waits
// for the shot count game time, as the wind-up does; waits for the camera and the slow-motion exit
// count real time, because bullet time makes game time run at a fifth of it.
class GunnerShot : public GunnerLevel {
protected:
    // Counts the area's turn starts, and a replay adds one too: a shot that is then replayed gives
    // 2.
    int turnStarts = 0;
    int turnEnds = 0;

    void SetUp() override {
        GunnerLevel::SetUp();
        // Subscribed before the area takes the gunner in, so no turn event can be missed.
        area->onAreaTurnStart.Subscribe([this] { ++turnStarts; });
        area->onAreaTurnEnd.Subscribe([this] { ++turnEnds; });
        RunGame();
        EnterArea();
    }

    // Ticks until the gun has a live bullet (at most `limit` seconds of game time).
    bool UntilFired(double limit = 2.0) {
        // The limit is four times the half-second wind-up, so a shot that never comes ends the
        // wait instead of hanging the test.
        const double end = time().time() + limit;
        while (!LiveBullet() && time().time() < end) engine.Tick();
        return LiveBullet() != nullptr;
    }
    // Ticks until the camera follows the gunner again, i.e. the bullet camera was left.
    bool UntilCameraBack(double limitReal = 2.0) {
        // Real time keeps this limit at two seconds even while bullet time slows the game clock.
        const double end = time().realtimeSinceStartup() + limitReal;
        // The camera also follows the gunner before a shot, so this wait means something only once
        // the bullet camera has taken over.
        while (follower->target() != &gunner->transform() && time().realtimeSinceStartup() < end)
            engine.Tick();
        return follower->target() == &gunner->transform();
    }
    // Searches the world rather than asking the gun for its current bullet, so a stray second
    // bullet is counted as well.
    size_t BulletsInWorld() { return world().FindObjectsOfType<SmartBullet>(true).size(); }
};

TEST_F(GunnerShot, BulletTimeStartsHalfASecondAfterTheReleaseAndReachesAFifthWithinFiftyMilliseconds) {
    // Turns the gunner by 30 degrees so that the bullet's facing can be told from an unrotated
    // one.
    gunner->transform().SetRotation(eng::Euler({0.0f, 30.0f, 0.0f}));
    ASSERT_TRUE(gunner->enableShooting);
    ASSERT_EQ(gunner->bulletsCount(), 1);

    Release();
    // Checked before a frame runs: the release itself withdraws the permission, spends the bullet
    // and opens the turn.
    EXPECT_FALSE(gunner->enableShooting);
    EXPECT_EQ(gunner->bulletsCount(), 0) << "the first shot of an area leaves 0 bullets";
    EXPECT_EQ(turnStarts, 1);
    const double released = time().time();

    // The wind-up: half a second of game time at normal speed, no bullet yet.
    while (time().time() - released < 0.5 - kFrame / 2) {
        // The loop stops half a frame short of 0.5 s, so rounding in the clock cannot bring the
        // firing frame into these checks.
        ASSERT_EQ(LiveBullet(), nullptr) << "at " << time().time() - released << " s";
        ASSERT_FLOAT_EQ(scale(), 1.0f);
        ASSERT_FALSE(gunner->bulletTimeMode);
        engine.Tick();
    }
    ASSERT_TRUE(UntilFired());
    EXPECT_NEAR(time().time() - released, 0.5, kFrame + 1e-6);
    EXPECT_TRUE(gunner->bulletTimeMode);
    EXPECT_TRUE(gunner->isShooting);

    // The bullet leaves the muzzle with the gunner's facing, not the hand's.
    SmartBullet* bullet = LiveBullet();
    EXPECT_LT(glm::distance(bullet->transform().position(), gun->bulletStart->position()), 1e-4f);
    // The absolute dot product accepts both signs of the quaternion, which stand for the same
    // rotation.
    EXPECT_GT(std::abs(glm::dot(bullet->transform().rotation(), eng::Euler({0.0f, 30.0f, 0.0f}))), 0.9999f);
    EXPECT_EQ(bullet->shellHost(), gunner);
    EXPECT_EQ(bullet->connectedGun.get(), gun);
    EXPECT_EQ(follower->target(), &bullet->transform()) << "the camera flies behind the bullet";

    // Fifty real milliseconds are three frames, in which the scale has to fall from 1 to 0.2.
    RealSeconds(0.05);
    EXPECT_NEAR(scale(), 0.2f, 1e-4f);
    RealSeconds(1.0);
    EXPECT_NEAR(scale(), 0.2f, 1e-4f) << "bullet time lasts while the bullet flies";
}

TEST_F(GunnerShot, ReleasesDuringTheWindUpAndTheFlightFireNothing) {
    Release();
    // Halfway through the wind-up: the permission is already gone, so the second release must not
    // start another shot.
    GameSeconds(0.25);
    Release();
    ASSERT_TRUE(UntilFired());
    RealSeconds(0.3);
    Release();
    // Longer than the 0.5 s wind-up, so a shot wrongly started by the last release would have
    // fired by now. At a fifth of normal speed this takes about three real seconds.
    GameSeconds(0.6);
    EXPECT_EQ(BulletsInWorld(), 1u);
    EXPECT_EQ(turnStarts, 1);
    EXPECT_EQ(gunner->bulletsCount(), 0);
}

TEST_F(GunnerShot, ALevelLostDuringTheWindUpFiresNoBulletAndKeepsNormalSpeed) {
    // An enemy fires first and its shot kills the hostage: the level fails while the gunner winds up.
    Release();
    GameSeconds(0.25);
    // Shooting is stopped before the level fails, while no bullet exists yet, so it is the pending
    // shot that has to be cancelled.
    gunner->StopPlayerDrawing();
    hub->Fail();
    // Together with the 0.25 s above this passes the moment the bullet would have fired, at 0.5 s.
    GameSeconds(0.5);
    EXPECT_EQ(BulletsInWorld(), 0u);
    EXPECT_FALSE(gunner->isShooting);
    EXPECT_FALSE(gunner->bulletTimeMode);
    // Bullet time would take hold within 50 ms, so after 100 ms a scale of 1 shows that it never
    // started.
    RealSeconds(0.1);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_NE(follower->target(), nullptr);
    for (SmartBullet* b : world().FindObjectsOfType<SmartBullet>(true))
        EXPECT_NE(follower->target(), &b->transform());
}

TEST_F(GunnerShot, WithNoBulletLeftAReleaseDoesNothingEvenWhenShootingIsAllowed) {
    Release();
    ASSERT_TRUE(UntilFired());
    eng::log::Capture quiet;  // the area finishes without a stage to report to
    LiveBullet()->DestroyShell();
    ASSERT_TRUE(UntilCameraBack());
    // Leaves time for bullet time to end and for the area to close the turn, which the next check
    // requires.
    RealSeconds(1.5);
    ASSERT_EQ(turnEnds, 1);
    ASSERT_EQ(gunner->bulletsCount(), 0);

    // Permission is given back by hand so that the empty bullet count is the only thing left to
    // refuse the shot.
    gunner->enableShooting = true;
    Release();
    GameSeconds(1.0);
    EXPECT_EQ(turnStarts, 1) << "no second turn";
    EXPECT_FALSE(gunner->isShooting);
    EXPECT_FALSE(gunner->bulletTimeMode);
    EXPECT_EQ(gunner->bulletsCount(), 0);
    EXPECT_TRUE(gunner->enableShooting) << "nothing started, so nothing cleared the permission";
}

TEST_F(GunnerShot, TheFlightsEndReturnsTheCameraRestoresItsOffsetsAndClosesTheTurnOnce) {
    // Set before the release, since these are the values the gunner has to bring back after the
    // flight.
    follower->positionOffset = {0.0f, 4.0f, -6.0f};
    follower->eulerOffset = {25.0f, 0.0f, 0.0f};
    Release();
    ASSERT_TRUE(UntilFired());
    EXPECT_FALSE(follower->enabled()) << "the follower glides to the bullet before following it";
    EXPECT_FLOAT_EQ(follower->positionSmoothDamp, 0.0f);
    // Overwritten in mid-flight: the checks after the return would find these values if the
    // offsets were not restored.
    follower->positionOffset = {0.0f, 0.5f, -1.5f};  // what a bullet preset would put there
    // A little longer than the 1.5 s glide, during which the follower stays disabled.
    RealSeconds(1.6);
    EXPECT_TRUE(follower->enabled()) << "the 1.5 s glide ended";

    eng::log::Capture quiet;
    LiveBullet()->DestroyShell();
    ASSERT_TRUE(UntilCameraBack());
    EXPECT_EQ(follower->positionOffset, eng::Vec3(0.0f, 4.0f, -6.0f));
    EXPECT_EQ(follower->eulerOffset, eng::Vec3(25.0f, 0.0f, 0.0f));
    RealSeconds(0.6);
    EXPECT_TRUE(follower->enabled()) << "the 0.5 s glide back ended";
    EXPECT_FALSE(gunner->isShooting);
    EXPECT_EQ(gunner->killsCombo, 0);
    // The turn closes some time after the camera is back, so its end is counted only now.
    RealSeconds(1.0);
    EXPECT_EQ(turnEnds, 1);
    gunner->LaunchCompleted();  // a late second call
    // Thirty frames give a second closing half a second to show up in the counter.
    Frames(30);
    EXPECT_EQ(turnEnds, 1);
}

// The slow-motion exit wait: bullet time outlasts the bullet camera by exitSlomotionDelay real seconds.
class SlowMotionExit : public GunnerShot, public ::testing::WithParamInterface<float> {};

TEST_P(SlowMotionExit, BulletTimeEndsOnceTheDelayHasRunOut) {
    const float delay = GetParam();
    Release();
    ASSERT_TRUE(UntilFired());
    RealSeconds(0.2);
    // Set after the bullet is out, as something that happens during the shot would do it.
    gunner->exitSlomotionDelay = delay;  // an explosion during the shot sets 0.8
    eng::log::Capture quiet;
    LiveBullet()->DestroyShell();
    ASSERT_TRUE(UntilCameraBack());
    const double left = time().realtimeSinceStartup();
    if (delay <= 0.0f) {
        // With no delay, bullet time is already over when the camera wait returns, without a
        // further frame.
        EXPECT_FALSE(gunner->bulletTimeMode) << "ends on the first frame of the wait";
    } else {
        // The three-second cap keeps a bullet time that never ends from looping forever; the check
        // after the loop then fails.
        while (gunner->bulletTimeMode && time().realtimeSinceStartup() - left < 3.0) {
            ASSERT_NEAR(scale(), 0.2f, 1e-4f);
            engine.Tick();
        }
        // For 0.8 s the end must fall within two frames, about 0.033 s, of the delay, counted from
        // the camera's return.
        EXPECT_NEAR(time().realtimeSinceStartup() - left, delay, 2 * kFrame);
    }
    EXPECT_LE(gunner->exitSlomotionDelay, 0.0f) << "the wait spends the delay";
    // Bullet time has ended in both cases, so one second for the speed to climb back plus a small
    // margin is enough.
    RealSeconds(1.05);
    EXPECT_FLOAT_EQ(scale(), 1.0f) << "back to normal speed over one real second";
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowMotionExit, ::testing::Values(0.0f, 0.8f));

TEST_F(GunnerShot, ThePausedGameHoldsTheSlowMotionExitWait) {
    Release();
    ASSERT_TRUE(UntilFired());
    gunner->exitSlomotionDelay = 0.3f;
    eng::log::Capture quiet;
    LiveBullet()->DestroyShell();
    ASSERT_TRUE(UntilCameraBack());
    hub->PauseGame();
    // More than three times the 0.3 s delay: without the pause the wait would be long over.
    RealSeconds(1.0);
    EXPECT_TRUE(gunner->bulletTimeMode);
    // At most 0.1 s may have been spent between the camera's return and the pause.
    EXPECT_GT(gunner->exitSlomotionDelay, 0.2f);
    hub->ResumeGame();
    // Longer than the whole 0.3 s delay, so whatever was left of it runs out after resuming.
    RealSeconds(0.4);
    EXPECT_FALSE(gunner->bulletTimeMode);
}

TEST_F(GunnerShot, BulletTimeOperationsIgnoreRepeatsAndTheAutomaticEndComesAfterFourTenths) {
    // Passing true asks for the automatic end after 0.4 s. The checks lie on either side of it, at
    // 0.3 s and at 0.45 s.
    gunner->SetBulletTime(true);
    gunner->SetBulletTime(false);  // already on: must not cancel the automatic end
    RealSeconds(0.3);
    EXPECT_TRUE(gunner->bulletTimeMode);
    EXPECT_NEAR(scale(), 0.2f, 1e-4f);
    RealSeconds(0.15);
    EXPECT_FALSE(gunner->bulletTimeMode);
    // Bullet time is already off here; ending it again must not keep the speed from returning to
    // 1.
    gunner->EndBulletTime();
    RealSeconds(1.05);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(GunnerShot, AReplayShotSpendsNoBulletUsesNoBulletTimeAndTheCameraComesBackWhenTheGunnerRunsOn) {
    // Has to be set before the shot, because the area decides about the replay once this turn has
    // settled.
    area->enableReplay = true;
    Release();
    ASSERT_TRUE(UntilFired());
    eng::log::Capture quiet;
    // The replay needs a recorded flight, so the bullet must travel for a while before it is
    // ended. In bullet time 0.2 s of game time lasts about one real second.
    GameSeconds(0.2);  // a few samples of flight
    LiveBullet()->DestroyShell();
    ASSERT_TRUE(UntilCameraBack());
    RealSeconds(1.2);  // bullet time over, the area settles and replays the winning shot
    ASSERT_FALSE(gun->lastLaunchedTrajectory.empty()) << "the bullet left its recording on the gun";
    ASSERT_TRUE(area->turnIsReplaying());
    // The player's own shot opened the first turn and the replay opened the second.
    EXPECT_EQ(turnStarts, 2);
    EXPECT_EQ(gunner->bulletsCount(), 0) << "the replay spends no bullet";
    EXPECT_EQ(follower->target(), &area->transform()) << "the camera rises over the area";

    // A bullet appears although the count is 0, because a replay shot does not draw on it.
    ASSERT_TRUE(UntilFired());
    EXPECT_FALSE(gunner->bulletTimeMode);
    Frames(10);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_EQ(follower->target(), &area->transform()) << "no bullet camera in a replay";

    RealSeconds(2.0);  // the recording runs out
    // Running on is what brings the camera back here, and the target has changed by the time the
    // call returns.
    gunner->SetPlayerEngaged(false);
    EXPECT_EQ(follower->target(), &gunner->transform()) << "running on, the camera follows the gunner again";
}

TEST_F(GunnerShot, StopPlayerDrawingEndsTheLiveBulletAndForbidsShooting) {
    Release();
    ASSERT_TRUE(UntilFired());
    eng::log::Capture quiet;
    // Unlike the stop during the wind-up, a bullet is flying now: it is ended, and the camera
    // comes back over the following frames.
    gunner->StopPlayerDrawing();
    EXPECT_FALSE(gunner->enableShooting);
    ASSERT_TRUE(UntilCameraBack());
    RealSeconds(0.2);
    EXPECT_FALSE(gunner->isShooting);
}

// What a shell hitting the gunner does: every shell ends on it, only an enemy's bullet kills it.
struct HitCase {
    const char* name;
    bool enemyShell;
    bool dies;
};

class GunnerHit : public GunnerShot, public ::testing::WithParamInterface<HitCase> {};

TEST_P(GunnerHit, EveryShellEndsOnTheGunnerAndOnlyAnEnemysKillsIt) {
    const HitCase& c = GetParam();
    eng::GameObject* shellObject = world().CreateGameObject("Shell");
    // Both branches are cast to the base type because a conditional needs one common pointer type.
    // This shell is separate from the bullet the gun fires below.
    ShellBase* shell = c.enemyShell ? static_cast<ShellBase*>(shellObject->AddComponent<EnemyShell>())
                                    : static_cast<ShellBase*>(shellObject->AddComponent<SmartBullet>());
    // The gunner's own bullet must be in flight when the hit lands, so that the last check can see
    // whether it was told to end.
    Release();
    ASSERT_TRUE(UntilFired());
    BulletHitInfo info;
    // The three fields start as the opposite of what is expected, so each check passes only if Hit
    // wrote the field.
    info.destroyBullet = false;
    info.reflectBullet = true;
    info.hittedComponent.Reset(gun);
    eng::log::Capture quiet;
    gunner->Hit(*shell, info);
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_FALSE(info.reflectBullet);
    EXPECT_EQ(info.hittedComponent.get(), nullptr);
    EXPECT_EQ(gunner->isDead, c.dies);
    EXPECT_EQ(hub->gameFailed(), c.dies);
    // No frame has run since the hit, so the bullet still exists and only its end request is
    // visible.
    EXPECT_EQ(LiveBullet()->endRequested(), c.dies) << "a dying gunner ends its own bullet";
}

INSTANTIATE_TEST_SUITE_P(Shells, GunnerHit,
                         ::testing::Values(HitCase{"EnemyBullet", true, true},
                                           HitCase{"OwnBullet", false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GunnerShot, DyingTwiceFailsTheLevelOnce) {
    int fails = 0;
    hub->onGameFailed.Subscribe([&] { ++fails; });
    eng::log::Capture quiet;
    gunner->Dead();
    // The second death must raise no further failure, so the counter stays at 1.
    gunner->Dead();
    EXPECT_EQ(fails, 1);
    EXPECT_FALSE(gunner->gameObject().activeSelf());
}

}  // namespace
