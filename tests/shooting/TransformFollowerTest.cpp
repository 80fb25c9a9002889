/*
 * Checks that a follower moves its transform to the pose its modes, offsets, locks and target ask
 * for, by stepping a simulated engine and comparing poses. Ordinary following runs each frame and
 * keeps its smoothing velocities in vel and refEuler, which snaps, finished glides and mode
 * changes set back to zero. Glides and shakes are tweens instead, so the fixture adds a
 * TweenManager, and tests that disable the follower see the tween's movement alone. Fields are
 * mostly set before SetTarget or the glide call, because instant updates and one-time glides read
 * them at that moment. Frames last 1/60 s, which is where the frame counts come from.
 */
#include "shooting/TransformFollower.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "shooting/RegisterFollowerTypes.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;
using F = TransformFollower;

// Angle between two Euler poses, in degrees (robust against equivalent Euler triples).
float AngleBetween(const Vec3& a, const Vec3& b) {
    // Compares the rotations, not the numbers: (180, 0, 180) and (0, 180, 0) are the same turn and
    // give 0 here.
    return eng::Angle(eng::Euler(a), eng::Euler(b));
}

// The tolerance bounds the length of the difference, not each axis on its own.
MATCHER_P2(Near3, expected, tolerance, "") {
    return glm::length(arg - expected) <= tolerance;
}

// Camera and goal both start at the origin, and the follower has no target until a test sets one,
// so a test can also cover the case without a target.
class Follower : public testing_support::EngineTest {
protected:
    eng::Transform* camera = nullptr;
    eng::Transform* goal = nullptr;
    F* follower = nullptr;

    void SetUp() override {
        // Glides and shakes run on this module, so it is added before the follower exists.
        engine.AddModule<eng::TweenManager>();
        goal = &world().CreateGameObject("Target")->transform();
        camera = &world().CreateGameObject("Camera")->transform();
        follower = camera->gameObject().AddComponent<F>();
        Frames(1);  // the clock's first frame has no elapsed time; start every test on a full step
    }
    // Exact following: both smoothing times 0.
    void Exact() {
        // With no smoothing the follower reaches its pose in a single frame, so a test can compare
        // exact positions after Frames(1).
        follower->positionSmoothDamp = 0.0f;
        follower->rotationSmoothDamp = 0.0f;
    }
};

// ---- the modes, one frame of exact following ----

struct PositionCase {
    const char* name;
    F::PositionMode mode;
    Vec3 expected;  // target at (1, 2, 3) turned 90 degrees about y; offset (0, 1, -2); manual (5, 5, 5)
};

class PositionModes : public Follower, public testing::WithParamInterface<PositionCase> {};

