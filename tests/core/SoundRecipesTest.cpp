// The game's sounds: every key the game plays has a sound, the shipped scene wires each key to it, every
// sound is audible, unclipped and of a sensible length, and the engine names none of them.
#include "core/SoundRecipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

// Every effect key the game's code and data play by name, as their callers quote them.
const std::vector<std::string> kEffectKeys = {"body_fall",
                                              "body_hit",
                                              "enemy_shoot",
                                              "glass_break",
                                              "trap_activate",
                                              "activator_hit",
                                              "scaffold_break",
                                              "crane",
                                              "barrels_roll",
                                              "Tractor",
                                              "TNT",
                                              "electric_start",
                                              "pigeon_fly",
                                              "bullet_impact_2",
                                              "highlight",
                                              "key_pickUp",
                                              "key_UIReveal",
                                              "kiosk_open",
                                              "kiosk_close",
                                              "hero_fly_up",
                                              "hero_fly_land",
                                              "screen transition",
                                              "UI_count_money",
                                              "UI_shop_select_slot",
                                              "UI_shop_category",
                                              "UI_skin_progress",
                                              "UI_gameShop_open",
                                              "UI_GiveSkin_Open",
                                              "UI_GiveSkin_Get",
                                              "chest_open",
                                              "chestRoom_open",
                                              "chestRoom_showKeys",
                                              "moneyGet",
                                              "giftOpen",
                                              "giftJump",
                                              "draw",
                                              "electric_loop",
                                              "run",
                                              "hit_1",
                                              "hit_2",
                                              "shot",
                                              "throw"};
const std::vector<std::string> kMusicKeys = {"idle", "game"};
const std::vector<std::string> kLoopKeys = {"draw", "electric_loop", "run"};

std::filesystem::path SourceRoot() {
    return std::filesystem::path(SLOWSHOT_ASSETS_DIR).parent_path();
}

// The shipped sounds, registered as the sound service registers them.
std::vector<std::string> ShippedSounds() {
    eng::Assets assets;
    game_sounds::Register(&assets, game_sounds::kPatches);
    return eng::SoundBank::Names();
}

class GameSounds : public ::testing::Test {
protected:
    void SetUp() override { ShippedSounds(); }
};

TEST_F(GameSounds, TheShippedPatchesRegisterWithoutAWord) {
    eng::log::Capture capture;
    eng::Assets assets;
    const int registered = game_sounds::Register(&assets, game_sounds::kPatches);
    EXPECT_EQ(capture.lines().size(), 0u) << capture.lines().front().text;
    EXPECT_GE(registered, static_cast<int>(kEffectKeys.size() + kMusicKeys.size()));
}

TEST_F(GameSounds, EveryKeyTheGamePlaysHasASoundOfTheRightKind) {
    for (const std::string& key : kEffectKeys) EXPECT_TRUE(eng::SoundBank::Has(key)) << key;
    for (const std::string& key : kLoopKeys)
        EXPECT_EQ(eng::SoundBank::KindOf(key), eng::SoundKind::Loop) << key;
    for (const std::string& key : kMusicKeys)
        EXPECT_EQ(eng::SoundBank::KindOf(key), eng::SoundKind::Music) << key;
    EXPECT_EQ(eng::SoundBank::KindOf("shot"), eng::SoundKind::Effect);
}

// The sound service finds a clip only through its scene's dictionaries: the shipped game scene must list
// every key, each naming a sound the bank has.
TEST_F(GameSounds, TheShippedGameSceneWiresEveryKeyToASound) {
    eng::Assets assets;
    auto scene = assets.Load<eng::JsonAsset>("scenes/game");
    ASSERT_NE(scene, nullptr);
    const nlohmann::json* audio = nullptr;
    for (const auto& object : scene->value.at("children"))
        if (object.contains("components"))
            for (const auto& c : object.at("components"))
                if (c.value("type", "") == "AudioHandler") audio = &c;
    ASSERT_NE(audio, nullptr) << "the game scene has a sound service";
    EXPECT_EQ(audio->value("soundPatches", ""), game_sounds::kPatches);
    auto wired = [&](const char* dictionary, const std::string& key) -> std::string {
        if (!audio->contains(dictionary) || !audio->at(dictionary).contains(key)) return "";
        return audio->at(dictionary).at(key).get<std::string>();
    };
    for (const std::string& key : kEffectKeys) {
        const std::string sound = wired("clips", key);
        EXPECT_FALSE(sound.empty()) << "\"clips\" has no '" << key << "'";
        EXPECT_TRUE(sound.empty() || eng::SoundBank::Has(sound)) << key << " -> " << sound;
    }
    for (const std::string& key : kMusicKeys) {
        const std::string sound = wired("music", key);
        EXPECT_FALSE(sound.empty()) << "\"music\" has no '" << key << "'";
        EXPECT_EQ(eng::SoundBank::KindOf(sound), eng::SoundKind::Music) << key;
    }
}

