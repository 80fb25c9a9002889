#pragma once
// An upgrade the player buys level by level with coins (or a level for a video): a data asset
// (assets/shop/upgrades/<name>.json, "type": "Upgrade"). Its asset name keys its saved level,
// "<name> grade" (with the space).
//
// Pricing and value come either from a formula (`autoPrice`: level n+1 costs gradePrice × (n + 1), the value
// at level n is baseValue × n, up to maxLevel) or from the `grades` table (one entry per level: the value
// reached and the price paid for it; the maximum is the table's length).
//
// The game reads the upgrades it uses in play through the three fixed keys below (kill reward, level bonus,
// offline earnings rate); SavedValue reads the level from the store, so play sees a purchase as soon as the
// upgrades screen has written it. Main thread only.
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"

class Upgrade : public eng::DataAsset {
public:
    struct Grade {
        float value = 0.0f;
        float price = 0.0f;
    };

    std::string description;
    int currentLevel = 0;  // run time, saved
    float baseValue = 0.0f;
    bool autoPrice = true;
    float gradePrice = 100.0f;
    int maxLevel = 5;
    std::vector<Grade> grades;

    // The three upgrades of the game, in the upgrades screen's order (the third is the offline rate).
    static constexpr const char* kKillRewardKey = "shop/upgrades/kill_reward";
    static constexpr const char* kLevelBonusKey = "shop/upgrades/level_bonus";
    static constexpr const char* kOfflineEarningsKey = "shop/upgrades/offline_earnings";

    // "<name> grade".
    static std::string GradeKey(const std::string& upgradeName) { return upgradeName + " grade"; }

    int MaxLevel() const;
    // Price of the next level (0 at the maximum).
    int NextPrice() const;
    // baseValue × currentLevel.
    float GetAutoUpgradeValue() const { return baseValue * static_cast<float>(currentLevel); }
    // What the current level gives: the formula's value, or the value of the last grade reached (0 at level
    // 0).
    float Value() const;
    bool AtMax() const { return currentLevel >= MaxLevel(); }

    // `level` kept inside 0 … MaxLevel(); `warn`: one warning naming the upgrade when it was outside.
    int ClampLevel(int level, bool warn) const;
    // Reads currentLevel from "<name> grade" (default 0), clamped with a warning.
    void LoadLevel();
    void SaveLevel() const;

    // The value of the upgrade at `key` at its saved level (0 when the asset cannot be loaded).
    static float SavedValue(const char* key);
};
