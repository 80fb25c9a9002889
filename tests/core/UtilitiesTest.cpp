/*
 * Pins down the results of the helpers in Utilities: number lists as text, timestamps, number
 * suffixes, spring smoothing, the frustum test, averaging and gradient blending. Text parsers are
 * fed pairs of good and bad input, and the bad input must come back as none or -1. The smoothing
 * helpers keep their speed in a variable the caller passes in, so the tests carry it from step to
 * step and check it along with the position. Only the test of the overload without a time step
 * needs a running engine, since that one takes the step from the engine's clock.
 */
#include "core/Utilities.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;

// ---- number lists ----

struct NumbersCase {
    std::vector<int> numbers;
    std::string text;
};

class NumberListTest : public ::testing::TestWithParam<NumbersCase> {};

// Tests each direction against the expected text on its own, so an error in the export can't be
// hidden by the same error in the import.
TEST_P(NumberListTest, ExportsAndImportsBack) {
    const auto& c = GetParam();
    EXPECT_EQ(Utilities::ExportNumbersToString(c.numbers), c.text);
    const auto back = Utilities::ImportNumbersFromString(c.text);
    if (c.numbers.empty()) {
        EXPECT_FALSE(back.has_value()) << "the empty text imports as none";
    } else {
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.numbers);
    }
}

// The last case holds both ends of the int range, so the import must take -2147483648 whole;
// reading 2147483648 first and negating it would overflow.
INSTANTIATE_TEST_SUITE_P(Lists, NumberListTest,
                         ::testing::Values(NumbersCase{{0, 1, 2, -1}, "0,1,2,-1"}, NumbersCase{{}, ""},
                                           NumbersCase{{42}, "42"}, NumbersCase{{-7, -7}, "-7,-7"},
                                           NumbersCase{{INT_MIN, INT_MAX}, "-2147483648,2147483647"}));

class BadNumberListTest : public ::testing::TestWithParam<const char*> {};

// One bad item spoils the whole list: no partial result is returned, and the single warning quotes
// the text.
TEST_P(BadNumberListTest, IsNoneWithOneWarning) {
    eng::log::Capture capture;
    EXPECT_FALSE(Utilities::ImportNumbersFromString(GetParam()).has_value());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, GetParam()));
}

// Covers empty items, spaces, a leading plus, a fraction, misplaced minus signs and 2147483648,
// which is one more than an int can hold.
INSTANTIATE_TEST_SUITE_P(Texts, BadNumberListTest,
                         ::testing::Values("1,,x", "x", "1, 2", " 1", "1,", ",1", "+1", "1.5", "2147483648",
                                           "1-2", "--1"));

// Empty text also gives none, but as the normal form of an empty list it must not warn.
TEST(NumberList, EmptyTextIsNoneWithoutLog) {
    eng::log::Capture capture;
    EXPECT_FALSE(Utilities::ImportNumbersFromString("").has_value());
    EXPECT_TRUE(capture.lines().empty());
}

// ---- timestamps and suffixes ----

TEST(Timestamp, IsSecondsSinceTheEpoch) {
    // 2024-01-01 is 1704067200 s after the epoch; any machine running the tests is later than that.
    EXPECT_GT(Utilities::GetTimestamp(), 1704067200.0);
    const double a = Utilities::GetTimestamp();
    EXPECT_LE(a, Utilities::GetTimestamp()) << "the clock does not run backwards between two reads";
}

// The stamp is a count of seconds in text form, and some locales write its decimal separator as a
// comma, so both forms must read the same.
TEST(Timestamp, MinuteAgoGivesAboutSixtyWithEitherSeparator) {
    const double minuteAgo = Utilities::GetTimestamp() - 60.0;
    std::string dot = fmt::format("{:.3f}", minuteAgo);
    std::string comma = dot;
    comma[comma.find('.')] = ',';
    // The 5 s margin leaves room for a slow machine between taking the stamp and reading it back.
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(dot), 60.0f, 5.0f);
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(comma), 60.0f, 5.0f);
}

class BadTimestampTest : public ::testing::TestWithParam<const char*> {};

// A real stamp from the past gives a positive number of seconds, so -1 can be told apart as the
// mark of unreadable text.
TEST_P(BadTimestampTest, GivesMinusOne) {
    EXPECT_EQ(Utilities::SecondsPassedFromTimestamp(GetParam()), -1.0f);
}