// Recipes are game content: the engine may hold the synthesiser, the bank and the playback, never a sound
// of the game. (A few sound names are ordinary words the engine uses for its own things: "idle" and "run"
// are humanoid animation clips, "coin" an interface icon, "explosion" a particle preset, "game" a scene.)
TEST_F(GameSounds, NoFileOfTheEngineNamesAGameSound) {
    const std::set<std::string> kEngineWords = {"idle", "run", "coin", "explosion", "game"};
    std::vector<std::string> names = eng::SoundBank::Names();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() / "engine")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (const std::string& name : names) {
            if (kEngineWords.count(name)) continue;
            EXPECT_EQ(s.find('"' + name + '"'), std::string::npos)
                << entry.path().string() << " names the game sound \"" << name << '"';
        }
    }
}

class EverySound : public testing::TestWithParam<std::string> {};

TEST_P(EverySound, IsAudibleUnclippedAndOfSensibleLength) {
    const std::string& name = GetParam();
    const eng::AudioClipPtr c = eng::SoundBank::Get(name);
    ASSERT_NE(c, nullptr);
    const eng::SoundKind kind = eng::SoundBank::KindOf(name);
    EXPECT_EQ(c->channels(), kind == eng::SoundKind::Music ? 2 : 1);
    EXPECT_LE(c->Peak(), 1.0f);
    EXPECT_GT(c->Peak(), 0.5f) << "normalised near full scale";
    EXPECT_GT(c->Rms(), 0.01f) << "not near-silent";
    switch (kind) {
        case eng::SoundKind::Effect:
            EXPECT_GE(c->length(), 0.05f);
            EXPECT_LE(c->length(), 3.0f);
            break;
        case eng::SoundKind::Loop:
            EXPECT_GE(c->length(), 0.5f);
            EXPECT_LE(c->length(), 4.0f);
            break;
        case eng::SoundKind::Music:
            EXPECT_GE(c->length(), 15.0f) << "8 bars or more";
            EXPECT_LE(c->length(), 40.0f);
            break;
    }
    // No click at the very start: the first millisecond rises from silence.
    const size_t ch = static_cast<size_t>(c->channels());
    if (kind == eng::SoundKind::Effect) {
        EXPECT_LT(std::fabs(c->samples()[0]), 0.05f);
    }
    // Loops are seamless: the jump from the last frame back to the first is no bigger than the clip's own
    // largest step between neighbouring samples.
    if (kind != eng::SoundKind::Effect) {
        const auto& s = c->samples();
        float maxStep = 0.0f;
        for (size_t i = ch; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - ch]));
        for (size_t k = 0; k < ch; ++k)
            EXPECT_LE(std::fabs(s[k] - s[s.size() - ch + k]), maxStep) << "channel " << k;
    }
    // A steady test tone has a crest factor (peak / RMS) of 1.41 or less; a sound with envelopes and layers
    // more.
    EXPECT_GT(c->Peak() / c->Rms(), 1.8f) << "dynamics (crest factor) of a real sound, not a flat tone";
}

// Deterministic: made again from scratch, after the game's shared generator has moved on, a sound has the
// same samples.
TEST_P(EverySound, IsTheSameEachTimeItIsMade) {
    const eng::AudioClipPtr first = eng::SoundBank::Get(GetParam());
    ASSERT_NE(first, nullptr);
    eng::SoundBank::Clear();
    ShippedSounds();
    for (int i = 0; i < 10; ++i) eng::Random::Shared().Range(0, 100);
    const eng::AudioClipPtr again = eng::SoundBank::Get(GetParam());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first) << "made anew";
    EXPECT_EQ(again->samples(), first->samples());
}

INSTANTIATE_TEST_SUITE_P(Bank, EverySound, testing::ValuesIn(ShippedSounds()),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
