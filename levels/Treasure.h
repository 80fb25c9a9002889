#pragma once
// Treasure: a reward record of the roulette (a data asset). The roulette adds each treasure to its draw list
// `chance` times (once per whole unit below chance) unless its asset name (DataAsset::name) is banned,
// shuffles the list with the shared generator and takes the first; the amount is a whole number drawn
// uniformly from [count.x, count.y). The other fields dress the reward screen. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"

class Treasure : public eng::DataAsset {
public:
    std::string description;
    std::string icon;             // sprite key
    std::string backgroundImage;  // sprite key
    eng::Color raysColor = eng::Color::White();
    float chance = 1.0f;
    eng::Vec2 count{1.0f, 2.0f};

    // The amount won: uniform in [count.x, count.y); count.x when the range is empty.
    int RollCount() const;

    // The draw described above; none when nothing is left to draw.
    static std::shared_ptr<const Treasure> Draw(const std::vector<std::shared_ptr<const Treasure>>& treasures,
                                                const std::vector<std::string>& bannedNames);
};
