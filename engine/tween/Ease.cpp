/*
 * Computes eased progress from a curve, a direction and optional shape parameters. Evaluate clamps
 * t, splits the packed Ease into its two indices and calls the function found in kTable;
 * EaseFunctionFor hands out that function itself, which then receives t unclamped. Several out and
 * in-out variants are built from their counterparts by mirroring and halving. Nothing here keeps
 * state between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Linear(float t, const EaseParams&) {
    return t;
}

float InSine(float t, const EaseParams&) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float OutSine(float t, const EaseParams&) {
    return std::sin(t * kPi * 0.5f);
}
float InOutSine(float t, const EaseParams&) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

// The power curves share one shape: t^n in, its mirror out, the two halves joined for in-out.
template <int N>
float InPow(float t, const EaseParams&) {
    float r = 1.0f;
    for (int i = 0; i < N; ++i) r *= t;
    return r;
}
template <int N>
float OutPow(float t, const EaseParams& p) {
    // Mirroring flips both time and value: for N = 2, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    return 1.0f - InPow<N>(1.0f - t, p);
}
template <int N>
float InOutPow(float t, const EaseParams& p) {
    return t < 0.5f ? 0.5f * InPow<N>(2.0f * t, p) : 1.0f - 0.5f * InPow<N>(2.0f - 2.0f * t, p);
}

float InExpo(float t, const EaseParams&) {
    // At t = 0 the formula would still give 2^-10, about 0.001, so the start is pinned to 0.
    return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
}
float OutExpo(float t, const EaseParams&) {
    return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}
float InOutExpo(float t, const EaseParams&) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
}

float InCirc(float t, const EaseParams&) {
    // The max keeps the root's argument from going negative, and the result from being NaN, if t
    // lands slightly above 1.
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float OutCirc(float t, const EaseParams&) {
    return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
}
float InOutCirc(float t, const EaseParams& p) {
    return t < 0.5f ? 0.5f * InCirc(2.0f * t, p) : 0.5f + 0.5f * OutCirc(2.0f * t - 1.0f, p);
}

float InBack(float t, const EaseParams& p) {
    const float s = p.overshoot;
    // Negative while t is between 0 and s / (s + 1), about 0.63 for the default overshoot; this is
    // the pull back below the start value.
    return t * t * ((s + 1.0f) * t - s);
}
float OutBack(float t, const EaseParams& p) {
    const float s = p.overshoot;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float InOutBack(float t, const EaseParams& p) {
    // Scaling each half by 0.5 also halves its dip, so the overshoot grows first: the default
    // 1.70158 becomes about 2.595, whose dip of 0.2 is halved to the 0.1 that InBack has.
    const float s = p.overshoot * 1.525f;
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * (u * u * ((s + 1.0f) * u - s));
    }
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

// Robert Penner's elastic: a decaying sine whose amplitude is at least 1 (below 1 it would not reach the
// ends).
struct ElasticShape {
    float a, period, phase;
};
ElasticShape Elastic(const EaseParams& p, float defaultPeriod) {
    const float period = p.period > 0.0f ? p.period : defaultPeriod;
    // An amplitude of 1 or less becomes 1, which also keeps asin within its domain. The phase
    // makes a * sin(phase * 2 pi / period) equal 1, so the wave meets its end value; for a = 1
    // that is a quarter period.
    if (p.amplitude <= 1.0f) return {1.0f, period, period / 4.0f};
    return {p.amplitude, period, period / (2.0f * kPi) * std::asin(1.0f / p.amplitude)};
}
float InElastic(float t, const EaseParams& p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(p, 0.3f);
    const float u = t - 1.0f;
    return -(e.a * std::exp2(10.0f * u) * std::sin((u - e.phase) * 2.0f * kPi / e.period));
}
float OutElastic(float t, const EaseParams& p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(p, 0.3f);
    return e.a * std::exp2(-10.0f * t) * std::sin((t - e.phase) * 2.0f * kPi / e.period) + 1.0f;
}
float InOutElastic(float t, const EaseParams& p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const ElasticShape e = Elastic(p, 0.45f);
    const float u = 2.0f * t - 1.0f;
    const float wave = std::sin((u - e.phase) * 2.0f * kPi / e.period);
    // Both branches give 0.5 at u = 0, since the phase makes e.a * wave equal -1 there, so the
    // halves join without a jump.
    if (u < 0.0f) return -0.5f * e.a * std::exp2(10.0f * u) * wave;
    return 0.5f * e.a * std::exp2(-10.0f * u) * wave + 1.0f;
}

float OutBounce(float t, const EaseParams&) {
    // Four parabolic arcs that meet at the value 1. n equals d * d, so the first reaches 1 at t =
    // 1 / d; the second spans 0.5 / d either side of its centre, which adds 0.25 to its floor of
    // 0.75.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float InBounce(float t, const EaseParams& p) {
    return 1.0f - OutBounce(1.0f - t, p);
}
float InOutBounce(float t, const EaseParams& p) {
    return t < 0.5f ? 0.5f * InBounce(2.0f * t, p) : 0.5f + 0.5f * OutBounce(2.0f * t - 1.0f, p);
}

// Rows follow EaseCurve and columns EaseDirection, since both enums are cast straight to indices;
// kNames must keep the same order or logs name the wrong curve.
constexpr EaseFunction kTable[kEaseCurveCount][kEaseDirectionCount] = {
    {Linear, Linear, Linear},           {InSine, OutSine, InOutSine},
    {InPow<2>, OutPow<2>, InOutPow<2>}, {InPow<3>, OutPow<3>, InOutPow<3>},
    {InPow<4>, OutPow<4>, InOutPow<4>}, {InPow<5>, OutPow<5>, InOutPow<5>},
    {InExpo, OutExpo, InOutExpo},       {InCirc, OutCirc, InOutCirc},
    {InBack, OutBack, InOutBack},       {InElastic, OutElastic, InOutElastic},
    {InBounce, OutBounce, InOutBounce},
};

constexpr const char* kNames[kEaseCurveCount][kEaseDirectionCount] = {
    {"Linear", "Linear", "Linear"},           {"InSine", "OutSine", "InOutSine"},
    {"InQuad", "OutQuad", "InOutQuad"},       {"InCubic", "OutCubic", "InOutCubic"},
    {"InQuart", "OutQuart", "InOutQuart"},    {"InQuint", "OutQuint", "InOutQuint"},
    {"InExpo", "OutExpo", "InOutExpo"},       {"InCirc", "OutCirc", "InOutCirc"},
    {"InBack", "OutBack", "InOutBack"},       {"InElastic", "OutElastic", "InOutElastic"},
    {"InBounce", "OutBounce", "InOutBounce"},
};

}  // namespace

EaseFunction EaseFunctionFor(EaseCurve curve, EaseDirection direction) {
    const int c = std::clamp(static_cast<int>(curve), 0, kEaseCurveCount - 1);
    const int d = std::clamp(static_cast<int>(direction), 0, kEaseDirectionCount - 1);
    return kTable[c][d];
}

float Evaluate(Ease ease, float t, const EaseParams& params) {
    t = std::clamp(t, 0.0f, 1.0f);
    return EaseFunctionFor(CurveOf(ease), DirectionOf(ease))(t, params);
}

const char* EaseName(Ease ease) {
    const int c = static_cast<int>(CurveOf(ease));
    // Direction needs no check because it is a remainder of 3. Ease values from 33 up report
    // Unknown, while Evaluate clamps them to the last row and runs a bounce.
    if (c >= kEaseCurveCount) return "Unknown";
    return kNames[c][static_cast<int>(DirectionOf(ease))];
}

}  // namespace eng
