#pragma once
// Collection and vector helpers of the game framework: the shuffle, membership, NaN checks, curved paths.
//
// The shuffle is the game's one way of putting things in random order. Every draw comes from the engine's
// seeded generators, so a run is repeatable under a seed: with useSharedRandom the draws come from
// eng::Random::Shared() itself; without it they come from a separate generator seeded by one draw of the
// shared one (the game's older code seeded a fresh generator from the clock there, which would make runs
// unrepeatable). Stateless otherwise; main thread only (the shared generator is not thread-safe).
#include <algorithm>
#include <iterator>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace Core {

class Extensions {
public:
    // In-place Fisher-Yates from the end: with n the element count, while n > 1 draw k uniformly in [0, n),
    // decrease n and swap the elements at k and n. A list of one element draws nothing.
    template <class T>
    static void Shuffle(std::span<T> items, bool useSharedRandom) {
        if (items.size() < 2) return;
        if (useSharedRandom) {
            ShuffleWith(items, eng::Random::Shared());
        } else {
            eng::Random own(eng::Random::Shared().NextU32());
            ShuffleWith(items, own);
        }
    }
    template <class T>
    static void Shuffle(std::vector<T>& items, bool useSharedRandom) {
        Shuffle(std::span<T>(items), useSharedRandom);
    }
    template <class T>
    static void ShuffleWith(std::span<T> items, eng::Random& random) {
        int n = static_cast<int>(items.size());
        while (n > 1) {
            const int k = random.Range(0, n);
            --n;
            std::swap(items[k], items[n]);
        }
    }

    template <class Range, class Action>
    static void ForEach(Range&& sequence, Action&& action) {
        for (auto&& item : sequence) action(item);
    }

    template <class T, class Range>
    static bool In(const T& item, const Range& items) {
        return std::find(std::begin(items), std::end(items), item) != std::end(items);
    }
    // A missing list is a caller's mistake: std::invalid_argument naming "items".
    template <class T, class Range>
    static bool In(const T& item, const Range* items) {
        if (!items) throw std::invalid_argument("items");
        return In(item, *items);
    }

    static bool isVectorHasNaN(const eng::Vec3& v);
    static bool isVectorHasNaN(const eng::Vec2& v);

    // The points smoothed by LineSmoother::SmoothLine with the given segment size.
    static std::vector<eng::Vec3> GetCurvedPath(std::span<const eng::Vec3> points, float segmentsSize);
};

}  // namespace Core
