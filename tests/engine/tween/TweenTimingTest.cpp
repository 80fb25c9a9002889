// Loops, remainder carry, delays and the two clocks.
#include <gtest/gtest.h>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Tween;
using tween_test::TweenTest;

// Expected values are for a linear tween from 0 to 10 that takes one second per loop.
struct LoopCase {
    LoopType type;
    int loops;
    float valueMidway;  // after loops - 0.5 seconds
    float valueAtEnd;
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// Eight steps make one loop. The first batch stops four steps short of the end, so three loops
// give 20 steps or 2.5 s, with two loops finished and the third half done. OnStepComplete runs for
// each loop, the last one included, while OnComplete runs once.
TEST_P(Loops, EndValuesAndStepCallbacksFollowTheLoopType) {
    const LoopCase c = GetParam();
    float x = 0.0f;
    int steps = 0, completes = 0;
    auto h = Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetLoops(c.loops, c.type)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++completes; });
    // Steps of 1/8 s add up exactly, so the midway check lands on the sample.
    Steps((c.loops * 8) - 4, 0.125f);
    EXPECT_NEAR(x, c.valueMidway, 1e-4f);
    EXPECT_EQ(steps, c.loops - 1);
    EXPECT_TRUE(h.IsActive());
    Steps(4, 0.125f);
    EXPECT_NEAR(x, c.valueAtEnd, 1e-4f);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
    Steps(8, 0.125f);  // nothing more happens
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(x, c.valueAtEnd, 1e-4f);
}

// Yoyo ends where its last pass leads: back at 0 after 2 or 4 loops, at 10 after 3. Halfway
// through a loop both directions give 5. Incremental starts each loop where the last one ended, so
// 2.5 loops give 20 + 5 = 25 and three give 30.
INSTANTIATE_TEST_SUITE_P(Types, Loops,
                         ::testing::Values(LoopCase{LoopType::Restart, 1, 5.0f, 10.0f},
                                           LoopCase{LoopType::Restart, 3, 5.0f, 10.0f},
                                           LoopCase{LoopType::Yoyo, 2, 5.0f, 0.0f},
                                           LoopCase{LoopType::Yoyo, 3, 5.0f, 10.0f},
                                           LoopCase{LoopType::Yoyo, 4, 5.0f, 0.0f},
                                           LoopCase{LoopType::Incremental, 3, 25.0f, 30.0f}));

// 10.25 s at 0.5 s per loop is 20.5 loops: 20 step callbacks, and the 21st loop is halfway to 4,
// which is 2. With no last loop there is no completion, and the total duration is infinite.
TEST_F(TweenTest, EndlessLoopsKeepGoingAndNeverComplete) {
    float x = 0.0f;
    int steps = 0;
    bool completed = false;
    auto h = Tween::To([&] { return x; }, [&](float v) { x = v; }, 4.0f, 0.5f)
                 .SetEase(Ease::Linear)
                 .SetLoops(-1, LoopType::Restart)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { completed = true; });
    Steps(41, 0.25f);  // 10.25 s
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(h.CompletedLoops(), 20);
    EXPECT_NEAR(x, 2.0f, 1e-4f);
    EXPECT_TRUE(std::isinf(h.Duration()));
}

// Dropping the remainder at each loop end would make the tween lag by an amount that depends on
// the frame rate. Elapsed counts through all loops, so it reads 0.75 + 0.75 + 1.25 = 2.75 and not
// the time within the third loop.
TEST_F(TweenTest, AStepPastTheEndOfALoopCarriesTheRestIntoTheNextLoop) {
    float x = 0.0f;
    auto h = Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetLoops(3, LoopType::Restart);
    Step(0.75f);
    EXPECT_NEAR(x, 7.5f, 1e-4f);
    Step(0.75f);  // 0.25 s ends loop 1, 0.5 s go into loop 2
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_EQ(h.CompletedLoops(), 1);
    Step(1.25f);  // through the end of loop 2, 0.75 s into loop 3
    EXPECT_NEAR(x, 7.5f, 1e-4f);
    EXPECT_NEAR(h.Elapsed(), 2.75f, 1e-4f);
}

// The steps add up to 0.7 s. The delay takes 0.5 s and the remaining 0.2 s move the tween within
// the same update, giving x = 2. Elapsed leaves the delay out, and OnStart waits for the delay to
// end.
TEST_F(TweenTest, TimePastTheDelayGoesToTheTween) {
    float x = 0.0f;
    bool started = false;
    auto h = Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetDelay(0.5f)
                 .OnStart([&] { started = true; });
    Step(0.3f);
    EXPECT_FALSE(started);
    EXPECT_EQ(x, 0.0f);
    Step(0.4f);
    EXPECT_TRUE(started);
    EXPECT_NEAR(h.Elapsed(), 0.2f, 1e-5f);
    EXPECT_NEAR(x, 2.0f, 1e-4f);
}

// The step covers the 1 s delay and half of the tween. A start value read at creation would give 5
// instead of 8.
TEST_F(TweenTest, TheStartValueIsReadWhenTheTweenStartsNotWhenItIsCreated) {
    float x = 0.0f;
    Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(1.0f);
    x = 6.0f;  // changed during the delay
    Step(1.5f);
    EXPECT_NEAR(x, 8.0f, 1e-4f);  // halfway from 6 to 10
}