TEST_P(PositionModes, PlaceTheFollowerWhereTheModeSays) {
    goal->SetPosition({1, 2, 3});
    goal->SetEulerAngles({0, 90, 0});
    // Far from the three computed results, so only the None case can end here, and a mode that
    // does nothing is noticed.
    camera->SetPosition({-7, -7, -7});
    Exact();
    // World mode adds this offset unturned: (1, 2, 3) + (0, 1, -2) = (1, 3, 1). Local mode turns
    // it with the target first: (1, 2, 3) + (-2, 1, 0) = (-1, 3, 3).
    follower->positionOffset = {0, 1, -2};
    follower->targetPosition = {5, 5, 5};
    follower->positionMode = GetParam().mode;
    follower->SetTarget(goal);
    Frames(1);
    EXPECT_THAT(camera->position(), Near3(GetParam().expected, 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(
    TransformFollower, PositionModes,
    testing::Values(PositionCase{"world", F::PositionMode::worldMode, {1, 3, 1}},
                    // local (0, 1, -2) turned 90 degrees about y (left-handed: +z goes to +x) is (-2, 1, 0).
                    PositionCase{"local", F::PositionMode::localMode, {-1, 3, 3}},
                    PositionCase{"manual", F::PositionMode::manualMode, {5, 5, 5}},
                    PositionCase{"none", F::PositionMode::None, {-7, -7, -7}}),
    [](const auto& p) { return std::string(p.param.name); });

struct RotationCase {
    const char* name;
    F::RotationMode mode;
    Vec3 expected;  // target at (0, 0, 10) with Euler (0, 30, 0), follower at the origin, offset (10, 0, 0)
};

class RotationModes : public Follower, public testing::WithParamInterface<RotationCase> {};

TEST_P(RotationModes, TurnTheFollowerAsTheModeSays) {
    // Seen from the origin, (10, 0, 10) lies at yaw 45, while the goal's own yaw is 30, so looking
    // at the goal and copying its rotation give different answers.
    goal->SetPosition({10, 0, 10});
    goal->SetEulerAngles({0, 30, 0});
    // The starting yaw of 200 matches no computed result, so only the None case may keep it.
    camera->SetEulerAngles({0, 200, 0});
    Exact();
    // The follower has to stay at the origin. If it moved onto the goal, there would be no
    // direction left to look along.
    follower->positionMode = F::PositionMode::None;
    follower->eulerOffset = {10, 0, 0};
    // The Euler offset is added in manual mode too: (0, -60, 0) + (10, 0, 0) = (10, -60, 0).
    follower->targetEulerRotation = {0, -60, 0};
    follower->rotationMode = GetParam().mode;
    follower->SetTarget(goal);
    Frames(1);
    EXPECT_LT(AngleBetween(camera->eulerAngles(), GetParam().expected), 0.05f)
        << "got " << camera->eulerAngles().x << ", " << camera->eulerAngles().y << ", "
        << camera->eulerAngles().z;
}

// World and local agree here because the goal has no roll. The test after this one uses a rolled
// goal to tell them apart.
INSTANTIATE_TEST_SUITE_P(
    TransformFollower, RotationModes,
    testing::Values(
        RotationCase{"world", F::RotationMode::worldMode, {10, 30, 0}},
        // target rotation x local pitch: pitch 10 about the turned right axis, same as (10, 30, 0)
        RotationCase{"local", F::RotationMode::localMode, {10, 30, 0}},
        RotationCase{"manual", F::RotationMode::manualMode, {10, -60, 0}},
        // looking at (10, 0, 10) from the origin is yaw 45, then pitched 10 degrees more
        RotationCase{"lookAt", F::RotationMode::lookAtMode, {10, 45, 0}},
        RotationCase{"none", F::RotationMode::None, {0, 200, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Follower, LocalRotationComposesTheOffsetInTheTargetsFrame) {
    // With a yawed and rolled target, world (target + offset) and local (target x offset) differ.
    goal->SetEulerAngles({0, 90, 30});
    Exact();
    follower->positionMode = F::PositionMode::None;
    follower->rotationMode = F::RotationMode::localMode;
    follower->eulerOffset = {20, 0, 0};
    follower->SetTarget(goal);
    Frames(1);
    // The order matters: the offset on the right is applied in the goal's own frame, so the pitch
    // is about the goal's rolled right axis.
    const eng::Quat expected = goal->rotation() * eng::Euler(Vec3{20, 0, 0});
    EXPECT_LT(eng::Angle(camera->rotation(), expected), 0.05f);
    // Adding the angles would give (20, 90, 30). The result must be clearly away from that, or the
    // mode would be adding angles as world mode does.
    EXPECT_GT(AngleBetween(camera->eulerAngles(), Vec3{20, 90, 30}), 1.0f);
}

TEST_F(Follower, LookAtKeepsAimingAtAMovingTarget) {
    Exact();
    follower->positionMode = F::PositionMode::None;
    follower->rotationMode = F::RotationMode::lookAtMode;
    follower->SetTarget(goal);
    // Straight ahead, to the side, 45 degrees up, and behind and below. The follower stays at the
    // origin, so the normalized position is the direction it should face.
    for (const Vec3 p : {Vec3{0, 0, 5}, Vec3{5, 0, 0}, Vec3{0, 5, 5}, Vec3{-3, -1, 2}}) {
        goal->SetPosition(p);
        Frames(1);
        EXPECT_LT(eng::Angle(camera->forward(), glm::normalize(p)), 0.1f) << p.x << " " << p.y << " " << p.z;
    }
}

// ---- locks ----

TEST_F(Follower, PositionLockYKeepsTheHeightWhileTheTargetJumps) {
    // The lock keeps the height the follower has, here 4, and not the target's height or zero.
    camera->SetPosition({0, 4, 0});
    Exact();
    follower->positionLock = F::AxisLock::Y;
    follower->positionOffset = {0, 0, -3};
    follower->SetTarget(goal);
    for (int i = 0; i < 30; ++i) {
        // The height bounces between 0 and 2 while x grows steadily, so the locked axis has
        // something to ignore and the free axis something to follow.
        goal->SetPosition(
            {0.1f * static_cast<float>(i), std::abs(std::sin(0.3f * static_cast<float>(i))) * 2, 0});
        Frames(1);
        ASSERT_FLOAT_EQ(camera->position().y, 4.0f) << "frame " << i;
        ASSERT_NEAR(camera->position().x, goal->position().x, 1e-3f);
        ASSERT_NEAR(camera->position().z, -3.0f, 1e-3f);
    }
}

TEST_F(Follower, RotationLockKeepsTheLockedAnglesAndCombinedFlagsLockBoth) {
    camera->SetEulerAngles({15, 40, 0});
    Exact();
    follower->positionMode = F::PositionMode::None;
    follower->rotationMode = F::RotationMode::manualMode;
    // The flags combine as bits. Pitch 15 and roll 0 stay as they were and only yaw takes the
    // manual value, which gives (15, 100, 0). Manual mode needs no target for this.
    follower->rotationLock = F::AxisLock::X | F::AxisLock::Z;
    follower->targetEulerRotation = {60, 100, 20};
    Frames(1);
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {15, 100, 0}), 0.05f);
}

// ---- without a target ----

TEST_F(Follower, WithoutATargetWorldModeStaysAndManualModeStillMoves) {
    camera->SetPosition({3, 2, 1});
    follower->rotationMode = F::RotationMode::None;
    // Twenty frames, so that even a slow drift toward the origin would add up and show.
    Frames(20);
    EXPECT_THAT(camera->position(), Near3(Vec3(3, 2, 1), 1e-6f))
        << "worldMode without a target must not move";

    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {-4, 0, 8};
    // Two seconds, long enough for the default smoothing to come within the tolerance.
    Frames(120);
    EXPECT_THAT(camera->position(), Near3(Vec3(-4, 0, 8), 1e-3f));
}

TEST_F(Follower, WithoutATargetTheRotationAimsAtZeroAngles) {
    camera->SetEulerAngles({0, 50, 0});
    follower->eulerOffset = {30, 0, 0};  // a missing target yields zero, offset not added
    // Makes the turn to zero happen in one frame. The starting yaw of 50 shows that the rotation
    // really changes and does not just stay where it was.
    follower->rotationSmoothDamp = 0.0f;
    Frames(1);
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 0, 0}), 0.05f);
}

TEST_F(Follower, ADestroyedTargetReadsAsNoneAndTheFollowerStops) {
    Exact();
    follower->SetTarget(goal);
    goal->SetPosition({2, 0, 0});
    Frames(1);
    ASSERT_THAT(camera->position(), Near3(Vec3(2, 0, 0), 1e-4f));
    world().Destroy(&goal->gameObject());
    // Gives the destruction time to take effect and the follower a chance to update without its
    // target.
    Frames(2);
    // The target has to read as null here, because a kept raw pointer would lead to freed memory.
    EXPECT_EQ(follower->target(), nullptr);
    EXPECT_THAT(camera->position(), Near3(Vec3(2, 0, 0), 1e-4f));
}

// ---- smoothing ----

TEST_F(Follower, SmoothingApproachesCriticallyDampedWithoutOvershoot) {
    follower->SetTarget(goal);
    follower->rotationMode = F::RotationMode::None;
    goal->SetPosition({10, 0, 0});
    float last = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const float x = camera->position().x;
        // Each of the first 20 frames must make progress. Later the remaining distance is so small
        // that standing still is allowed, but moving back is not.
        if (i < 20)
            ASSERT_GT(x, last) << "frame " << i << ": the follower must keep closing in";
        else
            ASSERT_GE(x, last) << "frame " << i << ": (once within 0.00001 the follower rests)";
        ASSERT_LE(x, 10.0f) << "frame " << i << ": no overshoot";
        last = x;
        // The first frame is checked from both sides: it must start moving noticeably, yet stay
        // well short of the target 10 units away.
        if (i == 0) {
            EXPECT_GT(x, 0.1f);
            EXPECT_LT(x, 5.0f) << "one frame of a 0.1 s smoothing is far from a snap";
            EXPECT_GT(follower->vel.x, 0.0f) << "the velocity lives in vel between frames";
        }
    }
    EXPECT_NEAR(last, 10.0f, 1e-2f);
}