// The standard C number parser accepts "nan" and "inf" and stops quietly at the letters of
// "12abc", so a successful parse alone is not enough to accept a text.
INSTANTIATE_TEST_SUITE_P(Texts, BadTimestampTest,
                         ::testing::Values("", "abc", "12abc", "1.2.3", "nan", "inf", "1,2,3"));

struct SuffixCase {
    int number;
    const char* suffix;
};
class SuffixTest : public ::testing::TestWithParam<SuffixCase> {};
TEST_P(SuffixTest, Matches) {
    EXPECT_EQ(Utilities::ReturnIntegerSuffix(GetParam().number), GetParam().suffix);
}
INSTANTIATE_TEST_SUITE_P(Numbers, SuffixTest,
                         ::testing::Values(SuffixCase{1, "ST"}, SuffixCase{2, "ND"}, SuffixCase{3, "RD"},
                                           SuffixCase{0, "TH"}, SuffixCase{4, "TH"}, SuffixCase{11, "TH"},
                                           SuffixCase{21, "TH"}, SuffixCase{-1, "TH"}));

// ---- smoothing ----

TEST(SmoothDamp, FollowsTheCriticallyDampedCurve) {
    // From rest, a critically damped spring with omega = 2 / smoothTime is at
    // target + (x0 - target) (1 + omega t) e^(-omega t): after 1 s with smoothTime 0.5, 9.16% of the way
    // left.
    float x = 0.0f, v = 0.0f;
    // Sixty steps of 1/60 s make up the one second of the formula, with the speed carried over in
    // v.
    for (int i = 0; i < 60; ++i) x = Utilities::SmoothDamp(x, 1.0f, v, 0.5f, 1.0f / 60.0f);
    // Here omega = 2 / 0.5 = 4 and t = 1, so the part left is (1 + 4) e^-4 = 0.0916 and x should
    // be about 0.908. The tolerance allows for a stepwise approximation of the exponential.
    const float expected = 1.0f - 5.0f * std::exp(-4.0f);
    EXPECT_NEAR(x, expected, 0.01f);
    EXPECT_GT(v, 0.0f);
}

TEST(SmoothDamp, NeverOvershootsAndSettles) {
    float x = 10.0f, v = -50.0f;  // already rushing towards the target
    // Runs for 20 s, a hundred times the smooth time, so the spring has long settled by the final
    // check.
    for (int i = 0; i < 600; ++i) {
        x = Utilities::SmoothDamp(x, 0.0f, v, 0.2f, 1.0f / 30.0f);
        ASSERT_GE(x, 0.0f) << "frame " << i;
    }
    EXPECT_NEAR(x, 0.0f, 1e-4f);
}

// With a step of zero, any division by the step would turn the speed into NaN or infinity; both
// values must come back untouched.
TEST(SmoothDamp, NoTimeChangesNothing) {
    float v = 3.0f;
    EXPECT_EQ(Utilities::SmoothDamp(5.0f, 0.0f, v, 0.3f, 0.0f), 5.0f);
    EXPECT_EQ(v, 3.0f);
}

// The touch input's vector spring is the same spring: along one axis it moves exactly as the number does,
// the landing on the target included.
TEST(SmoothDamp, AVectorAlongOneAxisMovesExactlyAsTheNumberDoes) {
    // The distance is 4, omega = 2 / 0.25 = 8, and the curve is (4 + (-40 + 8 * 4) t) e^(-8t),
    // which reaches zero at t = 0.5 s. The 45 steps last 0.75 s, so the crossing falls within the
    // loop.
    float x = 3.0f, v = -40.0f;  // rushing at the target: the spring would cross it after about 0.5 s
    eng::Vec2 p{3.0f, 0.0f}, pv{-40.0f, 0.0f};
    for (int i = 0; i < 45; ++i) {
        x = Utilities::SmoothDamp(x, -1.0f, v, 0.25f, 1.0f / 60.0f);
        p = Utilities::SmoothDamp(p, eng::Vec2{-1.0f, 0.0f}, pv, 0.25f, 1.0f / 60.0f);
        // The comparison is exact, so both overloads must do the same arithmetic in the same
        // order; a change to one has to be made in the other.
        ASSERT_EQ(p.x, x) << "step " << i;
        ASSERT_EQ(pv.x, v) << "step " << i;
        ASSERT_EQ(p.y, 0.0f);
    }
    EXPECT_EQ(x, -1.0f) << "the crossing step lands on the target";
    // The landing also clears the speed; otherwise the next step would carry the value off its
    // target again.
    EXPECT_EQ(v, 0.0f);
}

