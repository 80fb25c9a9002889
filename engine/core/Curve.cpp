/*
 * Evaluates keyframe curves and colour gradients over keys held in time order. The constructors
 * sort and AddKey inserts in place, and the lookups rely on that order. Curve evaluation first
 * folds an outside time back into the key range with Wrap, then finds the surrounding pair of keys
 * and applies cubic Hermite weights to their values and tangents. Gradients run the same linear
 * Blend twice, once for colour and once for alpha.
 */
#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

// A stable sort keeps keys with equal times in the order given, which makes a deliberate jump
// possible: from the shared time on, Evaluate works from the last of them.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// When both tangents of a segment equal its slope, the cubic reduces to a straight line. The slope
// sits on the sides facing each other, so t0 is expected before t1. Equal times give slope 0
// instead of a division by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

// With zero tangents only the two values are weighted: a quarter of the way along, the second one
// counts 0.15625, and halfway 0.5.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0.0f, 0.0f}, {t1, v, 0.0f, 0.0f}});
}

// Inserts after existing keys of the same time, matching the constructor's order. The neighbours'
// tangents stay as they are until SmoothTangents is called.
void AnimationCurve::AddKey(const Keyframe& k) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(it, k);
}

void AnimationCurve::SmoothTangents() {
    // Inner keys take the mean of their two segments' slopes; end keys the slope of their one segment.
    const size_t n = keys_.size();
    auto slope = [&](size_t i) {  // of the segment from key i to key i + 1
        const float dt = keys_[i + 1].time - keys_[i].time;
        return dt > 0.0f ? (keys_[i + 1].value - keys_[i].value) / dt : 0.0f;
    };
    // Fewer than two keys have no segment, and n - 2 below would wrap around.
    if (n < 2) return;
    std::vector<float> tangents(n);
    // For values 0, 1, 3 at times 0, 1, 2 the slopes are 1 and 2, so the tangents become 1, 1.5
    // and 2.
    for (size_t i = 0; i < n; ++i) {
        if (i == 0)
            tangents[i] = slope(0);
        else if (i + 1 == n)
            tangents[i] = slope(n - 2);
        else
            tangents[i] = 0.5f * (slope(i - 1) + slope(i));
    }
    // Overwrites both sides of each key, including the non-finite tangents that mark stepped keys.
    for (size_t i = 0; i < n; ++i) keys_[i].inTangent = keys_[i].outTangent = tangents[i];
}

namespace {
float Wrap(float t, float start, float end, WrapMode mode) {
    const float len = end - start;
    // A range of no length would make fmod divide by zero.
    if (len <= 0.0f) return start;
    switch (mode) {
        case WrapMode::Clamp: return std::clamp(t, start, end);
        case WrapMode::Loop: {
            // fmod keeps the sign of its first argument, so early times need a shift: over 0 to 2,
            // t = -0.5 gives -0.5, then 1.5.
            float x = std::fmod(t - start, len);
            if (x < 0.0f) x += len;
            return start + x;
        }
        case WrapMode::PingPong: {
            // One period is there and back, twice the length: over 0 to 2, t = 3 lies on the way
            // back and gives 1.
            float x = std::fmod(t - start, 2.0f * len);
            if (x < 0.0f) x += 2.0f * len;
            return start + (x <= len ? x : 2.0f * len - x);
        }
    }
    return t;
}
}  // namespace

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_[0].value;
    const float start = keys_.front().time, end = keys_.back().time;
    // Times exactly on an end key are not wrapped. Looping over 0 to 2, t = 2 gives the last key's
    // value, while t = 4 folds to 0 and gives the first.
    if (t < start) t = Wrap(t, start, end, preWrapMode);
    if (t > end) t = Wrap(t, start, end, postWrapMode);
    // Finds the first key later than t, so a key's own time already belongs to the segment it
    // starts.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    if (it == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped key
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. At s =
    // 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas)
    : colors_(std::move(colors)), alphas_(std::move(alphas)) {
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

namespace {
// Times outside the keys take the nearest end key. Between keys at 0.2 and 0.6, t = 0.3 gives s =
// 0.25, a quarter of the later key. Where inner keys share a time, that exact time gives the first
// of them and later times blend from the last.
template <class K, class V, class Get>
V Blend(const std::vector<K>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float s = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) * (1.0f - s) + get(keys[i]) * s;
        }
    }
    return get(keys.back());
}
}  // namespace

// Each list falls back on its own, so colour keys without alpha keys give an opaque colour.
Color Gradient::Evaluate(float t) const {
    const Vec3 rgb = Blend(colors_, t, Vec3(1.0f),
                           [](const GradientColorKey& k) { return Vec3(k.color.r, k.color.g, k.color.b); });
    const float a = Blend(alphas_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

}  // namespace eng