TEST_F(Follower, SmoothingRunsOnGameTimeAndStopsAtTimeScaleZero) {
    follower->SetTarget(goal);
    goal->SetPosition({10, 0, 0});
    // Frames still run at scale 0 but no game time passes, so ten of them must leave the position
    // untouched.
    time().SetTimeScale(0.0f);
    Frames(10);
    EXPECT_THAT(camera->position(), Near3(Vec3(0.0f), 1e-6f));
    time().SetTimeScale(1.0f);
    // A single frame after the scale returns is enough to show that following resumes.
    Frames(1);
    EXPECT_GT(camera->position().x, 0.1f);
}

TEST_F(Follower, RotationTakesTheShortWayRound) {
    // From 350 to 10 is 20 degrees across zero, or 340 the other way round.
    camera->SetEulerAngles({0, 350, 0});
    follower->positionMode = F::PositionMode::None;
    follower->rotationMode = F::RotationMode::manualMode;
    follower->targetEulerRotation = {0, 10, 0};
    Frames(1);
    // Wrapping turns 350 into -10, so a step along the short way lands between -10 and 10, and a
    // step the other way falls below -10.
    const float yaw = eng::WrapAngle(camera->eulerAngles().y);  // (-180, 180]
    EXPECT_GT(yaw, -10.0f);
    EXPECT_LT(yaw, 10.0f) << "it turned through 180 instead of across 0";
    Frames(120);
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 10, 0}), 0.05f);
}

