// Flight, steering and recording of the player's bullet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "BulletTestSupport.h"
#include "characters/Character.h"
#include "engine/core/Log.h"

namespace {

using bullet_test::BulletWorld;
using eng::Vec3;

// ---- speed per physics step ----

struct SpeedCase {
    const char* name;
    // Not units per second: a step moves this value times 0.02 over 50, so 500 gives 0.2 units a
    // step and 10 units a second at 50 steps.
    float bulletSpeed;
    float timeScale;
    // Time scale changes the number of steps in a real second, not their length: at 0.2 there are
    // about 10 steps instead of 50, so 10 x 0.2 = 2 units.
    float unitsPerRealSecond;  // what one second of real time covers
};

class BulletSpeed : public BulletWorld, public testing::WithParamInterface<SpeedCase> {};

TEST_P(BulletSpeed, EachPhysicsStepMovesSpeedTimesStepOverFifty) {
    // Speed and time scale are both set before the launch, so the whole measured flight runs under
    // the values of the row.
    settings->bulletSpeed = GetParam().bulletSpeed;
    time().SetTimeScale(GetParam().timeScale);
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);

    // Holds fixed time in seconds, not a number of steps; the count comes from dividing the
    // difference by the 0.02 s step below.
    const double stepsBefore = time().fixedTime();
    RealSeconds(1.0);
    // Rounded rather than cut off, because the quotient of two floating-point times can fall just
    // under a whole number and would then lose a step.
    const int steps = static_cast<int>(std::lround((time().fixedTime() - stepsBefore) / 0.02));
    const Vec3 p = bullet->transform().position();

