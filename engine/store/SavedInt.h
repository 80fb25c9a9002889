#pragma once
// Arithmetic on integers that come from the settings store. A saved value can be anything an int holds (a
// long play, an edited or damaged file), so adding to it must not wrap: the sum saturates at the ends of
// the int range instead, and a balance near 2^31 stays there rather than turning negative. Header only.
#include <algorithm>
#include <climits>
#include <cstdint>

namespace eng {

// value + delta, held to [INT_MIN, INT_MAX]. Any int64 delta is fine (it is held first to a range in which
// the 64-bit sum cannot overflow).
constexpr int AddSaturated(int value, int64_t delta) {
    constexpr int64_t kReach = int64_t{1} << 40;
    const int64_t sum = static_cast<int64_t>(value) + std::clamp(delta, -kReach, kReach);
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

}  // namespace eng