TEST_F(Follower, ChangingModesAndPresetsResetsTheSmoothingState) {
    // Nonzero values, so that a reset to zero can be told from a field nobody touched.
    follower->vel = {1, 2, 3};
    follower->shakeVector = {0.1f, 0.1f, 0};
    follower->refEuler = {4, 5, 6};
    follower->ChangePositionMode(F::PositionMode::localMode);
    EXPECT_EQ(follower->positionMode, F::PositionMode::localMode);
    EXPECT_EQ(follower->vel, Vec3(0.0f));
    // The shake offset belongs to the position state, so a change of position mode clears it along
    // with vel.
    EXPECT_EQ(follower->shakeVector, Vec3(0.0f));
    EXPECT_EQ(follower->refEuler, Vec3(4, 5, 6)) << "the position mode leaves the rotation state alone";
    follower->ChangeRotationMode(F::RotationMode::lookAtMode);
    EXPECT_EQ(follower->refEuler, Vec3(0.0f));

    // A preset with the same modes keeps the velocities; different modes reset them.
    follower->vel = {1, 1, 1};
    follower->refEuler = {2, 2, 2};
    TransformFollowerPresetData preset;
    preset.positionOffset = {0, 2, -4};
    preset.eulerOffset = {15, 0, 0};
    preset.positionDamping = 0.25f;
    preset.rotationDamping = 0.5f;
    preset.positionMode = F::PositionMode::localMode;
    preset.rotationMode = F::RotationMode::lookAtMode;
    // Both modes equal the ones set just above, so offsets and damping change while the velocities
    // stay at 1 and 2. A change of preset therefore causes no jolt in a running movement.
    follower->SetPreset(preset);
    EXPECT_EQ(follower->positionOffset, preset.positionOffset);
    EXPECT_EQ(follower->eulerOffset, preset.eulerOffset);
    EXPECT_FLOAT_EQ(follower->positionSmoothDamp, 0.25f);
    EXPECT_FLOAT_EQ(follower->rotationSmoothDamp, 0.5f);
    EXPECT_EQ(follower->vel, Vec3(1.0f));
    EXPECT_EQ(follower->refEuler, Vec3(2.0f));
    preset.positionMode = F::PositionMode::worldMode;
    preset.rotationMode = F::RotationMode::manualMode;
    // Now both modes differ, so both velocities are reset.
    follower->SetPreset(preset);
    EXPECT_EQ(follower->positionMode, F::PositionMode::worldMode);
    EXPECT_EQ(follower->rotationMode, F::RotationMode::manualMode);
    EXPECT_EQ(follower->vel, Vec3(0.0f));
    EXPECT_EQ(follower->refEuler, Vec3(0.0f));
}

// ---- snaps ----

TEST_F(Follower, SetTargetInstantlySnapsAndZeroesTheVelocities) {
    goal->SetPosition({4, 1, 0});
    goal->SetEulerAngles({0, 90, 0});
    follower->positionOffset = {0, 0, -2};
    follower->vel = {1, 1, 1};
    follower->refEuler = {1, 1, 1};
    // Takes effect inside the call, with no frame in between and despite the default smoothing.
    // The offset is applied as well: (4, 1, 0) + (0, 0, -2) = (4, 1, -2).
    follower->SetTarget(goal, F::InitialUpdateType::UpdateInstantly);
    EXPECT_THAT(camera->position(), Near3(Vec3(4, 1, -2), 1e-5f));
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 90, 0}), 0.05f);
    // Velocities left over from before the snap would carry the follower off its target in the
    // next frames.
    EXPECT_EQ(follower->vel, Vec3(0.0f));
    EXPECT_EQ(follower->refEuler, Vec3(0.0f));
}

TEST_F(Follower, ForceUpdateTouchesOnlyThePartItNames) {
    goal->SetPosition({4, 0, 0});
    goal->SetEulerAngles({0, 90, 0});
    follower->SetTarget(goal);
    // The goal has both a new position and a new yaw, so a call that updated too much would show
    // in the rotation check.
    follower->ForceUpdate(F::AnimateType::Position);
    EXPECT_THAT(camera->position(), Near3(Vec3(4, 0, 0), 1e-5f));
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 0, 0}), 0.05f);
    // Moved back to the origin, so that the rotation update would be caught if it placed the
    // follower again.
    camera->SetPosition({0, 0, 0});
    follower->ForceUpdate(F::AnimateType::Rotation);
    EXPECT_THAT(camera->position(), Near3(Vec3(0.0f), 1e-6f));
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 90, 0}), 0.05f);
}

TEST_F(Follower, AFollowerCreatedWithATargetAlreadySetSnapsToIt) {
    goal->SetPosition({6, 1, 2});
    F* created = nullptr;
    eng::Transform* rig = nullptr;
    {
        // The batch holds back creation until the end of this scope. The follower therefore
        // already has its offset and target when it is created.
        eng::World::CreationBatch batch(world());
        rig = &world().CreateGameObject("Rig")->transform();
        created = rig->gameObject().AddComponent<F>();
        created->positionOffset = {0, 1, 0};
        created->SetTarget(goal);  // as a template sets the field before the component is created
    }
    // No frame has run since the batch ended, so the snap can only come from the creation itself:
    // (6, 1, 2) + (0, 1, 0) = (6, 2, 2).
    EXPECT_THAT(rig->position(), Near3(Vec3(6, 2, 2), 1e-5f));
}

