/*
 * Expands a 64-bit seed into four 32-bit state words and builds every later result on NextU32.
 * Value scales one raw draw to a float, the float Range stretches that, and the points and
 * rotations are shaped from those two. Each draw advances the shared state, so results repeat only
 * when the seed and the order of calls are both the same.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace eng {
namespace {
// Advances x through the reference, so consecutive calls give different words; Seed relies on this
// for a and b.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    const uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // The update uses only xor, shift and rotate, so an all-zero state would stay zero and return
    // 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    // The output is computed from s_[1] before the state words change below.
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float Random::Value() {
    // A float holds 24-bit integers exactly, and dividing by the largest one makes both 0 and 1
    // reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, because the difference of two ints can overflow an int. For min 3 and
    // maxExclusive 7 the span is 4, and a draw of 0x80000000 gives 3 + 2 = 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-shift: unbiased enough for game choices and identical on every platform.
    return min + static_cast<int>((static_cast<uint64_t>(NextU32()) * span) >> 32);
}

glm::vec2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, glm::two_pi<float>());
    // Area grows with the square of the radius, so the root keeps points from crowding the centre:
    // a draw of 0.25 gives radius 0.5.
    const float r = std::sqrt(Value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

glm::vec3 Random::OnUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, glm::two_pi<float>());
    // Equal slices of z cover equal areas of a sphere, so a uniform z is enough. The clamp keeps
    // rounding from handing sqrt a negative number.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

glm::vec3 Random::InsideUnitSphere() {
    // Volume grows with the cube of the radius: a draw of 0.125 gives radius 0.5.
    return OnUnitSphere() * std::cbrt(Value());
}

glm::quat Random::Rotation() {
    // Shoemake's uniform random rotation.
    const float u1 = Value(), u2 = Range(0.0f, glm::two_pi<float>()), u3 = Range(0.0f, glm::two_pi<float>());
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(glm::quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace eng
