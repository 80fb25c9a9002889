#pragma once
// The game's particle effects as data: named ParticleSettings tuned for the stylised look (soft puffs, hot
// additive sparks, hard-edged confetti and shards), and a helper that spawns an effect — some effects are
// several systems (an explosion is a fireball, smoke and sparks).
//
// Names: "impact", "blood", "glass_shards", "explosion_fireball", "explosion_smoke", "explosion_sparks",
// "sparks", "electric", "landing_dust", "confetti", "feathers"; SpawnEffect also knows "explosion" (the three
// explosion parts together). An unknown name logs once and gives the neutral "impact" puff.
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"

namespace eng {

class World;
class GameObject;

class ParticlePresets {
  public:
    static const ParticleSettings& Get(const std::string& name);
    static bool Exists(const std::string& name);
    static std::vector<std::string> Names();

    // Creates an object at `position` with the effect's systems (children for multi-part effects), playing.
    // `looping` overrides the preset (the showcase loops its effects). The object destroys itself once every
    // system is dead unless looping.
    static GameObject* SpawnEffect(World& world, const std::string& name, const Vec3& position,
                                   bool looping = false);
};

}  // namespace eng
