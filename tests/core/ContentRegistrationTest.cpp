// The game's content in the engine's registries once the game has registered it: the particle presets of
// assets/effects/particles.json and the icons of assets/ui/icons.json read clean, every preset emits and
// every icon is a picture of its own on the shared sheet, and every preset and icon the game's data and
// code name exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ContentRegistration.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/IconFactory.h"
#include "support/EngineTest.h"

namespace {

// The folder is a build definition, so the tests read the assets at that place rather than made-up
// data.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

// Warnings and errors count alike, so a clean registration is one where this is 0.
size_t Problems(const eng::log::Capture& capture) {
    return capture.Count(eng::log::Level::Warning) + capture.Count(eng::log::Level::Error);
}

// Registers the game's content afresh for each test and keeps the number of problems logged on the
// way. The registries are global, so they are cleared before and after; otherwise names from an
// earlier test could hide a missing one.
class GameContent : public testing_support::EngineTest {
protected:
    void SetUp() override {
        eng::ParticlePresets::Clear();
        eng::IconFactory::Clear();
        // Comes before both registrations, which are handed this type registry.
        eng::RegisterEngineTypes(types);
        {
            // The inner scope closes this capture before the icons are registered, so each count
            // belongs to one registration.
            eng::log::Capture capture;
            RegisterParticleEffects(kAssets, types);
            particleProblems = Problems(capture);
        }
        eng::log::Capture capture;
        RegisterIcons(kAssets, types);
        iconProblems = Problems(capture);
    }
    void TearDown() override {
        eng::ParticlePresets::Clear();
        eng::IconFactory::Clear();
    }

