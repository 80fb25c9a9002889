/*
 * Turns an upgrade's level into a price and a value, by formula or from the grades table, and
 * moves that level to and from the preferences. LoadLevel and SavedValue both pass the stored
 * number through ClampLevel before using it.
 */
#include "core/Upgrade.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

// The floor of 0 matters to ClampLevel: std::clamp is undefined when its upper bound is below its
// lower one.
int Upgrade::MaxLevel() const {
    return std::max(0, autoPrice ? maxLevel : static_cast<int>(grades.size()));
}

int Upgrade::NextPrice() const {
    if (AtMax()) return 0;
    // AtMax has ruled out levels past the table's end, so the lookup below stays in range. At
    // level 2 with gradePrice 100, the formula gives 300.
    const int level = std::max(0, currentLevel);
    if (autoPrice) return static_cast<int>(std::lround(gradePrice * static_cast<float>(level + 1)));
    return static_cast<int>(std::lround(grades[static_cast<size_t>(level)].price));
}

float Upgrade::Value() const {
    if (autoPrice) return GetAutoUpgradeValue();
    const int level = std::clamp(currentLevel, 0, static_cast<int>(grades.size()));
    return level == 0 ? 0.0f : grades[static_cast<size_t>(level - 1)].value;
}

int Upgrade::ClampLevel(int level, bool warn) const {
    const int clamped = std::clamp(level, 0, MaxLevel());
    if (warn && clamped != level)
        eng::log::Warning("Upgrade '{}': saved level {} is outside 0..{}; level {} is used", name, level,
                          MaxLevel(), clamped);
    return clamped;
}

void Upgrade::LoadLevel() {
    currentLevel = ClampLevel(eng::Prefs::GetInt(GradeKey(name), 0), true);
}

void Upgrade::SaveLevel() const {
    eng::Prefs::SetInt(GradeKey(name), currentLevel);
}

float Upgrade::SavedValue(const char* key) {
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!assets) return 0.0f;
    std::shared_ptr<const Upgrade> asset = assets->Load<Upgrade>(key);
    if (!asset) return 0.0f;
    // The loaded asset is const and shared, so the saved level is set on a copy.
    Upgrade copy = *asset;
    copy.currentLevel = copy.ClampLevel(eng::Prefs::GetInt(GradeKey(copy.name), 0), false);
    return copy.Value();
}
