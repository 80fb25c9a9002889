/*
 * Checks curve and gradient evaluation against values worked out by hand: interpolation between
 * keys, wrapping past the last key, tangent smoothing, and colour and alpha on separate tracks.
 */
#include "engine/core/Curve.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimationCurve, HermiteSegmentsPassThroughKeysWithTheirSlopes) {
    eng::AnimationCurve c({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6f);       // symmetric ease
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3t^2 - 2t^3
    // The slope is (6 - 2) / 2 = 2, so at 0.5 the line reads 2 + 0.5 * 2 = 3.
    const auto line = eng::AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
    EXPECT_NEAR(line.Evaluate(0.5f), 3.0f, 1e-5f);
}

TEST(AnimationCurve, WrapModes) {
    auto c = eng::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 1.0f);
    c.postWrapMode = eng::WrapMode::Loop;
    EXPECT_NEAR(c.Evaluate(1.25f), 0.25f, 1e-5f);
    c.postWrapMode = eng::WrapMode::PingPong;
    // A quarter past the end, on the way back: 1 - 0.25 = 0.75.
    EXPECT_NEAR(c.Evaluate(1.25f), 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(eng::AnimationCurve().Evaluate(0.3f), 0.0f);
}

TEST(AnimationCurve, SmoothTangentsUseNeighbourSlopes) {
    eng::AnimationCurve c({{0, 0}, {1, 1}, {2, 4}});
    c.SmoothTangents();
    EXPECT_FLOAT_EQ(c.keys()[1].inTangent, 2.0f);  // (4 - 0) / 2
    // An end key has one neighbour, so its slope is that segment's: 1 / 1 here, (4 - 1) / 1 below.
    EXPECT_FLOAT_EQ(c.keys()[0].outTangent, 1.0f);
    EXPECT_FLOAT_EQ(c.keys()[2].inTangent, 3.0f);
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    eng::Gradient g({{eng::Color::Red(), 0.0f}, {eng::Color::Blue(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
    const eng::Color mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
    EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
    // Alpha has already reached its last key at 0.5, while colour is only halfway.
    EXPECT_NEAR(mid.a, 0.0f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.25f).a, 0.5f, 1e-5f);
    EXPECT_EQ(eng::Gradient().Evaluate(0.3f), eng::Color::White());
}

}  // namespace
