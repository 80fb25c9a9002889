/*
 * Turns the keys used by character code into shared materials and particle effects. Both lookups
 * ask the Database first, check that the engine knows the name found there, and otherwise fall
 * back to a choice built into this code. Materials are kept in a process-wide cache, while effect
 * presets are resolved anew on each call. Warnings go through one process-wide record of what was
 * already reported, which ClearCache leaves untouched.
 */
#include "characters/CharacterMaterials.h"

#include <map>
#include <set>

#include "core/Database.h"
#include "engine/core/Log.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

std::map<std::string, eng::MaterialPtr>& Cache() {
    static std::map<std::string, eng::MaterialPtr> cache;
    return cache;
}

// What a key means when the scene's Database does not say.
std::string BuiltInShader(const std::string& key) {
    if (key == "outline_fill") return "Slowshot/OutlineFill";
    if (key == "outline_mask") return "Slowshot/OutlineMask";
    if (key == "burned") return "Slowshot/Burned";
    if (key == "xray") return "Slowshot/XRay";
    return "Slowshot/Lit";
}

std::string BuiltInEffect(const std::string& key) {
    if (key == "blood" || key == "blood_2") return "blood";
    return "impact";
}

// insert reports whether the text was new, so the first call for a text returns true and later
// ones false. Callers prefix "material " or "effect " so that the same key in both dictionaries is
// reported separately.
bool FirstTime(const std::string& what) {
    static std::set<std::string> told;
    return told.insert(what).second;
}

// The member pointer selects which dictionary to search. A scene without a Database yields an
// empty string, which the callers treat like a missing entry.
std::string DatabaseValue(const std::map<std::string, std::string> Database::*dictionary,
                          const std::string& key) {
    Database* db = Database::instance ? Database::instance : Database::GetDatabase();
    if (!db) return {};
    return Database::Find(db->*dictionary, key);
}

}  // namespace

eng::MaterialPtr CharacterMaterials::Get(const std::string& key) {
    std::string shader = DatabaseValue(&Database::materials, key);
    if (shader.empty()) {
        shader = BuiltInShader(key);
        // The x-ray double is the characters' own look; a Database entry may only replace it.
        if (key != "xray" && FirstTime("material " + key))
            eng::log::Warning("Database has no material \"{}\"; using the built-in shader {} instead", key,
                              shader);
    } else if (!eng::Shader::Exists(shader)) {
        if (FirstTime("material " + key))
            eng::log::Warning("Database material \"{}\" names no shader (\"{}\"); using {} instead", key,
                              shader, BuiltInShader(key));
        shader = BuiltInShader(key);
    }
    auto& cache = Cache();
    // The shader is part of the cache key, for example "burned|Slowshot/Burned". If another
    // Database maps "burned" to a different shader, the lookup misses and a new material is made
    // instead of returning the old one.
    const std::string cacheKey = key + "|" + shader;
    if (auto it = cache.find(cacheKey); it != cache.end()) return it->second;
    auto material = std::make_shared<eng::Material>(shader);
    cache.emplace(cacheKey, material);
    return material;
}

std::string CharacterMaterials::EffectPreset(const std::string& key) {
    std::string preset = DatabaseValue(&Database::effects, key);
    if (!preset.empty() && eng::ParticlePresets::Exists(preset)) return preset;
    if (FirstTime("effect " + key)) {
        if (preset.empty())
            eng::log::Warning("Database has no effect \"{}\"; playing the preset \"{}\" instead", key,
                              BuiltInEffect(key));
        else
            eng::log::Warning(
                "Database effect \"{}\" names no particle preset (\"{}\"); playing \"{}\" instead", key,
                preset, BuiltInEffect(key));
    }
    return BuiltInEffect(key);
}

eng::GameObject* CharacterMaterials::SpawnEffect(eng::World& world, const std::string& key,
                                                 const eng::Vec3& position, const eng::Vec3& direction) {
    // The effect may come back null, and a direction of nearly zero length cannot be normalized,
    // so both are tested before the rotation is set.
    eng::GameObject* fx = eng::ParticlePresets::SpawnEffect(world, EffectPreset(key), position);
    // Particle systems emit along their +Y axis: turn that axis onto the direction.
    if (fx && glm::length(direction) > 1e-6f)
        fx->transform().SetRotation(eng::FromToRotation(eng::kUp, glm::normalize(direction)));
    return fx;
}

// Drops the cache's own references; a material that a caller still holds stays alive, but the next
// Get makes a new one.
void CharacterMaterials::ClearCache() {
    Cache().clear();
}
