// The end of the flight (once, 0.1 s of real time after the first request), the return flight, the replay
// of a recording and the fear ray.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BulletTestSupport.h"
#include "characters/Character.h"
#include "characters/Enemy.h"
#include "engine/core/Log.h"

namespace {

using bullet_test::BulletWorld;
using bullet_test::Target;
using eng::Vec3;

// Any character can fire; the bullet reads only its aiming point.
class Shooter : public Character {};

// Supplies the host that a returning bullet flies back to. A test passes the shooter to
// SetShellHost, and its aiming point becomes the landing place; tests whose bullet ends in place
// can leave the host out.
class BulletEnd : public BulletWorld {
protected:
    // A shooter with an aiming point at `aim`.
    Character* MakeShooter(const Vec3& aim) {
        eng::GameObject* g = world().CreateGameObject("Shooter");
        auto* character = g->AddComponent<Shooter>();
        // The aiming point is a child object of the shooter, and shootTarget keeps a plain pointer
        // to its transform, so the point has to exist for as long as a return flight may read it.
        eng::GameObject* point = world().CreateGameObject("ShootTarget", &g->transform());
        point->transform().SetPosition(aim);
        character->shootTarget = &point->transform();
        return character;
    }
};

// ---- the end is taken once ----

struct EndCase {
    const char* name;
    // Chooses between the two ends: false finishes the bullet where it stopped, true sends it back
    // to the host's aiming point first.
    bool returnAtEnd;
    int onDestroyRaised;  // a returning bullet raises it at the start of the return and at its end
};

// Runs the same sequence of requests against both kinds of end, so the single-run rule is checked
// with and without a return flight in between.
class EndOnce : public BulletEnd, public testing::WithParamInterface<EndCase> {};

TEST_P(EndOnce, RequestsWithinTheEndStepRunTheEndOnce) {
    SmartBullet* bullet = MakeBullet();
    bullet->returnAtEnd = GetParam().returnAtEnd;
    // Both rows get a host, so returnAtEnd alone decides whether the bullet flies back.
    bullet->SetShellHost(MakeShooter({0.0f, 0.0f, -3.0f}));
    int destroys = 0;
    // Subscribed before the launch so that no event can be missed. The lambda counts into a local
    // by reference, which ties the subscription to this test body.
    bullet->onDestroy.Subscribe([&] { ++destroys; });
    bullet->LaunchTrajectory(nullptr);
    Frames(3);

    bullet->DestroyShell();
    bullet->DestroyShell();  // a second wall in the same frame
    Frames(2);
    bullet->DestroyShell();  // the cleared area, still within 0.1 s
    EXPECT_EQ(destroys, 0) << "nothing ends before the 0.1 s step";
    // The two frames above are about 0.033 s, so this wait brings the time since the first request
    // to about 0.133 s, past the 0.1 s step.
    RealSeconds(0.1);
    // destroyed is set by the end step itself, while isDone follows only when the whole end is
    // over. For a returning bullet the flight back lies between the two.
    EXPECT_TRUE(bullet->destroyed);
    RealSeconds(1.0);        // long enough for the return flight (about 0.3 s here)
    bullet->DestroyShell();  // after the end: ignored
    RealSeconds(0.2);
    // Four requests were made in total, yet the count stays at 1 in place or 2 with a return; a
    // request that started a second end would raise it further.
    EXPECT_EQ(destroys, GetParam().onDestroyRaised);
    EXPECT_TRUE(bullet->isDone);
}

// The row name becomes the suffix of the test name, so names must be unique and use only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(SmartBullet, EndOnce,
                         testing::Values(EndCase{"ends_in_place", false, 1}, EndCase{"flies_back", true, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(BulletEnd, TheEndStepRunsOnRealTimeSoBulletTimeDoesNotStretchIt) {
    // At scale 0.2 a 0.1 s step counted in game time would need 0.5 s of real time. The bullet
    // must be ended after 0.07 + 0.05 = 0.12 real seconds, which only a real-time step can meet.
    time().SetTimeScale(0.2f);
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    Frames(2);
    bullet->DestroyShell();
    RealSeconds(0.07);  // 0.35 s of game time would have passed at scale 1; here 0.014
    EXPECT_FALSE(bullet->destroyed);
    RealSeconds(0.05);
    EXPECT_TRUE(bullet->destroyed);
    // Without a return flight the object is switched off in the same end step that sets destroyed.
    EXPECT_FALSE(bullet->gameObject().activeSelf());
}

TEST_F(BulletEnd, TheSpentBulletIsDestroyedTwoRealSecondsAfterItsEnd) {
    SmartBullet* bullet = MakeBullet();
    // A weak reference notices the destruction without keeping the object alive; the bare bullet
    // pointer must not be used once the object is gone.
    eng::WeakRef<eng::GameObject> object(&bullet->gameObject());
    bullet->LaunchTrajectory(nullptr);
    Frames(2);
    bullet->DestroyShell();
    RealSeconds(0.12);
    ASSERT_TRUE(bullet->isDone);
    // The end came about 0.1 s after the request, so this wait reaches roughly 1.8 s after it,
    // still short of two seconds. The 0.3 s below carries the clock to about 2.1 s.
    RealSeconds(1.8);
    EXPECT_TRUE(object) << "kept while its trail fades";
    RealSeconds(0.3);
    EXPECT_FALSE(object);
}

TEST_F(BulletEnd, EndingStopsSteeringAndTheRecordingEndsWithAFinalSample) {
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    RealSeconds(0.3);
    bullet->DestroyShell();
    RealSeconds(0.12);
    ASSERT_FALSE(bullet->dragControl);
    const size_t count = bullet->trackedTrajectory.size();
    ASSERT_GE(count, 2u);
    // Samples are taken every second physics step, so the last regular one may lie a step (0.2
    // units) behind. The exact comparison holds because the end adds a sample at the final
    // position.
    EXPECT_EQ(bullet->trackedTrajectory.back().nextPoint, bullet->transform().position());
    // With the horizontal sensitivity of 0.5 this drag would turn a steerable bullet by 25
    // degrees.
    bullet->ProceedDrag(true, {50.0f, 0.0f});
    EXPECT_EQ(bullet->transform().eulerAngles().y, 0.0f) << "no steering after the end";
}

// ---- the return flight ----

TEST_F(BulletEnd, AReturningBulletLosesItsColliderArcsOverTheMidpointAndLandsOnTheAimingPoint) {
    // Bullet and aiming point share the height 1 and lie 10 units apart along z, so the midpoint
    // is at z = 1 and the top of the arc is expected at 1 + 3 = 4.
    const Vec3 aim{0.0f, 1.0f, -4.0f};
    SmartBullet* bullet = MakeBullet({0.0f, 1.0f, 6.0f});
    bullet->returnAtEnd = true;
    bullet->SetShellHost(MakeShooter(aim));
    int destroys = 0;
    bullet->onDestroy.Subscribe([&] { ++destroys; });
    bullet->LaunchTrajectory(nullptr);
    bullet->DestroyShell();
    RealSeconds(0.12);
    ASSERT_TRUE(bullet->destroyed);
    EXPECT_EQ(destroys, 1) << "raised when the return starts";
    EXPECT_FALSE(bullet->currentCollider->enabled());
    EXPECT_TRUE(bullet->gameObject().activeSelf());

    // 10 units straight plus the 3-unit arc: about 11.7 units at 22 a second, a little over half a second.
    float highest = 0.0f;
    // Negative means not landed yet; it also ends the loop on the first frame within a thousandth
    // of a unit of the aiming point. The cap of 120 frames gives the flight two seconds.
    double landedAt = -1.0;
    // The clock starts after the 0.12 s wait, so the short part of the return already flown is not
    // counted; the 0.1 s tolerance below leaves room for it.
    const double start = time().time();
    for (int i = 0; i < 120 && landedAt < 0.0; ++i) {
        Frames(1);
        highest = std::max(highest, bullet->transform().position().y);
        if (glm::length(bullet->transform().position() - aim) < 1e-3f) landedAt = time().time() - start;
    }
    ASSERT_GE(landedAt, 0.0) << "never reached the aiming point";
    EXPECT_NEAR(highest, 4.0f, 0.15f) << "3 units over the midpoint's height";
    EXPECT_NEAR(landedAt, 11.7 / 22.0, 0.1);
    EXPECT_FALSE(bullet->isDone) << "the base end waits 0.1 s after landing";
    RealSeconds(0.15);
    EXPECT_TRUE(bullet->isDone);
    EXPECT_EQ(destroys, 2);
}

TEST_F(BulletEnd, AReturningBulletWithoutAnAimingPointEndsWhereItIs) {
    SmartBullet* bullet = MakeBullet();
    bullet->returnAtEnd = true;  // but no host
    bullet->LaunchTrajectory(nullptr);
    bullet->DestroyShell();
    // Capturing starts after the request but before the end step runs, so the one expected warning
    // comes from the end looking for its aiming point.
    eng::log::Capture capture;
    RealSeconds(0.12);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(bullet->isDone);
}

// ---- replay ----

TEST_F(BulletEnd, AReplayAppliesEveryRecordedHitOnceAtItsSampleAndNothingOfItsOwn) {
    Target* a = MakeTarget("A", {0.0f, 0.0f, 2.0f});
    Target* b = MakeTarget("B", {0.0f, 0.0f, 4.0f});
    Target* c = MakeTarget("C", {0.0f, 0.0f, 6.0f});
    MakeWall({0.0f, 0.0f, 8.0f});
    SmartBullet* live = MakeBullet();
    live->LaunchTrajectory(nullptr);
    FramesUntil([&] { return live->isDone; });
    ASSERT_TRUE(live->isDone);
    ASSERT_EQ(hitOrder.size(), 3u);
    // Taken by value, because the live bullet that owns the samples is destroyed two real seconds
    // after its end. The replay is given the address of this copy, which outlives it here.
    const auto recording = live->trackedTrajectory;
    const std::vector<Vec3> liveHits{a->hitPositions[0], b->hitPositions[0], c->hitPositions[0]};

    hitOrder.clear();
    SmartBullet* replay = MakeBullet();
    int kills = 0, destroys = 0;
    // The targets and the wall are still in place, so the replay bullet passes through the same
    // colliders. Any contact it registered itself would show up in this counter.
    replay->onKill.Subscribe([&](eng::Collider*) { ++kills; });
    replay->onDestroy.Subscribe([&] { ++destroys; });
    // A non-null recording selects the replay. Damage and drag control are already off when the
    // call returns, before a frame has run.
    replay->LaunchTrajectory(&recording);
    EXPECT_TRUE(replay->damageDisabled);
    EXPECT_FALSE(replay->dragControl);
    FramesUntil([&] { return replay->isDone; });
    ASSERT_TRUE(replay->isDone) << "the replay ends when its samples run out";

    EXPECT_EQ(hitOrder, (std::vector<std::string>{"A", "B", "C"})) << "each recorded hit once, in order";
    EXPECT_EQ(kills, 0) << "its own contacts register nothing";
    EXPECT_EQ(destroys, 1);
    const Target* targets[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // One hit from the live flight and one from the replay, so index 0 is the live position
        // and index 1 the replayed one. Samples lie 0.4 units apart, hence the 0.45 tolerance.
        ASSERT_EQ(targets[i]->hits, 2);
        // Re-applied at the sample the hit was recorded on: within one sample's travel of the live hit.
        EXPECT_NEAR(targets[i]->hitPositions[1].z, liveHits[static_cast<size_t>(i)].z, 0.45f);
    }
    EXPECT_NEAR(replay->transform().position().z, recording.back().nextPoint.z, 1e-3f);
}

TEST_F(BulletEnd, AReplayMeetsAHitMadeBeforeTheFirstSample) {
    // At 30 units the target is out of reach of a flight of about 0.3 s, some 3 units, so its only
    // live hit is the direct RegisterHit call made before any physics step.
    Target* early = MakeTarget("Early", {0.0f, 0.0f, 30.0f});
    SmartBullet* live = MakeBullet();
    live->LaunchTrajectory(nullptr);
    live->RegisterHit(*early->GetComponent<eng::Collider>());
    RealSeconds(0.2);
    live->DestroyShell();
    RealSeconds(0.12);
    const auto recording = live->trackedTrajectory;

    SmartBullet* replay = MakeBullet();
    replay->LaunchTrajectory(&recording);
    FramesUntil([&] { return replay->isDone; });
    EXPECT_EQ(early->hits, 2);
}

TEST_F(BulletEnd, AnEmptyRecordingEndsTheReplayAtOnce) {
    // An empty recording is not the same as nullptr: a null pointer launches a live flight, while
    // an empty list is a replay with no samples left to play.
    const std::vector<SmartBullet::SavedTrajectoryPoint> none;
    SmartBullet* replay = MakeBullet();
    replay->LaunchTrajectory(&none);
    RealSeconds(0.12);
    EXPECT_TRUE(replay->isDone);
}

// ---- the fear ray ----

struct FearCase {
    const char* name;
    // Distance to the enemy's centre. The box is 0.5 wide, so its near face is 0.25 closer: 4.6
    // puts it at 4.35, within five units, and 6.0 puts it at 5.75, beyond them.
    float distance;
    bool onEnemyLayer;
    bool frightened;
};

class FearRay : public BulletEnd, public testing::WithParamInterface<FearCase> {};

TEST_P(FearRay, FrightensAnEnemyWithinFiveUnitsAheadOnTheEnemyLayer) {
    eng::GameObject* g = world().CreateGameObject("Enemy");
    g->transform().SetPosition({0.0f, 0.0f, GetParam().distance});
    // The rows differ in distance and layer alone, so an enemy at 2 units that is left on its
    // default layer shows that the ray filters by layer.
    if (GetParam().onEnemyLayer) g->SetLayer(kEnemyLayer);
    g->AddComponent<eng::BoxCollider>()->SetSize(Vec3{0.5f});
    auto* enemy = g->AddComponent<Enemy>();
    SmartBullet* bullet = MakeBullet();  // not launched: the ray looks ahead even without steering
    eng::log::Capture quiet;             // the fear icon has no database to draw from here
    Frames(3);
    EXPECT_EQ(enemy->fearTextShowed, GetParam().frightened);
    // The bullet has not moved, so the distance in the row is still the distance the ray had to
    // cover.
    EXPECT_EQ(bullet->transform().position(), Vec3{0.0f});
}

INSTANTIATE_TEST_SUITE_P(SmartBullet, FearRay,
                         testing::Values(FearCase{"close_ahead", 2.0f, true, true},
                                         FearCase{"just_within_reach", 4.6f, true, true},
                                         FearCase{"beyond_reach", 6.0f, true, false},
                                         FearCase{"not_on_the_enemy_layer", 2.0f, false, false},
                                         FearCase{"behind", -2.0f, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
