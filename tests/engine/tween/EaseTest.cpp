/*
 * Checks the easing functions in three ways: properties that hold for every pairing of curve and
 * direction, known values at picked points, and the effect of the shape parameters. AllEases
 * builds the full grid from the engine's two counts, so the property tests grow with those counts.
 * Each case reaches its test through GetParam and is evaluated on its own, with no state carried
 * between cases.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using eng::Ease;
using eng::EaseCurve;
using eng::EaseDirection;

struct CurveDir {
    EaseCurve curve;
    EaseDirection dir;
};

class EveryEase : public ::testing::TestWithParam<CurveDir> {};

TEST_P(EveryEase, StartsAtZeroEndsAtOneAndStaysFinite) {
    // The packed ease must give back both parts it was made from; the tests below rely on this
    // mapping to reach the right curve.
    const Ease e = eng::MakeEase(GetParam().curve, GetParam().dir);
    EXPECT_EQ(eng::CurveOf(e), GetParam().curve);
    EXPECT_EQ(eng::DirectionOf(e), GetParam().dir);
    EXPECT_NEAR(eng::Evaluate(e, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(eng::Evaluate(e, 1.0f), 1.0f, 1e-5f);
    for (int i = 0; i <= 100; ++i) {
        const float v = eng::Evaluate(e, i / 100.0f);
        EXPECT_TRUE(std::isfinite(v)) << i;
        // Only back and elastic leave [0, 1], and not by much.
        EXPECT_GT(v, -0.5f);
        // The room is for overshoot: with default parameters OutBack reaches about 1.088 at 0.5
        // and OutElastic about 1.354 at 0.15.
        EXPECT_LT(v, 1.5f);
    }
    // Outside [0, 1] the progress is clamped.
    EXPECT_NEAR(eng::Evaluate(e, -3.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(eng::Evaluate(e, 7.0f), 1.0f, 1e-5f);
}

TEST_P(EveryEase, OutMirrorsInAndInOutIsPointSymmetric) {
    const EaseCurve c = GetParam().curve;
    const Ease in = eng::MakeEase(c, EaseDirection::In);
    const Ease out = eng::MakeEase(c, EaseDirection::Out);
    const Ease inOut = eng::MakeEase(c, EaseDirection::InOut);
    for (int i = 0; i <= 20; ++i) {
        const float t = i / 20.0f;
        // Out is In turned by half a circle. For quad at 0.5 that is 1 - 0.25 = 0.75.
        EXPECT_NEAR(eng::Evaluate(out, t), 1.0f - eng::Evaluate(in, 1.0f - t), 2e-4f) << t;
        // InOutQuad is 0.125 at 0.25, so it must be 0.875 at 0.75. At t = 0.5 both terms are the
        // same call, which pins the middle to 0.5.
        EXPECT_NEAR(eng::Evaluate(inOut, t) + eng::Evaluate(inOut, 1.0f - t), 1.0f, 2e-4f) << t;
    }
}

std::vector<CurveDir> AllEases() {
    std::vector<CurveDir> v;
    // The casts need both enums to number their values from 0 without gaps.
    for (int c = 0; c < eng::kEaseCurveCount; ++c)
        for (int d = 0; d < eng::kEaseDirectionCount; ++d)
            v.push_back({static_cast<EaseCurve>(c), static_cast<EaseDirection>(d)});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryEase, ::testing::ValuesIn(AllEases()),
                         [](const ::testing::TestParamInfo<CurveDir>& p) {
                             // Test names must be unique within the suite; the direction number
                             // keeps them apart even if two eases shared a name.
                             return std::string(eng::EaseName(eng::MakeEase(p.param.curve, p.param.dir))) +
                                    "_" + std::to_string(static_cast<int>(p.param.dir));
                         });

struct Known {
    Ease ease;
    float t;
    float value;
};

class KnownValues : public ::testing::TestWithParam<Known> {};

TEST_P(KnownValues, MatchTheTextbookCurves) {
    EXPECT_NEAR(eng::Evaluate(GetParam().ease, GetParam().t), GetParam().value, 1e-5f)
        << eng::EaseName(GetParam().ease) << "(" << GetParam().t << ")";
}

// The values follow from the usual formulas: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and
// InBounce at 0.5 is 1 - 0.765625 from OutBounce.
INSTANTIATE_TEST_SUITE_P(
    Midpoints, KnownValues,
    ::testing::Values(Known{Ease::Linear, 0.3f, 0.3f}, Known{Ease::InQuad, 0.5f, 0.25f},
                      Known{Ease::OutQuad, 0.5f, 0.75f}, Known{Ease::InOutQuad, 0.25f, 0.125f},
                      Known{Ease::InCubic, 0.5f, 0.125f}, Known{Ease::OutCubic, 0.5f, 0.875f},
                      Known{Ease::InQuart, 0.5f, 0.0625f}, Known{Ease::InQuint, 0.5f, 0.03125f},
                      Known{Ease::OutSine, 0.5f, 0.70710678f}, Known{Ease::InOutSine, 0.25f, 0.14644661f},
                      Known{Ease::InExpo, 0.5f, 0.03125f}, Known{Ease::OutExpo, 0.5f, 0.96875f},
                      Known{Ease::InCirc, 0.6f, 0.2f}, Known{Ease::InBack, 0.5f, -0.0876975f},
                      Known{Ease::OutBack, 0.5f, 1.0876975f}, Known{Ease::OutBounce, 0.25f, 0.47265625f},
                      Known{Ease::OutBounce, 0.5f, 0.765625f}, Known{Ease::OutBounce, 0.8f, 0.94f},
                      Known{Ease::InBounce, 0.5f, 0.234375f}, Known{Ease::OutElastic, 0.075f, 1.0f},
                      Known{Ease::OutElastic, 0.15f, 1.0f + 0.35355339f}));

TEST(EaseParams, BackOvershootAndElasticAmplitudeShapeTheCurve) {
    eng::EaseParams none;
    none.overshoot = 0.0f;  // back without overshoot is a plain cubic
    EXPECT_NEAR(eng::Evaluate(Ease::InBack, 0.5f, none), 0.125f, 1e-6f);
    eng::EaseParams big;
    big.overshoot = 4.0f;
    // More overshoot pulls the early part of the curve further below zero, so the larger setting
    // must give the lower value.
    EXPECT_LT(eng::Evaluate(Ease::InBack, 0.3f, big), eng::Evaluate(Ease::InBack, 0.3f));
    eng::EaseParams loud;
    loud.amplitude = 2.0f;
    float maxDefault = 0.0f, maxLoud = 0.0f;
    // The peak is searched for over the whole curve, because a changed amplitude may also move the
    // time at which it occurs.
    for (int i = 0; i <= 200; ++i) {
        maxDefault = std::max(maxDefault, eng::Evaluate(Ease::OutElastic, i / 200.0f));
        maxLoud = std::max(maxLoud, eng::Evaluate(Ease::OutElastic, i / 200.0f, loud));
    }
    EXPECT_GT(maxLoud, maxDefault + 0.1f);
}

}  // namespace