// OutQuad at half time is 1 - 0.5² = 0.75, where a linear ease would give 0.5. The curve's value
// is the fraction of the way to the end, so its 1 at time 0.5 already yields the full 10.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndCurvesCanBeTheEase) {
    float a = 0.0f, b = 0.0f;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    // A designer's curve that reaches the end at half time and stays there.
    eng::AnimationCurve curve({{0.0f, 0.0f, 2.0f, 2.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 10.0f, 1.0f).SetEase(curve);
    Step(0.5f);
    EXPECT_NEAR(a, 0.75f, 1e-5f);
    EXPECT_NEAR(b, 10.0f, 1e-4f);
}

// The step of 0.46 is chosen for the integer: 4.6 must round to 5, where cutting off the fraction
// would give 4. The colour's alpha falls from 1 to 0 while red rises, so channels move
// independently.
TEST_F(TweenTest, EveryValueTypeInterpolates) {
    int i = 0;
    eng::Vec2 v2{0.0f};
    eng::Color c = eng::Color::Black();
    eng::Quat q = eng::kIdentity;
    Tween::To([&] { return i; }, [&](int v) { i = v; }, 10, 1.0f).SetEase(Ease::Linear);
    Tween::To([&] { return v2; }, [&](eng::Vec2 v) { v2 = v; }, eng::Vec2{2.0f, -4.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Tween::To([&] { return c; }, [&](eng::Color v) { c = v; }, eng::Color{1, 0, 1, 0}, 1.0f)
        .SetEase(Ease::Linear);
    Tween::To([&] { return q; }, [&](eng::Quat v) { q = v; }, eng::Euler(0, 90, 0), 1.0f)
        .SetEase(Ease::Linear);
    Step(0.46f);
    EXPECT_EQ(i, 5);  // 4.6 rounds to 5
    EXPECT_NEAR(v2.x, 0.92f, 1e-4f);
    EXPECT_NEAR(v2.y, -1.84f, 1e-4f);
    EXPECT_NEAR(c.r, 0.46f, 1e-4f);
    EXPECT_NEAR(c.a, 1.0f - 0.46f, 1e-4f);
    // A slerp turns at constant angular speed.
    EXPECT_NEAR(eng::Angle(eng::kIdentity, q), 90.0f * 0.46f, 0.05f);
}

// --- game time and real time ------------------------------------------------------------------------------

class Clocks : public TweenTest {
protected:
    // Negative means not fired yet, which the tests check with EXPECT_LT(firedAt, 0.0).
    double firedAt = -1.0;
    // The real clock is recorded even for game-time delays, so the tests can measure how far the
    // time scale stretched them.
    void Fire() { firedAt = time().realtimeSinceStartup(); }
};

// One game second at scale 0.2 lasts 1 / 0.2 = 5 real seconds, so nothing may fire by 4.9 s and
// the call must have come by 5.1 s.
TEST_F(Clocks, AGameTimeDelayStretchesWithTheTimeScale) {
    time().SetTimeScale(0.2f);
    tweens.DelayedCall(1.0f, [this] { Fire(); });
    RealSeconds(4.9);
    EXPECT_LT(firedAt, 0.0);
    RealSeconds(0.2);
    EXPECT_GT(firedAt, 4.95);
    EXPECT_LT(firedAt, 5.05);
}

// At scale zero no game time passes, so the call stays pending instead of being dropped, and it
// fires once the scale is back at 1.
TEST_F(Clocks, AGameTimeDelayNeverFiresAtTimeScaleZero) {
    time().SetTimeScale(0.0f);
    auto h = tweens.DelayedCall(1.0f, [this] { Fire(); });
    RealSeconds(10.0);
    EXPECT_LT(firedAt, 0.0);
    EXPECT_TRUE(h.IsActive());
    time().SetTimeScale(1.0f);
    RealSeconds(1.1);
    EXPECT_GT(firedAt, 0.0);
}

class RealTimeDelay : public Clocks, public ::testing::WithParamInterface<float> {};

// On game time this delay would take 5 s at scale 0.2 and never end at scale 0. The upper bound
// allows for the call landing on the first frame past one second.
TEST_P(RealTimeDelay, FiresAfterOneRealSecondWhateverTheTimeScale) {
    time().SetTimeScale(GetParam());
    tweens.DelayedCall(
        1.0f, [this] { Fire(); }, /*ignoreTimeScale*/ true);
    RealSeconds(0.95);
    EXPECT_LT(firedAt, 0.0);
    RealSeconds(0.1);
    EXPECT_GT(firedAt, 0.98);
    EXPECT_LT(firedAt, 1.03);
}

INSTANTIATE_TEST_SUITE_P(Scales, RealTimeDelay, ::testing::Values(1.0f, 0.2f, 0.0f));

// On game time this tween would slow itself down as it lowers the scale. It must also land exactly
// on 0.2, since whatever it writes last stays in force for the whole game.
TEST_F(Clocks, ARealTimeTweenAnimatesTheTimeScaleItself) {
    // The slow motion: the time scale falls from 1 to 0.2 within 0.05 s of real time, on the real clock.
    auto h = Tween::To([this] { return time().timeScale(); }, [this](float s) { time().SetTimeScale(s); },
                       0.2f, 0.05f)
                 .SetEase(Ease::Linear)
                 .SetIgnoreTimeScale();
    RealSeconds(0.1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FLOAT_EQ(time().timeScale(), 0.2f);
}

TEST_F(Clocks, GameTimeTweensFreezeAtScaleZeroWhileRealTimeOnesRun) {
    float game = 0.0f, real = 0.0f;
    Tween::To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(eng::UpdateType::Real);
    RealSeconds(0.25);
    // Read back instead of calculated, because the exact value depends on how the 0.25 s fell into
    // frames. The freeze is then checked as an exact match.
    const float frozenAt = game;
    time().SetTimeScale(0.0f);
    RealSeconds(0.5);
    EXPECT_FLOAT_EQ(game, frozenAt);
    EXPECT_NEAR(real, 0.75f, 0.02f);
}

}  // namespace
