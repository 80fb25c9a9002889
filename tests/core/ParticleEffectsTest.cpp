// The game's particle presets (assets/effects/particles.json) once the game has registered them: the file
// reads clean, every preset emits, and every preset the game's data and code name exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ContentRegistration.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

// Registers the shipped particle presets and checks them as data, as running systems and as names
// used elsewhere. The fixture empties the class-wide preset table, registers the engine's types,
// then loads the effects while counting logged problems. The tests compare the list of names,
// simulate each preset, follow values passed from one preset to another, let a composite effect
// run out, and look up every preset named in the game's JSON files.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

class GameParticles : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // Presets left by an earlier test in the process would otherwise show up in Names().
        eng::ParticlePresets::Clear();
        eng::RegisterEngineTypes(types);
        eng::log::Capture capture;
        RegisterParticleEffects(kAssets, types);
        // Saved in a member because the capture ends with SetUp; the first test expects it to be
        // zero.
        problems = capture.Count(eng::log::Level::Warning) + capture.Count(eng::log::Level::Error);
    }
    void TearDown() override { eng::ParticlePresets::Clear(); }

    eng::TypeRegistry types;
    size_t problems = 0;
};

// Every preset name a file names: a ParticleSystem's "preset" and the values of the Database's "effects" (game
// key -> preset name).
void CollectPresetNames(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "preset" && it.value().is_string()) out.insert(it.value().get<std::string>());
            // The keys under "effects" belong to the game, and only the values are preset names,
            // so the loop takes the values.
            if (it.key() == "effects" && it.value().is_object())
                for (const auto& preset : *it)
                    if (preset.is_string()) out.insert(preset.get<std::string>());
            // Also descends into values that already matched, so nested objects and arrays are
            // covered. Any other kind of value ends the recursion.
            CollectPresetNames(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectPresetNames(e, out);
    }
}

TEST_F(GameParticles, TheShippedFileRegistersEveryPresetWithoutAProblem) {
    EXPECT_EQ(problems, 0u);
    EXPECT_EQ(eng::ParticlePresets::Names(),
              (std::vector<std::string>{"blood", "confetti", "electric", "explosion_fireball", "explosion_smoke",
                                        "explosion_sparks", "feathers", "glass_shards", "impact", "landing_dust",
                                        "sparks"}));
    // "explosion" exists although Names() does not list it: it is a composite whose three parts
    // are listed instead.
    EXPECT_TRUE(eng::ParticlePresets::Exists("explosion"));
    EXPECT_EQ(eng::ParticlePresets::FallbackName(), "impact");
}

TEST_F(GameParticles, EveryPresetEmitsAndUnknownNamesGetTheNeutralPuff) {
    for (const std::string& name : eng::ParticlePresets::Names()) {
        auto* ps = world().CreateGameObject("FX")->AddComponent<eng::ParticleSystem>();
        ps->Configure(eng::ParticlePresets::Get(name));
        // Advances the system by hand for 0.1 seconds, so no engine frames are needed. A preset
        // whose first particle appeared later than that would fail here.
        ps->Simulate(0.1f);
        EXPECT_GT(ps->particleCount(), 0) << name;
    }
    eng::log::Capture capture;
    // An unknown name still yields a preset, the fallback, and leaves a warning with the name that
    // was asked for.
    EXPECT_EQ(eng::ParticlePresets::Get("no such effect").name, "impact");
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no such effect"));
}

TEST_F(GameParticles, SparksAndElectricStartFromTheExplosionsSparks) {
    const auto& base = eng::ParticlePresets::Get("explosion_sparks");
    const auto& sparks = eng::ParticlePresets::Get("sparks");
    const auto& electric = eng::ParticlePresets::Get("electric");
    EXPECT_EQ(sparks.look, eng::ParticleLook::Streak);
    EXPECT_TRUE(sparks.additive);
    // With at(), an empty burst list throws and fails the test instead of reading out of bounds.
    EXPECT_EQ(sparks.bursts.at(0).count, 18);
    EXPECT_EQ(sparks.shape, eng::ParticleShape::Cone);
    EXPECT_FLOAT_EQ(electric.coneAngle, base.coneAngle) << "from the explosion's sparks, not the hit sparks";
    EXPECT_TRUE(electric.looping);
    // Electric has no bursts yet must pass the emission test above, so its particles have to come
    // from continuous emission.
    EXPECT_TRUE(electric.bursts.empty());
}

TEST_F(GameParticles, TheExplosionIsSmokeFireballAndSparksTogether) {
    eng::GameObject* fx = eng::ParticlePresets::SpawnEffect(world(), "explosion", {0, 1, 0});
    std::vector<std::string> parts;
    for (auto* ps : fx->GetComponentsInChildren<eng::ParticleSystem>()) parts.push_back(ps->settings().name);
    // The order counts as well: smoke comes first, then the fireball, then the sparks.
    EXPECT_EQ(parts, (std::vector<std::string>{"explosion_smoke", "explosion_fireball", "explosion_sparks"}));
    // The effect is expected to destroy itself, after which fx would dangle. The weak reference
    // can still be tested then.
    eng::WeakRef<eng::GameObject> ref(fx);
    Frames(30);
    EXPECT_TRUE(ref);
    // Nothing in the test destroys the effect, so it has to be gone by itself after these 4
    // seconds, though it was still there after 30 frames.
    RealSeconds(4.0);
    EXPECT_FALSE(ref);
}

TEST_F(GameParticles, EveryPresetTheGameNamesExists) {
    std::set<std::string> named = {"blood", "impact"};  // the characters' built-in effects
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        // Skips files lying directly in a folder named "effects", where the presets are defined,
        // since only their uses matter here.
        if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "effects") continue;
        std::ifstream in(entry.path());
        // Comments are allowed and exceptions are off, so a file that fails to parse contributes
        // no names.
        const auto j = nlohmann::json::parse(in, nullptr, false, true);
        CollectPresetNames(j, named);
    }
    // Two names are there from the start, so at least three more must come from the files. This
    // keeps an empty walk from passing.
    EXPECT_GT(named.size(), 4u) << "the guns' sparks, the levels' confetti and the Database's effects";
    // Asks Exists() instead of searching Names(), because data may name a composite such as
    // "explosion", which that list leaves out.
    for (const std::string& name : named) EXPECT_TRUE(eng::ParticlePresets::Exists(name)) << name;
}

}  // namespace
