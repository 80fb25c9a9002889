/*
 * Drives the game clock by hand, one frame at a time, and checks how real time, scaled game time
 * and fixed physics steps relate. BeginFrame adds the frame's time, then BeginFixedStep is called
 * until it returns false, with an EndFixedStep after each step taken. The last test covers the
 * simulated frame clock, which supplies frame times without waiting.
 */
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace {

// Runs `frames` frames of `dt` and counts the physics steps taken.
int StepsOver(eng::Time& t, int frames, double dt) {
    int steps = 0;
    for (int i = 0; i < frames; ++i) {
        t.BeginFrame(dt);
        while (t.BeginFixedStep()) {
            ++steps;
            t.EndFixedStep();
        }
    }
    return steps;
}

struct ScaleCase {
    float scale;
    int expectedSteps;  // over 60 frames of 1/60 s
};

class TimeScaleSteps : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleSteps, PhysicsStepsFollowGameTime) {
    eng::Time t;
    t.SetTimeScale(GetParam().scale);
    // Sixty frames make one real second. At scale 0.2 that is 0.2 s of game time, or 10 steps of
    // 0.02 s.
    EXPECT_EQ(StepsOver(t, 60, 1.0 / 60.0), GetParam().expectedSteps);
    EXPECT_NEAR(t.realtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_NEAR(t.time(), GetParam().scale * 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleSteps,
                         ::testing::Values(ScaleCase{1.0f, 50}, ScaleCase{0.2f, 10}, ScaleCase{0.0f, 0},
                                           ScaleCase{2.0f, 100}));

TEST(Time, DeltaTimeReadsTheFixedStepInsideAStep) {
    eng::Time t;
    t.BeginFrame(0.05);
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.05f);
    ASSERT_TRUE(t.BeginFixedStep());
    // Inside a step, deltaTime() gives the step length rather than the frame's 0.05, and
    // EndFixedStep switches it back.
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.02f);
    t.EndFixedStep();
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.05f);
}

TEST(Time, ScaleZeroFreezesGameTimeButNotRealTime) {
    eng::Time t;
    t.SetTimeScale(0.0f);
    t.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.1f);
    EXPECT_DOUBLE_EQ(t.time(), 0.0);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup(), 0.1);
}

TEST(Time, ALongStallTakesAtMostTheCappedSteps) {
    eng::Time t;
    // Five seconds would need 250 steps of 0.02 s without the cap.
    EXPECT_EQ(StepsOver(t, 1, 5.0), t.maxStepsPerFrame);
    // The backlog is dropped, not carried into the next frames.
    EXPECT_EQ(StepsOver(t, 1, 0.0), 0);
}

TEST(Time, RefusesNegativeAndNonFiniteScales) {
    eng::Time t;
    t.SetTimeScale(0.5f);
    t.SetTimeScale(-1.0f);
    t.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(t.timeScale(), 0.5f);
}

TEST(Time, TimeSinceLevelLoadRestartsAtTheMark) {
    eng::Time t;
    t.BeginFrame(1.0 / 60);
    t.BeginFrame(1.0 / 60);
    t.MarkLevelLoaded();
    t.BeginFrame(0.25);
    EXPECT_NEAR(t.timeSinceLevelLoad(), 0.25, 1e-9);
}

TEST(Time, SimulatedClockIgnoresTheWallClock) {
    eng::SimulatedFrameClock c(0.01);
    // The first tick has no earlier frame to measure from, so it returns 0.
    EXPECT_DOUBLE_EQ(c.Tick(), 0.0);
    EXPECT_DOUBLE_EQ(c.Tick(), 0.01);
    EXPECT_DOUBLE_EQ(c.Tick(), 0.01);
}

}  // namespace