    // 500 x 0.02 / 50 = 0.2 units and 600 x 0.02 / 50 = 0.24 units. Multiplying by the steps that
    // really ran keeps the first check exact even if the second holds one step more or less.
    const float perStep = GetParam().bulletSpeed * 0.02f / 50.0f;
    EXPECT_NEAR(p.z, perStep * static_cast<float>(steps), 1e-3f) << steps << " steps";
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    // Whole steps only: the distance of one real second is met within one step.
    EXPECT_NEAR(p.z, GetParam().unitsPerRealSecond, perStep + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(SmartBullet, BulletSpeed,
                         testing::Values(SpeedCase{"five_hundred", 500.0f, 1.0f, 10.0f},
                                         SpeedCase{"bullet_time", 500.0f, 0.2f, 2.0f},
                                         SpeedCase{"tuned_speed", 600.0f, 1.0f, 12.0f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(BulletWorld, AReplayBulletAndASpentBulletDoNotFlyByThemselves) {
    SmartBullet* idle = MakeBullet();  // never launched: no dragControl
    // Half a second, in which a launched bullet at the default speed would have covered about 5
    // units. Flight depends on dragControl, which LaunchTrajectory turns on for a live bullet.
    Frames(30);
    EXPECT_EQ(idle->transform().position(), Vec3{0.0f});
    EXPECT_FALSE(idle->dragControl);
}

// ---- steering ----

struct SteerCase {
    const char* name;
    bool active;
    eng::Vec2 drag;
    // The axes cross over: horizontal drag times 0.5 becomes the turn about y, and vertical drag
    // times -0.25 the tilt about x. So {2, -4} gives x = 1 and y = 1, and a drag up by 8 gives x =
    // -2.
    Vec3 expectedEuler;  // the bullet's local turn, degrees (sensitivity 0.5 horizontal, 0.25 vertical)
};

class Steering : public BulletWorld, public testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, TurnsByTheDragTimesTheSensitivityInItsOwnAxes) {
    // The bullet starts turned by 30 degrees so that its own x axis differs from the world's; from
    // an unturned start a tilt about the wrong axis would look the same.
    const eng::Quat start = eng::Euler(Vec3{0.0f, 30.0f, 0.0f});
    SmartBullet* bullet = MakeBullet(Vec3{0.0f}, start);
    bullet->LaunchTrajectory(nullptr);
    bullet->ProceedDrag(GetParam().active, GetParam().drag);
    // Multiplying on the right applies the turn in the bullet's own axes; the other order would
    // turn it about the world's.
    const eng::Quat expected = start * eng::Euler(GetParam().expectedEuler);
    // The check measures the angle between the two rotations, so it does not depend on how the
    // same rotation is split into Euler angles.
    EXPECT_LT(eng::Angle(bullet->transform().rotation(), expected), 1e-2f)
        << "got " << bullet->transform().eulerAngles().x << ", " << bullet->transform().eulerAngles().y;
}

INSTANTIATE_TEST_SUITE_P(
    SmartBullet, Steering,
    testing::Values(SteerCase{"right_turns_right", true, {10.0f, 0.0f}, {0.0f, 5.0f, 0.0f}},
                    SteerCase{"left_turns_left", true, {-4.0f, 0.0f}, {0.0f, -2.0f, 0.0f}},
                    SteerCase{"up_tilts_up", true, {0.0f, 8.0f}, {-2.0f, 0.0f, 0.0f}},
                    SteerCase{"diagonal", true, {2.0f, -4.0f}, {1.0f, 1.0f, 0.0f}},
                    SteerCase{"below_a_hundredth_is_ignored", true, {0.007f, 0.007f}, {0.0f, 0.0f, 0.0f}},
                    SteerCase{"finger_up_is_ignored", false, {10.0f, 10.0f}, {0.0f, 0.0f, 0.0f}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(BulletWorld, ATurnedBulletFliesAlongItsNewHeadingAndKeepsItWhenTheFingerLifts) {
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    bullet->ProceedDrag(true, {180.0f, 0.0f});  // 90 degrees to the right (+x)
    // If it were applied, this drag would add 2.5 degrees and push the bullet about 0.2 units off
    // the x axis over the 5 units flown, far outside the 0.001 allowed on z.
    bullet->ProceedDrag(false, {5.0f, 0.0f});   // the decaying drag after release turns nothing
    const Vec3 before = bullet->transform().position();
    RealSeconds(0.5);
    const Vec3 moved = bullet->transform().position() - before;
    // Half a second is about 25 steps of 0.2 units, so 5 units are expected; the bound of 4.5
    // leaves room for a step or two.
    EXPECT_GT(moved.x, 4.5f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
}

TEST_F(BulletWorld, TheSameDragTurnsTheSameUnderBulletTimeSoThePathBendsFiveTimesSharper) {
    // Per frame the turn follows the finger alone; per unit of distance it is five times more at 0.2.
    auto turnPerUnit = [this](float scale) {
        // Set anew on each call, since the scale chosen by the previous call stays in force.
        time().SetTimeScale(scale);
        SmartBullet* bullet = MakeBullet();
        bullet->LaunchTrajectory(nullptr);
        const Vec3 start = bullet->transform().position();
        for (int i = 0; i < 30; ++i) {
            // One unit of drag a frame turns 0.5 degrees, so both runs end at about 15 degrees
            // after 30 frames. The distance differs: about 5 units at scale 1 and 1 unit at 0.2,
            // which gives 3 and 15 degrees a unit.
            bullet->ProceedDrag(true, {1.0f, 0.0f});
            Frames(1);
        }
        const float turned = bullet->transform().eulerAngles().y;
        const float flown = glm::length(bullet->transform().position() - start);
        // Switched off so that the first bullet neither flies on nor meets the second, which
        // starts from the same point.
        bullet->gameObject().SetActive(false);
        return turned / flown;
    };
    const float normal = turnPerUnit(1.0f);
    const float slow = turnPerUnit(0.2f);
    EXPECT_NEAR(slow / normal, 5.0f, 0.6f);
}

// ---- recording ----

TEST_F(BulletWorld, ASampleIsRecordedEverySecondPhysicsStepWithItsPoseAndTime) {
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    const double start = time().fixedTime();
    RealSeconds(1.0);
    const int steps = static_cast<int>(std::lround((time().fixedTime() - start) / 0.02));
    const auto& samples = bullet->trackedTrajectory;
    ASSERT_GE(samples.size(), 2u);
    // With a sample on every second step, 50 steps give 25 samples and 51 give 26. The tolerance
    // of one allows for which of the two steps takes the sample.
    EXPECT_NEAR(static_cast<int>(samples.size()), (steps + 1) / 2, 1);
    for (size_t i = 1; i < samples.size(); ++i) {
        // Two steps of 0.02 s lie between neighbouring samples; passedTime is compared as a
        // difference, so the moment of the launch does not matter.
        EXPECT_NEAR(samples[i].passedTime - samples[i - 1].passedTime, 0.04f, 1e-4f) << "sample " << i;
        // 10 units a second: 0.4 units between samples, straight ahead.
        EXPECT_NEAR(samples[i].nextPoint.z - samples[i - 1].nextPoint.z, 0.4f, 1e-3f) << "sample " << i;
        EXPECT_TRUE(samples[i].hitted.empty());
    }
    EXPECT_GE(samples.front().passedTime, 0.0f);
    // The first sample falls within the first two steps after the launch, so its time is below one
    // full interval.
    EXPECT_LT(samples.front().passedTime, 0.04f);
}

TEST_F(BulletWorld, ThreeTargetsThenAWallGiveThreeKillsOnThreeSamplesAndEndOnTheWall) {
    bullet_test::Target* a = MakeTarget("A", {0.0f, 0.0f, 2.0f});
    bullet_test::Target* b = MakeTarget("B", {0.0f, 0.0f, 4.0f});
    bullet_test::Target* c = MakeTarget("C", {0.0f, 0.0f, 6.0f});
    MakeWall({0.0f, 0.0f, 8.0f});
    SmartBullet* bullet = MakeBullet();
    int kills = 0, destroys = 0;
    bullet->onKill.Subscribe([&](eng::Collider*) { ++kills; });
    bullet->onDestroy.Subscribe([&] { ++destroys; });
    bullet->LaunchTrajectory(nullptr);

    // Stops at the request, not at the end of the flight, so the position and the samples are read
    // before the end step runs.
    FramesUntil([&] { return bullet->endRequested(); });
    ASSERT_TRUE(bullet->endRequested()) << "the wall ends the flight";
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(a->hits + b->hits + c->hits, 3);
    EXPECT_EQ(hitOrder, (std::vector<std::string>{"A", "B", "C"}));
    // The wall is 0.5 thick around z = 8, which puts its near face at 7.75. The bullet advances
    // 0.2 units a step and has a radius of 0.1, so it can stop a little before or behind the face.
    EXPECT_NEAR(bullet->transform().position().z, 7.75f, 0.35f) << "stopped at the wall's face";

    std::vector<size_t> hitSamples;
    for (size_t i = 0; i < bullet->trackedTrajectory.size(); ++i)
        for (const auto& h : bullet->trackedTrajectory[i].hitted) {
            EXPECT_NE(h.get(), nullptr);
            // Pushes the sample index once for each hit, so two hits on one sample would give
            // equal neighbours and fail the strict order below. The targets are 2 units apart,
            // about five samples.
            hitSamples.push_back(i);
        }
    ASSERT_EQ(hitSamples.size(), 3u);
    EXPECT_LT(hitSamples[0], hitSamples[1]);
    EXPECT_LT(hitSamples[1], hitSamples[2]);

    // The end step runs 0.1 s of real time later, once.
    EXPECT_EQ(destroys, 0);
    RealSeconds(0.12);
    EXPECT_EQ(destroys, 1);
    EXPECT_TRUE(bullet->destroyed);
    EXPECT_TRUE(bullet->isDone);
    EXPECT_FALSE(bullet->dragControl);
    EXPECT_FALSE(bullet->gameObject().activeSelf());
}

TEST_F(BulletWorld, EveryHitOfOneSampleIsKeptInTheOrderItCame) {
    // Two targets side by side are entered in the same physics step.
    MakeTarget("Left", {-0.15f, 0.0f, 1.0f}, 0.25f);
    // The boxes reach from 0.025 to 0.275 on either side of the flight line, so the sphere of
    // radius 0.1 overlaps both, and their near faces share the same z.
    MakeTarget("Right", {0.15f, 0.0f, 1.0f}, 0.25f);
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    FramesUntil([&] { return hitOrder.size() >= 2; }, 120);
    ASSERT_EQ(hitOrder.size(), 2u);

    size_t withHits = 0;
    for (const auto& sample : bullet->trackedTrajectory) {
        // Samples without hits are skipped; the count at the end makes sure that exactly one
        // sample carried the pair.
        if (sample.hitted.empty()) continue;
        ++withHits;
        ASSERT_EQ(sample.hitted.size(), 2u) << "the second hit of the sample must not replace the first";
        auto* first = dynamic_cast<bullet_test::Target*>(sample.hitted[0].get());
        auto* second = dynamic_cast<bullet_test::Target*>(sample.hitted[1].get());
        ASSERT_TRUE(first && second);
        // Compared with the shared call log instead of fixed names, since the test does not assume
        // which of two contacts in one step comes first.
        EXPECT_EQ(first->gameObject().name(), hitOrder[0]);
        EXPECT_EQ(second->gameObject().name(), hitOrder[1]);
    }
    EXPECT_EQ(withHits, 1u);
}

TEST_F(BulletWorld, AHitBeforeTheFirstSampleGetsASampleOfItsOwn) {
    bullet_test::Target* target = MakeTarget("Early", {0.0f, 0.0f, 0.0f});
    SmartBullet* bullet = MakeBullet({0.0f, 0.0f, -5.0f});  // far from the box: only the direct hit counts
    bullet->LaunchTrajectory(nullptr);
    ASSERT_TRUE(bullet->trackedTrajectory.empty());
    // RegisterHit returns the hittable it applied the hit to. Called straight after the launch, it
    // finds no sample to attach the hit to and has to create one.
    EXPECT_EQ(bullet->RegisterHit(*target->GetComponent<eng::Collider>()), target);
    ASSERT_EQ(bullet->trackedTrajectory.size(), 1u);
    ASSERT_EQ(bullet->trackedTrajectory[0].hitted.size(), 1u);
    EXPECT_EQ(bullet->trackedTrajectory[0].hitted[0].get(), target);
    // The new sample holds the position of the bullet, not that of the target, which stands at the
    // origin.
    EXPECT_EQ(bullet->trackedTrajectory[0].nextPoint, (Vec3{0.0f, 0.0f, -5.0f}));
    EXPECT_EQ(target->hits, 1);
}

TEST_F(BulletWorld, HitsRegisterOnlyWhileTheBulletIsSteerable) {
    bullet_test::Target* target = MakeTarget("T", {0.0f, 0.0f, 10.0f});
    SmartBullet* bullet = MakeBullet();
    // Before the launch the bullet is not steerable, so the call returns null, never reaches Hit
    // and asks for no end.
    EXPECT_EQ(bullet->RegisterHit(*target->GetComponent<eng::Collider>()), nullptr) << "not launched yet";
    EXPECT_EQ(target->hits, 0);
    EXPECT_FALSE(bullet->endRequested());
}

TEST_F(BulletWorld, ContactsOffTheHitLayersAreIgnored) {
    // The mask lets through the enemy layer alone. The target and the wall stay on the default
    // layer, so the bullet should pass through both as if they were not there.
    settings->hitLayer = eng::LayerMask::Layer(kEnemyLayer);
    bullet_test::Target* target = MakeTarget("OffLayer", {0.0f, 0.0f, 1.0f});  // Default layer
    MakeWall({0.0f, 0.0f, 2.0f});                                              // Default layer
    SmartBullet* bullet = MakeBullet();
    bullet->LaunchTrajectory(nullptr);
    RealSeconds(0.5);
    EXPECT_EQ(target->hits, 0);
    EXPECT_FALSE(bullet->endRequested()) << "the wall is not on a hit layer either";
    // Half a second covers about 5 units, so a position past 4 shows that the bullet went beyond
    // the wall at z = 2.
    EXPECT_GT(bullet->transform().position().z, 4.0f);
}

// ---- what a registered hit reports ----

// A character that can be hit: the shooter's own class, to show that a hit on it reports no kill.
class Figure : public Character, public IHittable {
public:
    int hits = 0;
    // Applies the hit and lets the bullet fly on. Unlike Target it leaves hittedComponent
    // untouched.
    void Hit(ShellBase&, BulletHitInfo& hitInfo) override {
        ++hits;
        hitInfo.destroyBullet = false;
    }
};

TEST_F(BulletWorld, OnlyHitsOnAnotherClassThanTheShootersAreReportedAndHitSoundsWaitATenthOfAGameSecond) {
    // Shooter and first target are both a Figure, and Target is another class. That difference
    // alone decides whether onKill is raised.
    auto* shooter = world().CreateGameObject("Shooter")->AddComponent<Figure>();
    eng::GameObject* sameClass = world().CreateGameObject("Same");
    sameClass->transform().SetPosition({0.0f, 0.0f, 30.0f});
    sameClass->AddComponent<eng::BoxCollider>();
    auto* figure = sameClass->AddComponent<Figure>();
    bullet_test::Target* other = MakeTarget("Other", {0.0f, 0.0f, 40.0f});

    SmartBullet* bullet = MakeBullet({0.0f, 0.0f, -50.0f});  // far from both: only the direct hits count
    bullet->SetShellHost(shooter);
    std::vector<std::string> kills;
    bullet->onKill.Subscribe(
        [&](eng::Collider* c) { kills.push_back(c ? c->gameObject().name() : "(none)"); });
    bullet->LaunchTrajectory(nullptr);
    Frames(1);  // the clock has started (a stamp of 0 is not below a game time of 0)

    const float t0 = static_cast<float>(time().time());
    EXPECT_EQ(bullet->RegisterHit(*sameClass->GetComponent<eng::Collider>()), figure);
    EXPECT_EQ(figure->hits, 1) << "the hit itself is applied";
    EXPECT_TRUE(kills.empty()) << "a hit on the shooter's own class reports nothing";
    // The stamp is the earliest game time at which the next hit may sound, so a sounding hit moves
    // it to its own time plus 0.1 s.
    EXPECT_NEAR(bullet->lastHitSoundStamp, t0 + 0.1f, 1e-5f) << "the first hit sounds";

    Frames(3);  // 0.05 s of game time: the next hit is within the gap and stays silent
    bullet->RegisterHit(*other->GetComponent<eng::Collider>());
    EXPECT_EQ(kills, (std::vector<std::string>{"Other"}));
    // The silent hit is still reported as a kill but leaves the stamp alone; had it moved the
    // stamp, a run of quick hits could keep pushing the next sound away.
    EXPECT_NEAR(bullet->lastHitSoundStamp, t0 + 0.1f, 1e-5f) << "no second sound within 0.1 s";

    // Three and four frames make 7/60, about 0.117 s since the first hit, just past the 0.1 s gap.
    Frames(4);  // past the gap: the next hit sounds again
    const float t1 = static_cast<float>(time().time());
    ASSERT_GT(t1, t0 + 0.1f);
    bullet->RegisterHit(*other->GetComponent<eng::Collider>());
    // The same target is hit twice by direct calls and reported both times, so the kill count
    // follows the hits and not the number of different targets.
    EXPECT_EQ(kills.size(), 2u);
    EXPECT_NEAR(bullet->lastHitSoundStamp, t1 + 0.1f, 1e-5f);
    EXPECT_FALSE(bullet->endRequested()) << "neither hit asked to end the flight";
}

}  // namespace
