#pragma once
// Named pools of ready-made, inactive copies of scene templates, taken and returned instead of created and
// destroyed.
//
// Pools come from the scene data (a dictionary from pool key to settings). When the manager is created it
// fills every pool: `instantlyFilledCount` copies at once and the rest by the fill routine, which creates
// `fillCountToDelay` copies, waits `fillDelay` seconds of game time, and so on (the first batch is made at
// once, before the first wait). Idle copies are inactive children of the manager, oldest first; a taken copy
// is moved to the scene root, placed and activated. An empty pool with auto resize starts an on-demand
// refill (its first batch is made at once) and still hands out a copy; without it the take fails with a
// warning. Copies are never destroyed by the pool; a copy destroyed by someone else is skipped when its turn
// comes. The manager and its copies belong to the scene. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace eng {
class Template;
class GameObject;
}  // namespace eng

class PoolManager : public Core::Singleton<PoolManager> {
public:
    struct PoolableInstance {
        eng::WeakRef<eng::GameObject> instance;
    };

    struct PoolsSettings {
        eng::AssetRef<eng::Template> PoolPrefab;
        int poolSize = 0;
        int instantlyFilledCount = 0;
        float fillDelay = 0.0f;
        int fillCountToDelay = 1;
        bool autoResize = false;
        int autoResizeCount = 1;
        // The idle copies, oldest first (runtime).
        std::vector<PoolableInstance> poolInstances;
    };

    std::map<std::string, PoolsSettings> pools;

    // Takes the oldest idle copy of the pool, places it and activates it unless `disabled`. Null when the key
    // names no pool (silently) or the pool is empty and cannot grow (one warning).
    eng::GameObject* CreateFast(const std::string& poolKey, const eng::Vec3& position,
                                const eng::Quat& rotation, bool disabled = false);
    // Deactivates the object, attaches it under the manager and, when the key names a pool, appends it to the
    // pool's idle copies.
    void DisableFast(const std::string& poolKey, eng::GameObject* object);
    // Starts the fill routine for `count` copies of the pool (nothing when the key names no pool).
    void AddToPool(const std::string& poolKey, int count, bool useDelay);

    // Idle copies of a pool that are still alive (0 for a key that names no pool).
    int IdleCount(const std::string& poolKey) const;

    void Awake() override;

private:
    eng::Routine Fill(std::string poolKey, int count, bool useDelay);
    bool CreateCopy(PoolsSettings& pool, const std::string& poolKey);
};