    eng::TypeRegistry types;
    size_t particleProblems = 0, iconProblems = 0;
};

// Every name a file gives under `key` (a ParticleSystem's "preset", an image's "icon"), and the values of its
// `dictionary` (the Database's "effects": game key -> preset name, "sprites": game key -> icon name).
void CollectNames(const nlohmann::json& j, const char* key, const char* dictionary,
                  std::set<std::string>& out) {
    // Walks the whole tree; strings, numbers and other plain values end the descent.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == key && it.value().is_string()) out.insert(it.value().get<std::string>());
            // Takes the values, not the keys: with the dictionary "effects", {"effects": {"hit":
            // "sparks"}} adds "sparks" and leaves "hit" out.
            if (it.key() == dictionary && it.value().is_object())
                for (const auto& name : *it)
                    if (name.is_string()) out.insert(name.get<std::string>());
            // Goes down into values that matched above too, so names nested deeper inside them are
            // still found.
            CollectNames(it.value(), key, dictionary, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectNames(e, key, dictionary, out);
    }
}

// ---- particle presets ----

TEST_F(GameContent, TheShippedFileRegistersEveryPresetWithoutAProblem) {
    EXPECT_EQ(particleProblems, 0u);
    // Compares the complete list including its order, which is alphabetical here, so a new preset
    // has to be entered at its sorted place.
    EXPECT_EQ(eng::ParticlePresets::Names(),
              (std::vector<std::string>{"blood", "confetti", "electric", "explosion_fireball",
                                        "explosion_smoke", "explosion_sparks", "feathers", "glass_shards",
                                        "impact", "landing_dust", "sparks"}));
    // A composed effect: it can be looked up by name but is not in the list of single presets
    // above.
    EXPECT_TRUE(eng::ParticlePresets::Exists("explosion"));
    EXPECT_EQ(eng::ParticlePresets::FallbackName(), "impact");
}

TEST_F(GameContent, EveryPresetEmitsAndUnknownNamesGetTheNeutralPuff) {
    for (const std::string& name : eng::ParticlePresets::Names()) {
        auto* ps = world().CreateGameObject("FX")->AddComponent<eng::ParticleSystem>();
        ps->Configure(eng::ParticlePresets::Get(name));
        // Advances the system directly, so a preset must give its first particle within 0.1 s to
        // pass.
        ps->Simulate(0.1f);
        EXPECT_GT(ps->particleCount(), 0) << name;
    }
    eng::log::Capture capture;
    // An unknown name yields a usable preset rather than a failure. The warning is the only sign
    // of it, so the capture has to be open before this call.
    EXPECT_EQ(eng::ParticlePresets::Get("no such effect").name, "impact");
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no such effect"));
}

// Both presets derive from "explosion_sparks" and change part of it. Checking the cone angle
// against the base catches a preset that starts from the wrong parent.
TEST_F(GameContent, SparksAndElectricStartFromTheExplosionsSparks) {
    const auto& base = eng::ParticlePresets::Get("explosion_sparks");
    const auto& sparks = eng::ParticlePresets::Get("sparks");
    const auto& electric = eng::ParticlePresets::Get("electric");
    EXPECT_EQ(sparks.look, eng::ParticleLook::Streak);
    EXPECT_TRUE(sparks.additive);
    // at() throws on an empty list, so a lost burst fails the test instead of reading past the
    // end.
    EXPECT_EQ(sparks.bursts.at(0).count, 18);
    EXPECT_EQ(sparks.shape, eng::ParticleShape::Cone);
    EXPECT_FLOAT_EQ(electric.coneAngle, base.coneAngle) << "from the explosion's sparks, not the hit sparks";
    EXPECT_TRUE(electric.looping);
    // With no bursts, its particles have to come from steady emission; the test of every preset
    // expects at least one after 0.1 s.
    EXPECT_TRUE(electric.bursts.empty());
}

TEST_F(GameContent, TheExplosionIsSmokeFireballAndSparksTogether) {
    eng::GameObject* fx = eng::ParticlePresets::SpawnEffect(world(), "explosion", {0, 1, 0});
    std::vector<std::string> parts;
    for (auto* ps : fx->GetComponentsInChildren<eng::ParticleSystem>()) parts.push_back(ps->settings().name);
    // The order of the parts is checked as well, not just their presence.
    EXPECT_EQ(parts, (std::vector<std::string>{"explosion_smoke", "explosion_fireball", "explosion_sparks"}));
    // The effect removes itself when it has played out, so from here on it is watched through a
    // weak reference, which turns false then; the raw pointer must not be used after that.
    eng::WeakRef<eng::GameObject> ref(fx);
    Frames(30);
    EXPECT_TRUE(ref);
    RealSeconds(4.0);
    EXPECT_FALSE(ref);
}

TEST_F(GameContent, EveryPresetTheGameNamesExists) {
    std::set<std::string> named = {"blood", "impact"};  // the characters' built-in effects
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        // The effects folder defines the presets; reading it here would let the definitions count
        // as uses.
        if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "effects")
            continue;
        std::ifstream in(entry.path());
        // The arguments turn exceptions off and allow comments. A file that cannot be parsed gives
        // a discarded value, which is neither object nor array and so adds no names.
        const auto j = nlohmann::json::parse(in, nullptr, false, true);
        CollectNames(j, "preset", "effects", named);
    }
    // Two names are there from the start, so at least three more must have come from the files.
    // This keeps the loop below from passing on an empty search.
    EXPECT_GT(named.size(), 4u) << "the guns' sparks, the levels' confetti and the Database's effects";
    for (const std::string& name : named) EXPECT_TRUE(eng::ParticlePresets::Exists(name)) << name;
}

// ---- icons ----

TEST_F(GameContent, TheShippedFileRegistersEveryIconInSheetOrderWithoutAProblem) {
    EXPECT_EQ(iconProblems, 0u);
    // Unlike the presets, the icons are listed in their order on the sheet, so moving one in the
    // file changes this list.
    EXPECT_EQ(eng::IconFactory::Names(),
              (std::vector<std::string>{
                  "coin",         "gem",          "key",      "gear",       "lock",          "video",
                  "play",         "pause",        "home",     "arrow_left", "arrow_right",   "arrow_up",
                  "star",         "check",        "cross",    "chest",      "hand",          "heart",
                  "sound_on",     "sound_off",    "music",    "vibration",  "crown",         "surprise",
                  "help",         "anger",        "bag",      "restart",    "fortune_wheel", "wheel_pointer",
                  "lottery_ball", "lottery_drum", "lucky_box"}));
}