TEST(SmoothDamp, AVectorThatEndsBeyondItsTargetStopsOnItEvenWhenItPassesSideways) {
    // Rushing right and up past (1, 0): the step ends beyond the target along the way it was heading.
    // Axis by axis the height would be kept (y starts on its target and rises); the vector stops whole.
    eng::Vec2 velocity{50.0f, 50.0f};
    // By the curve above, this step would end near (2.7, 2.6). That lies beyond the target along
    // the x direction, so the result snaps to the target.
    const eng::Vec2 p = Utilities::SmoothDamp(eng::Vec2{0.0f}, eng::Vec2{1.0f, 0.0f}, velocity, 0.3f, 0.1f);
    EXPECT_EQ(p, (eng::Vec2{1.0f, 0.0f}));
    EXPECT_EQ(velocity, eng::Vec2{0.0f});
}

TEST(SmoothDamp, AVectorGivenNoTimeIsLeftAsItIs) {
    eng::Vec2 velocity{3.0f, -1.0f};
    EXPECT_EQ(Utilities::SmoothDamp(eng::Vec2{5.0f, 2.0f}, eng::Vec2{0.0f}, velocity, 0.3f, 0.0f),
              (eng::Vec2{5.0f, 2.0f}));
    EXPECT_EQ(velocity, (eng::Vec2{3.0f, -1.0f}));
}