// ---- glides ----

TEST_F(Follower, SetTargetSmoothlyGlidesLinearlyOverAThirdOfASecondOfGameTime) {
    follower->rotationMode = F::RotationMode::None;
    follower->SetEnabled(false);  // only the glide moves the follower
    goal->SetPosition({9, 0, 0});
    follower->SetTarget(goal, F::InitialUpdateType::UpdateSmoothly);
    ASSERT_TRUE(follower->continiousAnimate.IsActive());
    // Set after the glide began, which shows that a running glide follows the time scale as it
    // changes.
    time().SetTimeScale(0.5f);
    // 0.3 s of game time at half speed is 36 frames of 1/60 s; frame 18 is halfway.
    Frames(18);
    EXPECT_NEAR(camera->position().x, 4.5f, 0.2f);
    // 18 + 19 = 37 frames, one more than the glide needs.
    Frames(19);
    EXPECT_THAT(camera->position(), Near3(Vec3(9, 0, 0), 1e-4f));
    EXPECT_FALSE(follower->continiousAnimate.IsActive());
}

TEST_F(Follower, SetTargetNoneSmoothlyOnlyClearsTheTarget) {
    follower->SetTarget(goal);
    // Without a target there is no pose to glide to, so no tween may be started.
    follower->SetTarget(nullptr, F::InitialUpdateType::UpdateSmoothly);
    EXPECT_EQ(follower->target(), nullptr);
    EXPECT_FALSE(follower->continiousAnimate.IsActive());
}

TEST_F(Follower, AGlideMeetsAMovingTargetAndCompletesOnce) {
    follower->SetEnabled(false);
    // Seeded so that the zeros checked at the end must come from the finished glide.
    follower->vel = {1, 1, 1};
    follower->refEuler = {1, 1, 1};
    follower->SetTarget(goal);
    follower->rotationMode = F::RotationMode::manualMode;
    follower->targetEulerRotation = {0, 90, 0};
    int completions = 0;
    // Half a second is 30 frames. The last argument, false, keeps the glide on game time.
    follower->ContiniousAnimate(
        0.5f, eng::Ease::Linear, F::AnimateType::PositionAndRotation, [&] { ++completions; }, false);
    for (int i = 1; i <= 15; ++i) {  // a quarter... then halfway, with the target moving meanwhile
        // The goal reaches z = 3 at frame 15, when the glide is half done, so the camera should be
        // near 1.5.
        goal->SetPosition({0, 0, 0.2f * static_cast<float>(i)});
        Frames(1);
    }
    // t = 0.5: halfway from the start (origin) to where the target is now.
    EXPECT_NEAR(camera->position().z, 0.5f * goal->position().z, 0.1f);
    // Half of the 90 degree turn, measured from the identity rotation the camera started with.
    EXPECT_NEAR(eng::Angle(camera->rotation(), eng::kIdentity), 45.0f, 2.0f);
    EXPECT_EQ(completions, 0);
    // A jump late in the glide. The end pose is read anew each frame, so the glide still finishes
    // exactly on the goal.
    goal->SetPosition({0, 0, 7});
    Frames(20);
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(camera->position(), Near3(Vec3(0, 0, 7), 1e-4f));
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 90, 0}), 0.05f);
    EXPECT_EQ(follower->vel, Vec3(0.0f));
    EXPECT_EQ(follower->refEuler, Vec3(0.0f));
}

TEST_F(Follower, AGlideThatMovesWithTheTargetCarriesItsStartAlongAndNeverFallsBehind) {
    follower->SetEnabled(false);
    follower->rotationMode = F::RotationMode::None;
    follower->SetTarget(goal);
    follower->positionOffset = {0, 0, -4};
    // The gap to close is 4 units along z, and the run along x comes on top of it.
    camera->SetPosition({0, 0, -8});  // 4 farther back than the offset asks
    follower->ContiniousAnimate(1.0f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false,
                                /*moveWithTarget*/ true);
    for (int i = 1; i <= 30; ++i) {  // the target runs 10 units along x in half a second
        // After 30 frames the target is at x = 10. A start that stayed behind would put the camera
        // near x = 5; carried along, it is at the full 10, with z halfway from -8 to -4.
        goal->SetPosition({static_cast<float>(i) / 3.0f, 0, 0});
        Frames(1);
    }
    // Halfway, relative to the target: 2 of the 4 units closed, none lost to the run.
    EXPECT_THAT(camera->position(), Near3(Vec3(10, 0, -6), 0.15f));
    Frames(31);
    EXPECT_THAT(camera->position(), Near3(Vec3(10, 0, -4), 1e-4f));

    // Without a followed position (manual mode) there is nothing to go along with: the start stays.
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {20, 0, -4};
    follower->ContiniousAnimate(1.0f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false, true);
    // The goal's jump must have no effect. The camera goes from x = 10 to the manual x = 20 and is
    // at 15 after half the time.
    goal->SetPosition({50, 0, 0});
    Frames(30);
    EXPECT_THAT(camera->position(), Near3(Vec3(15, 0, -4), 0.2f));
}

