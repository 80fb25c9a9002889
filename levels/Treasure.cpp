/*
 * Draws a reward by weighted lottery: a treasure's share of the pool entries is its chance of
 * winning. The amount is rolled separately.
 */
#include "levels/Treasure.h"

#include <algorithm>
#include <cmath>

#include "core/Extensions.h"
#include "engine/core/Random.h"

int Treasure::RollCount() const {
    // The bounds are truncated first, so a count of (1, 2.9) becomes 1 and 2 and rolls in [1, 2).
    const int lo = static_cast<int>(count.x);
    const int hi = static_cast<int>(count.y);
    if (hi <= lo) return lo;
    return eng::Random::Shared().Range(lo, hi);
}

std::shared_ptr<const Treasure> Treasure::Draw(const std::vector<std::shared_ptr<const Treasure>>& treasures,
                                               const std::vector<std::string>& bannedNames) {
    std::vector<std::shared_ptr<const Treasure>> pool;
    for (auto& t : treasures) {
        if (!t) continue;
        if (std::find(bannedNames.begin(), bannedNames.end(), t->name) != bannedNames.end()) continue;
        // One entry for every whole unit below chance: 3 -> 3 entries, 2.5 -> 3 (0, 1, 2 are below it).
        for (int i = 0; static_cast<float>(i) < t->chance; ++i) pool.push_back(t);
    }
    // A chance of 0 or less adds no entry, so the pool can be empty even when nothing is banned.
    if (pool.empty()) return nullptr;
    Core::Extensions::Shuffle(pool, true);
    return pool.front();
}
