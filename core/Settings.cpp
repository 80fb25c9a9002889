/*
 * Turns preset keys into template references and finds the shared settings by trying its sources
 * in turn, stopping at the first that answers.
 */
#include "core/Settings.h"

#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

std::vector<eng::AssetRef<eng::Template>> Settings::LevelSettings::EnemyPrefabRefs() const {
    std::vector<eng::AssetRef<eng::Template>> refs;
    refs.reserve(enemyPrefabs.size());
    for (const std::string& key : enemyPrefabs) refs.emplace_back(key);
    return refs;
}

std::shared_ptr<const Settings> Settings::GetSettings() {
    // A hub without settings of its own is no error; the search just moves on to the asset
    // service.
    if (User::instance)
        if (auto own = User::instance->settings.shared()) return own;
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!assets) {
        eng::log::Error("Settings: no asset service is running; there are no settings to read (null)");
        return nullptr;
    }
    if (auto loaded = assets->FindLoaded<Settings>()) return loaded;
    // Callers must be ready for null here too.
    return assets->Load<Settings>(kDefaultKey);
}