TEST_F(Follower, ASecondGlideStartsFromTheCurrentPoseAndReplacesTheFirst) {
    follower->SetEnabled(false);
    follower->rotationMode = F::RotationMode::None;
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {12, 0, 0};
    int firstDone = 0, secondDone = 0;
    follower->ContiniousAnimate(
        1.0f, eng::Ease::Linear, F::AnimateType::Position, [&] { ++firstDone; }, false);
    Frames(30);  // halfway: x = 6
    // Taken as measured, because the second glide starts from this exact pose and its halfway
    // point is half of this value.
    const float mid = camera->position().x;
    ASSERT_NEAR(mid, 6.0f, 0.3f);
    follower->targetPosition = {0, 12, 0};
    follower->ContiniousAnimate(
        1.0f, eng::Ease::Linear, F::AnimateType::Position, [&] { ++secondDone; }, false);
    Frames(31);  // halfway through the second
    EXPECT_NEAR(camera->position().x, 0.5f * mid, 0.3f) << "the second glide started from the current pose";
    EXPECT_NEAR(camera->position().y, 6.0f, 0.3f);
    // 71 frames in all since the second glide began, past its 60. The first would have ended by
    // then too, so its callback has had every chance to run.
    Frames(40);
    EXPECT_EQ(firstDone, 0) << "the replaced glide is stopped without completing";
    EXPECT_EQ(secondDone, 1);
    EXPECT_THAT(camera->position(), Near3(Vec3(0, 12, 0), 1e-4f));
}

TEST_F(Follower, AGlideOnRealTimeIgnoresTheSlowMotion) {
    follower->SetEnabled(false);
    follower->rotationMode = F::RotationMode::None;
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {1, 0, 0};
    bool done = false;
    // On game time a 0.25 s glide would need 1.25 s at this scale, so finishing within 0.3 s
    // proves that it runs on real time.
    time().SetTimeScale(0.2f);
    follower->ContiniousAnimate(
        0.25f, eng::Ease::Linear, F::AnimateType::Position, [&] { done = true; }, true);
    RealSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_THAT(camera->position(), Near3(Vec3(1, 0, 0), 1e-4f));
}

TEST_F(Follower, AMoveAfterTheGlideWaitsForTheGlideOrTheOneThatReplacesItAndRunsInOrder) {
    follower->SetEnabled(false);
    follower->rotationMode = F::RotationMode::None;
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {6, 0, 0};
    std::vector<int> ran;
    // The callback runs inside the call itself, as the check on the next line shows without a
    // frame between them.
    follower->AfterGlide([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0}) << "no glide: at once";

    follower->ContiniousAnimate(1.0f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false);
    // This move starts a glide of its own when it runs, so the queue has to stop after it and not
    // run the next move in the same go.
    follower->AfterGlide([&] {
        ran.push_back(1);
        // This move glides itself: the next one waits for it.
        follower->ContiniousAnimate(0.5f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false);
    });
    follower->AfterGlide([&] { ran.push_back(2); });
    EXPECT_TRUE(follower->gliding());
    // Half of the first glide. It would have ended at 1.0 s, but its replacement starts now and
    // ends at 1.5 s.
    RealSeconds(0.5);
    // Another glide takes the first one's place: the moves wait for the new one.
    follower->ContiniousAnimate(1.0f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false);
    // Now at 1.1 s: the first glide's time is over, the replacement's is not, so nothing more may
    // have run.
    RealSeconds(0.6);
    EXPECT_EQ(ran, std::vector<int>{0}) << "the replaced glide's end is not the end of gliding";
    // Now at 1.6 s: the replacement is done and move 1 has run. The half-second glide it started
    // still holds move 2 back.
    RealSeconds(0.5);
    EXPECT_EQ(ran, (std::vector<int>{0, 1})) << "the replacement ended: move 1 ran and glides";
    EXPECT_TRUE(follower->gliding());
    RealSeconds(0.6);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(follower->gliding());
}

