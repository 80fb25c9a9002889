// The procedural sound bank: every name the game plays exists, sounds like something, and never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"

namespace {

// Every key the game's code plays by name, as its callers quote them, plus the gun's and bullet's own.
const char* const kGameKeys[] = {"idle",
                                 "game",
                                 "body_fall",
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
                                 "draw",
                                 "electric_loop",
                                 "run",
                                 "giftJump",
                                 "hit_1",
                                 "hit_2",
                                 "shot",
                                 "throw"};

// Has() is asked about the hand-written list above rather than about Names(), so a sound that
// drops out of the bank while the game still asks for it fails here by name.
TEST(SoundBank, EveryKeyTheGamePlaysExists) {
    for (const char* key : kGameKeys) EXPECT_TRUE(eng::SoundBank::Has(key)) << key;
    const auto& names = eng::SoundBank::Names();
    // A set drops repeats, so equal sizes mean no name is listed twice. A repeat would also give
    // two EverySound cases the same test name, which GoogleTest rejects.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names are unique";
}

// The kind picks which limits EverySound applies further down: channel count, length range, and
// either the quiet-start check or the seam check. A loop marked as an Effect would skip the seam
// check.
TEST(SoundBank, LoopsAndMusicAreMarkedAsSuch) {
    for (const char* key : {"draw", "run", "electric_loop"})
        EXPECT_EQ(eng::SoundBank::KindOf(key), eng::SoundKind::Loop) << key;
    for (const char* key : {"idle", "game"})
        EXPECT_EQ(eng::SoundBank::KindOf(key), eng::SoundKind::Music) << key;
    EXPECT_EQ(eng::SoundBank::KindOf("shot"), eng::SoundKind::Effect);
}

TEST(SoundBank, UnknownNameWarnsOnceAndGivesNothing) {
    // The capture has to exist before the first lookup, since that is the call that warns. Two
    // failed lookups of one name must then leave a count of exactly one.
    eng::log::Capture capture;
    EXPECT_EQ(eng::SoundBank::Get("no_such_sound"), nullptr);
    EXPECT_EQ(eng::SoundBank::Get("no_such_sound"), nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

TEST(SoundBank, ClipsAreCachedAndDeterministic) {
    auto a = eng::SoundBank::Get("glass_break");
    // This compares the two returned pointers, not their samples, so a second, identical clip
    // would fail.
    EXPECT_EQ(a, eng::SoundBank::Get("glass_break")) << "one clip per name";
    // Making it again from its recipe gives the same samples (noise is seeded by name, not by the game).
    int remade = 0;
    // The recipe is run directly because another Get() would hand back the cached clip and prove
    // nothing about determinism.
    for (const auto& r : eng::detail::EffectRecipes()) {
        if (std::string(r.name) != "glass_break") continue;
        EXPECT_EQ(r.make(r.name)->samples(), a->samples());
        ++remade;
    }
    // Guards the loop above: if no recipe had this name, the loop would compare nothing and still
    // pass. It also fails if two recipes share the name.
    EXPECT_EQ(remade, 1);
}

TEST(SoundBank, PreloadMakesEverythingOnceOnWorkerThreads) {
    // The result of this first call is ignored, because tests that ran earlier in the same process
    // may already have made some of the clips.
    eng::SoundBank::Preload();
    std::vector<eng::AudioClipPtr> first;
    for (const auto& n : eng::SoundBank::Names()) {
        first.push_back(eng::SoundBank::Get(n));
        ASSERT_NE(first.back(), nullptr) << n;
    }
    EXPECT_EQ(eng::SoundBank::Preload(), 0) << "nothing left to make";
    // Comparing with the pointers kept from before the second Preload() shows that it left the
    // existing clips in place instead of replacing them.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(eng::SoundBank::Get(eng::SoundBank::Names()[i]), first[i]);
}

// The parameter is a sound's name, so each sound is a test of its own and one bad clip doesn't
// hide the results of the others.
class EverySound : public testing::TestWithParam<std::string> {};

TEST_P(EverySound, IsAudibleUnclippedAndOfSensibleLength) {
    const std::string& name = GetParam();
    const eng::AudioClipPtr c = eng::SoundBank::Get(name);
    // An ASSERT, because everything below dereferences the clip.
    ASSERT_NE(c, nullptr);
    const eng::SoundKind kind = eng::SoundBank::KindOf(name);
    // Music is stereo; effects and loops are mono. The seam check below uses the clip's own
    // channel count to step through frames.
    EXPECT_EQ(c->channels(), kind == eng::SoundKind::Music ? 2 : 1);
    EXPECT_LE(c->Peak(), 1.0f);
    EXPECT_GT(c->Peak(), 0.5f) << "normalised near full scale";
    EXPECT_GT(c->Rms(), 0.01f) << "not near-silent";
    // Lengths are in seconds, with both bounds inclusive. The lower bound catches a clip that came
    // out nearly empty, the upper one a clip that runs on too long for its kind.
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
    // Loops and music are left out because they may begin partway through a wave; the seam check
    // covers them instead. The value read is the very first sample, which must lie within 0.05 of
    // zero.
    if (kind == eng::SoundKind::Effect) {
        EXPECT_LT(std::fabs(c->samples()[0]), 0.05f);
    }
    // Loops are seamless: the jump from the last frame back to the first is no bigger than the clip's own
    // largest step between neighbouring samples.
    if (kind != eng::SoundKind::Effect) {
        const auto& s = c->samples();
        float maxStep = 0.0f;
        // Samples are interleaved by channel, so the previous sample of the same channel is ch
        // places back. In stereo, index 2 is compared with 0 and index 3 with 1. Starting at ch
        // keeps the index from going below zero.
        for (size_t i = ch; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - ch]));
        // The last frame starts at size - ch. For a stereo clip of 1000 samples, s[0] is compared
        // with s[998] and s[1] with s[999]. Both channels are held to the one maxStep found above.
        for (size_t k = 0; k < ch; ++k)
            EXPECT_LE(std::fabs(s[k] - s[s.size() - ch + k]), maxStep) << "channel " << k;
    }
    // A steady test tone has a crest factor (peak / RMS) of 1.41 or less; a sound with envelopes and layers
    // more.
    EXPECT_GT(c->Peak() / c->Rms(), 1.8f) << "dynamics (crest factor) of a real sound, not a flat tone";
}

// The cases come from Names() itself, so a sound added to the bank is tested without any change
// here.
INSTANTIATE_TEST_SUITE_P(Bank, EverySound, testing::ValuesIn(eng::SoundBank::Names()),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "screen transition" becomes "screen_transition". Two
                             // sounds that differ only in punctuation would end up with the same
                             // test name.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
