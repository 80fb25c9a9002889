#pragma once
// The shared tuning asset of the game: speeds, sensitivities, layer masks, flags and the enemy skin presets.
//
// One file, assets/settings/Settings.json, is loaded through the asset service and shared read-only by
// everyone. Settings::GetSettings() is the one way to reach it: the hub's reference when a hub exists and has
// one, else the first Settings asset already loaded, else the shipped file is loaded by its key. Main thread
// only; the returned pointer keeps the asset alive for as long as it is held.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace eng {
class Template;
}

class Settings : public eng::DataAsset {
public:
    // One enemy skin preset: the templates a stage may use for its enemies.
    struct LevelSettings {
        // Template keys ("characters/enemy_soldier"). Kept as keys, not loaded references, so that a preset
        // may name a template before it is authored without an error on every load of the settings.
        std::vector<std::string> enemyPrefabs;

        // The presets' templates as references that load on first use.
        std::vector<eng::AssetRef<eng::Template>> EnemyPrefabRefs() const;
    };

    bool isDebug = false;
    float playerSpeed = 6.0f;
    bool enableReplay = true;
    bool enableOutline = true;
    bool enableZoomWhilePlayerRunning = false;
    eng::Vec2 bulletSens{1.0f, 1.0f};
    eng::LayerMask hitLayer = eng::LayerMask::All();
    float bulletSpeed = 12.0f;
    float enemiesBulletSpeed = 25.0f;
    eng::LayerMask enemiesHitLayer = eng::LayerMask::All();
    eng::Vec2 deadForce{10.0f, 20.0f};
    std::vector<int> kioskLevelsNumbers;
    std::vector<LevelSettings> levelSettings;
    std::string gameURL;

    // The resource key of the shipped settings file.
    static constexpr const char* kDefaultKey = "settings/Settings";

    // The hub's settings, else the first loaded Settings asset, else the shipped file; null (after one error
    // line from the asset service) when none of them exists.
    static std::shared_ptr<const Settings> GetSettings();
};