TEST_F(Follower, HeldGlidesAndShakesStandStillOnRealTimeAndGoOnWhereTheyStoodWhenReleased) {
    follower->SetEnabled(false);
    follower->rotationMode = F::RotationMode::None;
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {10, 0, 0};
    bool done = false;
    follower->ContiniousAnimate(
        1.0f, eng::Ease::Linear, F::AnimateType::Position, [&] { done = true; }, true);
    RealSeconds(0.5);
    const Vec3 halfway = camera->position();
    ASSERT_NEAR(halfway.x, 5.0f, 0.2f);
    // Started just before the hold, so the shake still has its full second to run when it is
    // released.
    follower->Shake(0.5f, 1.0f, 10);
    follower->HoldGlides(true);
    EXPECT_TRUE(follower->glidesHeld());
    // Remembered so that any progress of the held shake during the next five seconds can be seen.
    const Vec3 shake = follower->shakeVector;
    // Five times the length of the glide, so one that only slowed down or kept counting time would
    // have finished.
    RealSeconds(5.0);
    EXPECT_EQ(camera->position(), halfway) << "a held glide does not move on real time";
    EXPECT_EQ(follower->shakeVector, shake) << "nor does a held shake";
    EXPECT_FALSE(done);
    EXPECT_TRUE(follower->gliding());
    // A glide started while held waits as well (it replaces the first, from the pose it stood at).
    follower->ContiniousAnimate(
        1.0f, eng::Ease::Linear, F::AnimateType::Position, [&] { done = true; }, true);
    RealSeconds(2.0);
    EXPECT_EQ(camera->position(), halfway);
    follower->HoldGlides(false);
    RealSeconds(0.5);
    // Halfway from 5 to 10. Had the time spent held been counted, the glide would already be at
    // 10.
    EXPECT_NEAR(camera->position().x, 7.5f, 0.2f) << "released, it goes on from where it stood";
    EXPECT_FALSE(done);
    // 1.05 s since the release, just past the end of both the glide and the shake.
    RealSeconds(0.55);
    EXPECT_TRUE(done);
    EXPECT_THAT(camera->position(), Near3(Vec3(10, 0, 0), 1e-4f));
    EXPECT_EQ(follower->shakeVector, Vec3(0.0f)) << "the released shake ran out";
}

TEST_F(Follower, ForceUpdateAnimatedCallsBackWhenTheRotationArrives) {
    follower->SetEnabled(false);
    follower->SetTarget(goal);
    goal->SetPosition({0, 3, 0});
    goal->SetEulerAngles({0, 0, 40});
    follower->vel = {1, 1, 1};
    int done = 0;
    // The end pose is worked out once in this call, unlike ContiniousAnimate, which keeps reading
    // the goal. The next line moves the goal away to prove it.
    follower->ForceUpdateAnimated(0.5f, eng::Ease::OutQuad, F::AnimateType::PositionAndRotation,
                                  [&] { ++done; });
    goal->SetPosition({0, -50, 0});  // computed once: later target moves do not matter
    Frames(15);
    // OutQuad covers three quarters of the way in half the time, so the camera should be near
    // 2.25. The check only asks that it is clearly moving up, and not down toward the goal's new
    // place.
    EXPECT_GT(camera->position().y, 0.5f);
    EXPECT_EQ(done, 0);
    Frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_THAT(camera->position(), Near3(Vec3(0, 3, 0), 1e-4f));
    EXPECT_LT(AngleBetween(camera->eulerAngles(), {0, 0, 40}), 0.05f);
    EXPECT_EQ(follower->vel, Vec3(0.0f));
}

TEST_F(Follower, ANegativeGlideTimeIsLoggedAndTheGlideIsInstant) {
    follower->SetEnabled(false);
    follower->positionMode = F::PositionMode::manualMode;
    follower->targetPosition = {2, 0, 0};
    // The capture must exist before the call, because the warning is logged while the glide is
    // being set up.
    eng::log::Capture capture;
    bool done = false;
    follower->ContiniousAnimate(
        -1.0f, eng::Ease::Linear, F::AnimateType::Position, [&] { done = true; }, false);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "ContiniousAnimate"));
    // The callback still has to run for a glide with no length, or a caller waiting for it would
    // hang.
    Frames(2);
    EXPECT_TRUE(done);
    EXPECT_THAT(camera->position(), Near3(Vec3(2, 0, 0), 1e-4f));
}

// ---- shake ----

TEST_F(Follower, AShakeMovesAroundTheFollowedPositionNeverAlongZAndSettlesBack) {
    goal->SetPosition({0, 1, -5});
    // Starts the camera exactly on the goal, so every later distance between them comes from the
    // shake.
    follower->SetTarget(goal, F::InitialUpdateType::UpdateInstantly);
    follower->rotationMode = F::RotationMode::None;
    follower->Shake(0.075f, 0.4f, 10);
    float largest = 0.0f, largestEarly = 0.0f, largestLate = 0.0f;
    for (int i = 1; i <= 24; ++i) {  // 0.4 s
        Frames(1);
        const Vec3 s = follower->shakeVector;
        ASSERT_EQ(s.z, 0.0f) << "frame " << i;
        // Allows half as much again as the strength, since the offset may swing somewhat past it.
        ASSERT_LE(glm::length(s), 0.075f * 1.5f) << "frame " << i;
        ASSERT_NEAR(camera->position().z, -5.0f, 1e-4f) << "the camera never shakes along z";
        // Measured on the camera itself, to show that the offset reaches the transform and is not
        // only kept in shakeVector.
        const float off = glm::length(camera->position() - goal->position());
        largest = std::max(largest, off);
        // Compares the first 8 frames with the last 7 by their largest offset, because a single
        // frame may happen to be near zero at either end.
        if (i <= 8) largestEarly = std::max(largestEarly, glm::length(s));
        if (i >= 18) largestLate = std::max(largestLate, glm::length(s));
    }
    EXPECT_GT(largest, 0.02f) << "the shake must be visible";
    EXPECT_LT(largestLate, largestEarly) << "the shake fades out";
    Frames(2);
    EXPECT_FALSE(follower->shakeTween.IsActive());
    EXPECT_EQ(follower->shakeVector, Vec3(0.0f));
    // The followed position is smoothed, so the camera gets a second to come back after the offset
    // is gone.
    Frames(60);
    EXPECT_THAT(camera->position(), Near3(goal->position(), 1e-3f)) << "back on the followed position";
}

