#pragma once
// Easing functions: how a tween's progress (0 at its start, 1 at its end) maps onto the blend between its
// start and end values.
//
// The standard curves (linear, sine, quad, cubic, quart, quint, expo, circ, back, elastic, bounce) each come
// in three directions (in, out, in-out). They live in one table indexed by curve and direction, so adding a
// curve is one row and the tests walk the whole table. Ease packs the two indices into one value (curve * 3 +
// direction) so a tween stores a single byte. Back overshoots by `overshoot`; elastic rings with `amplitude`
// (at least 1) and `period` (0 picks the usual 0.3, or 0.45 for in-out). Pure functions, any thread.
#include <cstdint>

namespace eng {

enum class EaseCurve : uint8_t { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class EaseDirection : uint8_t { In, Out, InOut };
inline constexpr int kEaseCurveCount = 11;
inline constexpr int kEaseDirectionCount = 3;

enum class Ease : uint8_t {
    Linear = 0,
    InSine = 3,
    OutSine,
    InOutSine,
    InQuad = 6,
    OutQuad,
    InOutQuad,
    InCubic = 9,
    OutCubic,
    InOutCubic,
    InQuart = 12,
    OutQuart,
    InOutQuart,
    InQuint = 15,
    OutQuint,
    InOutQuint,
    InExpo = 18,
    OutExpo,
    InOutExpo,
    InCirc = 21,
    OutCirc,
    InOutCirc,
    InBack = 24,
    OutBack,
    InOutBack,
    InElastic = 27,
    OutElastic,
    InOutElastic,
    InBounce = 30,
    OutBounce,
    InOutBounce,
};

constexpr Ease MakeEase(EaseCurve c, EaseDirection d) {
    return static_cast<Ease>(static_cast<int>(c) * kEaseDirectionCount + static_cast<int>(d));
}
constexpr EaseCurve CurveOf(Ease e) {
    return static_cast<EaseCurve>(static_cast<int>(e) / kEaseDirectionCount);
}
constexpr EaseDirection DirectionOf(Ease e) {
    return static_cast<EaseDirection>(static_cast<int>(e) % kEaseDirectionCount);
}

struct EaseParams {
    static constexpr float kDefaultOvershoot = 1.70158f;
    float overshoot = kDefaultOvershoot;  // back
    float amplitude = 1.0f;               // elastic
    float period = 0.0f;                  // elastic; 0 = the curve's usual period
};

using EaseFunction = float (*)(float t, const EaseParams& p);

// The table entry for a curve and direction.
EaseFunction EaseFunctionFor(EaseCurve curve, EaseDirection direction);
// Eased progress for t in [0, 1]; t outside is clamped. f(0) = 0 and f(1) = 1 for every curve.
float Evaluate(Ease ease, float t, const EaseParams& params = {});
// "OutQuad", "InOutSine"... for logs and test names.
const char* EaseName(Ease ease);

}  // namespace eng