TEST(SmoothDampAngle, GoesTheShortWayRound) {
    float v = 0.0f;
    // The difference is taken as +20 degrees, not -340. The result may pass 360 and is not
    // expected to be wrapped.
    const float next = Utilities::SmoothDampAngle(350.0f, 10.0f, v, 0.3f, 0.1f);
    EXPECT_GT(next, 350.0f) << "350 -> 10 goes up through 360, not down through 180";
    EXPECT_GT(v, 0.0f);
    float x = 350.0f;
    v = 0.0f;
    for (int i = 0; i < 300; ++i) x = Utilities::SmoothDampAngle(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
    // Compares through DeltaAngle because the angle may settle near 370, which is the same
    // direction as 10.
    EXPECT_NEAR(eng::DeltaAngle(x, 10.0f), 0.0f, 0.01f);
}

// The x axis rises from 0 to 90, y already stands on its target and must not stir, and z takes the
// short way from 350 up to 10.
TEST(SmoothDampEulerAngle, SmoothsEachAxisWithItsOwnVelocity) {
    Vec3 velocity(0.0f);
    const Vec3 next = Utilities::SmoothDampEulerAngle({0, 90, 350}, {90, 90, 10}, velocity, 0.5f, 0.1f);
    EXPECT_GT(next.x, 0.0f);
    EXPECT_LT(next.x, 90.0f);
    EXPECT_EQ(next.y, 90.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_GT(next.z, 350.0f);
    EXPECT_GT(velocity.x, 0.0f);
    EXPECT_GT(velocity.z, 0.0f);
}

class SmoothDampEngineTest : public testing_support::EngineTest {};

TEST_F(SmoothDampEngineTest, UsesTheScaledFrameTime) {
    Frames(2);
    ASSERT_GT(time().deltaTime(), 0.0f);
    // Each call changes the velocity it is given, so the two overloads need their own zero starts
    // to be comparable.
    Vec3 v1(0.0f), v2(0.0f);
    const Vec3 implicit = Utilities::SmoothDampEulerAngle({0, 0, 0}, {30, 0, 0}, v1, 0.5f);
    const Vec3 explicitDt =
        Utilities::SmoothDampEulerAngle({0, 0, 0}, {30, 0, 0}, v2, 0.5f, time().deltaTime());
    EXPECT_EQ(implicit, explicitDt);
    EXPECT_GT(implicit.x, 0.0f);

    time().SetTimeScale(0.0f);
    // The new scale reaches deltaTime only with the next frame.
    Frames(1);
    Vec3 v3(0.0f);
    EXPECT_EQ(Utilities::SmoothDampEulerAngle({0, 0, 0}, {30, 0, 0}, v3, 0.5f), Vec3(0.0f))
        << "a frozen game clock does not move the angles";
}

// ---- frustum, centre, gradients ----

TEST(IsInFrustum, TestsEveryPlane) {
    // An OpenGL camera at the origin looking down -Z, 90 degrees, near 0.1, far 100.
    const auto planes = Utilities::FrustumPlanes(glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f));
    EXPECT_TRUE(Utilities::IsInFrustum({0, 0, -5}, planes));
    // With a 90 degree view the half width equals the depth, so at 5 units away the view reaches 5
    // to each side: 4 is inside, while 6 below is outside.
    EXPECT_TRUE(Utilities::IsInFrustum({4, -4, -5}, planes));
    EXPECT_FALSE(Utilities::IsInFrustum({0, 0, 5}, planes)) << "behind the camera";
    EXPECT_FALSE(Utilities::IsInFrustum({6, 0, -5}, planes)) << "right of the view";
    EXPECT_FALSE(Utilities::IsInFrustum({0, 6, -5}, planes)) << "above the view";
    // At 0.05 in front of the camera the point is closer than the near distance of 0.1.
    EXPECT_FALSE(Utilities::IsInFrustum({0, 0, -0.05f}, planes)) << "before the near plane";
    EXPECT_FALSE(Utilities::IsInFrustum({0, 0, -150}, planes)) << "beyond the far plane";
}

TEST(IsInFrustum, PointOnAPlaneIsInside) {
    // The unit box as six inward planes.
    const Utilities::FrustumPlaneSet box{eng::Vec4{1, 0, 0, 1}, eng::Vec4{-1, 0, 0, 1},
                                         eng::Vec4{0, 1, 0, 1}, eng::Vec4{0, -1, 0, 1},
                                         eng::Vec4{0, 0, 1, 1}, eng::Vec4{0, 0, -1, 1}};
    // A plane holds its inward normal and an offset, and a point is inside while normal * point +
    // offset >= 0. For x = 1 the second plane gives -1 + 1 = 0, which still counts; 1.001 gives
    // -0.001 and is rejected.
    EXPECT_TRUE(Utilities::IsInFrustum({1, 0, 0}, box));
    EXPECT_FALSE(Utilities::IsInFrustum({1.001f, 0, 0}, box));
    EXPECT_FALSE(Utilities::IsInFrustum({0, 0, -1.5f}, box)) << "only the last plane rejects it";
}

TEST(CenterOfVectors, AveragesAndIsZeroForNone) {
    // An empty list has to be handled before the average, or it would divide by zero.
    EXPECT_EQ(Utilities::CenterOfVectors({}), Vec3(0.0f));
    const std::vector<Vec3> points{{0, 0, 0}, {2, 4, 6}, {1, -1, 0}};
    // The sums are (3, 3, 6), divided by 3 points.
    EXPECT_EQ(Utilities::CenterOfVectors(points), Vec3(1, 1, 2));
}

TEST(LerpGradient, BlendsAtEveryKeyTimeOfBoth) {
    // The two gradients share no key time, colour and alpha keys included, so each of the four
    // times must be collected from a different key.
    const eng::Gradient a({{eng::Color::White(), 0.0f}, {eng::Color::Black(), 1.0f}}, {{1.0f, 0.0f}});
    const eng::Gradient b({{eng::Color::Red(), 0.5f}}, {{0.0f, 0.25f}});
    const eng::Gradient mid = Utilities::LerpGradient(a, b, 0.5f);
    ASSERT_EQ(mid.colorKeys().size(), 4u) << "times 0, 1, 0.5 and 0.25, each once";
    ASSERT_EQ(mid.alphaKeys().size(), 4u);
    std::vector<float> times;
    for (const auto& k : mid.colorKeys()) times.push_back(k.time);
    // The keys come out sorted by time, although they were gathered from two gradients.
    EXPECT_EQ(times, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
    // At 0.5: a is mid grey (0.5), b is red; halfway: (0.75, 0.25, 0.25); alpha (1 + 0) / 2.
    const eng::Color c = mid.Evaluate(0.5f);
    EXPECT_NEAR(c.r, 0.75f, 1e-5f);
    EXPECT_NEAR(c.g, 0.25f, 1e-5f);
    EXPECT_NEAR(c.b, 0.25f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    // The ends of the blend are the two gradients themselves at the collected times.
    const eng::Gradient atB = Utilities::LerpGradient(a, b, 1.0f);
    // At a blend of 1 nothing of the first gradient may remain. The check is made at the collected
    // times, where the result has keys of its own and needs no interpolation.
    for (float t : times) EXPECT_EQ(atB.Evaluate(t), b.Evaluate(t)) << t;
}

}  // namespace