TEST_F(Follower, ANewShakeReplacesTheRunningOne) {
    follower->Shake(1.0f, 1.0f, 10);
    Frames(5);
    // A copy of the handle, because the second Shake overwrites the follower's own.
    const eng::TweenHandle first = follower->shakeTween;
    follower->Shake(0.01f, 0.2f, 5);
    EXPECT_FALSE(first.IsActive());
    // The old offset must be dropped at once, or the new and much weaker shake would begin with
    // the old one's large displacement.
    EXPECT_EQ(follower->shakeVector, Vec3(0.0f));
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        // Ten frames stay within the 0.2 s of the new shake. The bound is twice its strength, far
        // below what the old shake of strength 1 would reach.
        ASSERT_LE(glm::length(follower->shakeVector), 0.02f);
    }
}

TEST_F(Follower, DestroyingTheFollowerEndsItsTweens) {
    follower->Shake(0.5f, 1.0f, 10);
    follower->ContiniousAnimate(1.0f, eng::Ease::Linear, F::AnimateType::Position, nullptr, false);
    Frames(2);
    // Both handles are copied while the follower still exists, because its fields cannot be read
    // after the destruction.
    const eng::TweenHandle shake = follower->shakeTween, glide = follower->continiousAnimate;
    ASSERT_TRUE(shake.IsActive());
    ASSERT_TRUE(glide.IsActive());
    // Both tweens write to the follower, so they have to end with it. One left running would write
    // to freed memory on its next step.
    world().Destroy(&camera->gameObject());
    Frames(2);  // the follower's memory is gone now: only the copied handles are read
    EXPECT_FALSE(shake.IsActive());
    EXPECT_FALSE(glide.IsActive());
}

// ---- templates ----

TEST_F(Follower, ATemplateSetsTheEditorFieldsAndTheFollowerSnapsToItsTarget) {
    eng::TypeRegistry registry;
    // The type has to be registered before compiling, so that the name in the template can be
    // matched to the component.
    RegisterFollowerTypes(registry);
    const char* text = R"({"name": "Rig", "children": [
        {"name": "Goal", "position": [2, 0, 4], "rotation": [0, 90, 0]},
        {"name": "Cam", "position": [0, 9, 0], "components": [{"type": "TransformFollower",
            "positionMode": "localMode", "rotationMode": "lookAtMode", "positionLock": 3,
            "rotationLock": "None",
            "positionOffset": [0, 0, -2], "eulerOffset": [10, 0, 0], "targetPosition": [1, 1, 1],
            "targetEulerRotation": [0, 5, 0], "positionSmoothDamp": 0.3, "rotationSmoothDamp": 0.2,
            "target": {"ref": "Goal"}}]}]})";
    // Covers compiling and instantiating alike: a single logged line from either one fails the
    // test.
    eng::log::Capture capture;
    eng::ParseContext ctx("inline", registry, nullptr);
    auto tpl = eng::Template::Compile("inline", eng::Json::parse(text), ctx, nullptr);
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* rig = tpl->Instantiate(world());
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
    F* f = rig->GetComponentInChildren<F>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->positionMode, F::PositionMode::localMode);
    EXPECT_EQ(f->rotationMode, F::RotationMode::lookAtMode);
    // The template gives this lock as the number 3 and the other as a name, so both ways of
    // writing a lock are read. 3 is the X and Y bits together.
    EXPECT_EQ(f->positionLock, F::AxisLock::X | F::AxisLock::Y);
    EXPECT_EQ(f->targetPosition, Vec3(1.0f));
    EXPECT_EQ(f->targetEulerRotation, Vec3(0, 5, 0));
    EXPECT_FLOAT_EQ(f->positionSmoothDamp, 0.3f);
    EXPECT_FLOAT_EQ(f->rotationSmoothDamp, 0.2f);
    // The reference names a sibling object and must lead to the instantiated one, not stay empty.
    ASSERT_NE(f->target(), nullptr);
    EXPECT_EQ(f->target()->gameObject().name(), "Goal");
    // Created with its target set: snapped at once. Local (0, 0, -2) of the turned goal is (-2, 0, 0), so
    // z = 4 is followed while x and y are locked to where the camera was placed.
    EXPECT_THAT(f->transform().position(), Near3(Vec3(0, 9, 4), 1e-4f));
}

}  // namespace
