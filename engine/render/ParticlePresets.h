#pragma once
// The registry of named particle effects: ParticleSettings by name, effects made of several presets played
// together (a blast may be a flash, smoke and sparks at once), and a helper that spawns an effect. The engine
// brings no effects of its own: a game registers its presets at start, in code or from a data file, and names
// the fallback preset an unknown name gets (one log line per unknown name; without a fallback, the default
// settings).
//
// The data form (LoadFile / Load), every member optional:
//   {"fallback": "puff",
//    "presets": {"puff": {ParticleSettings members as in templates,
//                         "preset": "another preset to start from"}, ...},
//    "effects": {"big_bang": ["puff", "sparkle"], ...}}
// A preset starting from another takes that one's settings and changes the members it names; the base may be
// in the same file or registered before. A bad value is reported naming the file and the JSON path and keeps
// the default; a preset whose base is missing or circular starts from the default settings. Main thread only.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/ParticleSystem.h"

namespace eng {

class World;
class GameObject;
class ParseContext;
class TypeRegistry;

class ParticlePresets {
public:
    // ---- registering ----
    // Adds or replaces the preset named settings.name.
    static void Register(const ParticleSettings& settings);
    // Adds or replaces an effect that spawns the presets `parts` together, each on a child of its own.
    static void RegisterEffect(const std::string& name, std::vector<std::string> parts);
    static void SetFallback(const std::string& name);
    // Registers the presets and effects of a data file (the form above), read with the ParticleSettings
    // record of `types` (RegisterRenderTypes). Returns how many presets it registered; a missing or broken
    // file is one log line and registers nothing.
    static int LoadFile(const std::string& path, const TypeRegistry& types);
    static int Load(const nlohmann::json& data, ParseContext& ctx);
    // Forgets every preset, effect and the fallback (tests start from an empty registry).
    static void Clear();

    // ---- using ----
    // The preset of that name; an unknown name logs once and gets the fallback.
    static const ParticleSettings& Get(const std::string& name);
    // The fallback preset (the default settings when none is registered) and its name (empty without one).
    static const ParticleSettings& Fallback();
    static const std::string& FallbackName();
    // A registered preset or effect.
    static bool Exists(const std::string& name);
    // The presets, by name.
    static std::vector<std::string> Names();

    // Creates an object at `position` with the effect's systems (children for multi-part effects), playing.
    // `looping` overrides the preset (the showcase loops its effects). The object destroys itself once
    // every system is dead unless looping.
    static GameObject* SpawnEffect(World& world, const std::string& name, const Vec3& position,
                                   bool looping = false);
};

}  // namespace eng
