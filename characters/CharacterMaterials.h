#pragma once
// The materials the character code names ("outline_fill", "outline_mask", "burned", "xray") and the particle
// effects it spawns ("blood", "blood_2", "bullet_impact_2"), looked up in the scene's Database.
//
// A Database material value names a built-in shader ("Slowshot/OutlineFill"); the material made from it is
// shared by every caller of Get (callers that change it clone it first). A key the Database lacks, or a
// scene without a Database, gets the built-in choice for that key with one log line per key and process.
// Effects: the Database's value names an engine particle preset (engine/render/ParticlePresets.h). Main
// thread only.
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

class CharacterMaterials {
public:
    static eng::MaterialPtr Get(const std::string& key);
    // The particle preset the Database gives `key`, or the built-in choice (see above).
    static std::string EffectPreset(const std::string& key);
    // Spawns and plays the effect `key` at `position`, its emission axis along `direction` (any length; none
    // keeps the preset's axis). Null when there is no world to spawn into.
    static eng::GameObject* SpawnEffect(eng::World& world, const std::string& key, const eng::Vec3& position,
                                        const eng::Vec3& direction);
    // Forgets the cached materials (tests that swap Databases).
    static void ClearCache();
};