// Judges each icon by its pixels: enough of the cell is filled but not all of it, edges are soft,
// there are several colours, and no two icons match.
TEST_F(GameContent, EveryIconIsAPaintedColourfulPicture) {
    std::set<std::vector<uint8_t>> distinct;
    eng::ImagePtr sheet;
    for (const std::string& name : eng::IconFactory::Names()) {
        eng::SpritePtr s = eng::IconFactory::Get(name);
        ASSERT_TRUE(s && s->image) << name;
        if (!sheet) sheet = s->image;
        EXPECT_EQ(s->image, sheet) << "all icons share one sheet";
        EXPECT_EQ(s->width, eng::IconFactory::kSize);
        const eng::Image& img = *s->image;
        int opaque = 0, edge = 0;
        std::set<uint32_t> colours;
        std::vector<uint8_t> pixels;
        for (int y = s->y; y < s->y + s->height; ++y)
            for (int x = s->x; x < s->x + s->width; ++x) {
                const eng::Color c = img.GetPixel(x, y);
                // The comparison adds 1 or 0. Alpha above 0.9 counts as solid, between 0.05 and
                // 0.9 as a soft edge, and anything fainter as background.
                opaque += c.a > 0.9f;
                edge += c.a > 0.05f && c.a < 0.9f;
                // Reduces each channel to 16 steps and packs them into one number, so tiny shade
                // differences do not count as new colours. Red 1, green 0.5, blue 0 gives 15, 7,
                // 0, packed as 3952. Transparent pixels are included.
                colours.insert((static_cast<uint32_t>(c.r * 15) << 8) |
                               (static_cast<uint32_t>(c.g * 15) << 4) | static_cast<uint32_t>(c.b * 15));
                // Only red and alpha enter the comparison, so two icons that differ in green or
                // blue alone would count as the same.
                pixels.push_back(static_cast<uint8_t>(c.r * 255));
                pixels.push_back(static_cast<uint8_t>(c.a * 255));
            }
        const float fill = static_cast<float>(opaque) / static_cast<float>(s->width * s->height);
        EXPECT_GT(fill, 0.08f) << name;
        EXPECT_LT(fill, 0.85f) << name;
        EXPECT_GT(edge, 100) << name << ": edges must be anti-aliased";
        EXPECT_GE(colours.size(), 4u) << name << ": outline, body and sheen at least";
        // The insert reports false when an equal pixel list is already in the set.
        EXPECT_TRUE(distinct.insert(pixels).second) << name << " looks like another icon";
        // The gutter around the cell stays clear, so filtering never picks up a neighbour.
        EXPECT_EQ(img.GetPixel(s->x - 1, s->y + s->height / 2).a, 0.0f) << name;
        // x + width is the first column to the right of the cell, just as x - 1 is the last one to
        // its left.
        EXPECT_EQ(img.GetPixel(s->x + s->width, s->y + s->height / 2).a, 0.0f) << name;
    }
    // Compares the pointers, so equality means the very same sprite and not a second one with the
    // same look.
    EXPECT_EQ(eng::IconFactory::Get("coin"), eng::IconFactory::Get("coin")) << "made once and shared";
    EXPECT_EQ(eng::IconFactory::RoundedPanel()->image, sheet);
}

TEST_F(GameContent, EveryIconTheGameNamesExists) {
    // The icons the screens' code asks for by name.
    std::set<std::string> named = {"lock", "video", "star", "chest", "coin", "cross"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        // The icon definitions themselves are left out, so that an icon is not counted as used
        // merely because it is defined.
        if (entry.path().extension() != ".json" || entry.path() == kAssets / "ui" / "icons.json") continue;
        std::ifstream in(entry.path());
        CollectNames(nlohmann::json::parse(in, nullptr, false, true), "icon", "sprites", named);
    }
    // Six names are given above, so at least fifteen more must have been found in the files.
    EXPECT_GT(named.size(), 20u) << "the screens' icons and the characters' signs";
    for (const std::string& name : named) {
        if (name == "panel" || name.find('/') != std::string::npos) continue;  // the panel, picture files
        // Looks in the list of names instead of fetching the icon, so a substitute for an unknown
        // name could not hide a gap.
        EXPECT_NE(std::find(eng::IconFactory::Names().begin(), eng::IconFactory::Names().end(), name),
                  eng::IconFactory::Names().end())
            << name;
    }
}

}  // namespace
