/*
 * Checks how PlaySlowmotion and SetTimescale drive the engine's time scale together with the
 * isTimeScaleChanged flag and the previousTimeScale that a resume reads back. Each test starts a
 * change, advances the engine with RealSeconds or Frames, and compares scale() with the flag. The
 * scale, the flag and the completion callback do not switch at the same moment, and most of the
 * tests pin down that order.
 */
#include "shooting/TimeManager.h"

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace {

class TimeScale : public testing_support::EngineTest {
protected:
    TimeManager* manager = nullptr;
    std::vector<float> notified;

    void SetUp() override {
        engine.AddModule<eng::TweenManager>();
        // These members are static and keep their values from one test to the next in the same
        // process, so they are reset before the component is created.
        TimeManager::isTimeScaleChanged = false;
        TimeManager::previousTimeScale = 1.0f;
        TimeManager::SlowmotionTween = {};
        manager = world().CreateGameObject("Time")->AddComponent<TimeManager>();
        manager->onTimeScaleChanged.Subscribe([this](float v) { notified.push_back(v); });
    }
    float scale() { return time().timeScale(); }
};

TEST_F(TimeScale, BulletTimeFallsToAFifthWithinFiftyMillisecondsOfRealTime) {
    bool done = false;
    TimeManager::PlaySlowmotion(0.2f, 0.05f, eng::Ease::Linear, [&] { done = true; });
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_TRUE(TimeManager::isTimeScaleChanged);
    RealSeconds(0.1);
    EXPECT_FLOAT_EQ(scale(), 0.2f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(TimeManager::isTimeScaleChanged);
    EXPECT_EQ(notified, (std::vector<float>{0.2f}));
}

TEST_F(TimeScale, LeavingBulletTimeClearsTheFlagWhenTheAnimationEnds) {
    TimeManager::PlaySlowmotion(0.2f, 0.05f, eng::Ease::Linear);
    RealSeconds(0.1);
    TimeManager::PlaySlowmotion(1.0f, 1.0f, eng::Ease::Linear);
    // The scale already reads 1 although the duration is 1 s; only the flag waits for the
    // animation to end. The two must not be treated as equivalent.
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_TRUE(TimeManager::isTimeScaleChanged);
    RealSeconds(1.1);
    EXPECT_FALSE(TimeManager::isTimeScaleChanged);
}

TEST_F(TimeScale, PausingDuringBulletTimeCompletesItAndResumingRestoresTheSlowMotion) {
    TimeManager::PlaySlowmotion(0.2f, 0.05f, eng::Ease::Linear);
    // Two frames of 1/60 s are at most 0.033 s of the 0.05 s, so the linear fall from 1 to 0.2 is
    // still at 0.47 or above.
    Frames(2);  // part way down
    ASSERT_GT(scale(), 0.2f);
    TimeManager::SetTimescale(0.0f);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    // The pause stores the fade's end value, not the partial value of that moment; otherwise
    // resuming would leave the game at an arbitrary speed.
    EXPECT_FLOAT_EQ(TimeManager::previousTimeScale, 0.2f);
    TimeManager::SetTimescale(TimeManager::previousTimeScale);
    EXPECT_FLOAT_EQ(scale(), 0.2f);
}

TEST_F(TimeScale, InstantChangesAndTheirFlag) {
    TimeManager::SetTimescale(0.0f);
    TimeManager::SetTimescale(TimeManager::previousTimeScale);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FALSE(TimeManager::isTimeScaleChanged);
    TimeManager::SetTimescale(0.5f);
    EXPECT_TRUE(TimeManager::isTimeScaleChanged);
    TimeManager::SetTimescale(1.0f);
    EXPECT_FALSE(TimeManager::isTimeScaleChanged);
}

TEST_F(TimeScale, ZeroDurationChangesAtOnceWithoutCompletion) {
    bool done = false;
    // With a zero duration the callback is not called, even later, so a caller cannot hang
    // follow-up work on it.
    TimeManager::PlaySlowmotion(0.3f, 0.0f, eng::Ease::Linear, [&] { done = true; });
    EXPECT_FLOAT_EQ(scale(), 0.3f);
    RealSeconds(0.5);
    EXPECT_FALSE(done);
    EXPECT_TRUE(TimeManager::isTimeScaleChanged);
}

TEST_F(TimeScale, StartingBulletTimeTwiceNeverStacks) {
    int completions = 0;
    TimeManager::PlaySlowmotion(0.2f, 0.05f, eng::Ease::Linear, [&] { ++completions; });
    TimeManager::PlaySlowmotion(0.2f, 0.05f, eng::Ease::Linear, [&] { ++completions; });
    EXPECT_EQ(completions, 1);  // the first was completed by the second
    RealSeconds(0.1);
    EXPECT_EQ(completions, 2);
    EXPECT_FLOAT_EQ(scale(), 0.2f);
}

}  // namespace
