// The sound bank as a registry: recipes registered by name, clips made once and shared, a recipe replaced
// only when it really changed, unknown names warned about once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"

namespace {

// A recipe that counts how often it runs and makes `frames` samples at `level`.
eng::SoundRecipe Counting(std::atomic<int>& runs, float level, size_t frames = 100) {
    // `runs` is captured by reference, so the counter must outlive the recipe held by the bank;
    // `level` and `frames` are copied and may go away.
    return [&runs, level, frames](const std::string& name) {
        ++runs;
        return eng::AudioClip::FromFloat(name, 1, 1000, std::vector<float>(frames, level));
    };
}

// The bank is reached through static calls and keeps its contents from one test to the next.
// Clearing before a test removes what others registered; clearing after it drops the recipes while
// the `runs` they refer to still exists.
class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override { eng::SoundBank::Clear(); }
    void TearDown() override { eng::SoundBank::Clear(); }
    // Atomic because Preload runs recipes on several threads, which may increment it at the same
    // time.
    std::atomic<int> runs{0};
};

TEST_F(SoundBankTest, ARegisteredRecipeIsMadeOnFirstRequestAndSharedAfter) {
    eng::SoundBank::Register("beep", eng::SoundKind::Effect, Counting(runs, 0.5f));
    EXPECT_TRUE(eng::SoundBank::Has("beep"));
    EXPECT_EQ(runs, 0) << "nothing is made before it is asked for";
    const eng::AudioClipPtr a = eng::SoundBank::Get("beep");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "beep") << "the recipe is given the sound's name";
    // Compares pointers: the second request must return the same clip object, not an equal copy.
    EXPECT_EQ(eng::SoundBank::Get("beep"), a);
    EXPECT_EQ(runs, 1);
}

TEST_F(SoundBankTest, NamesKeepTheOrderOfFirstRegistrationAndKindsAreKept) {
    eng::SoundBank::Register("b", eng::SoundKind::Loop, Counting(runs, 0.1f));
    eng::SoundBank::Register("a", eng::SoundKind::Music, Counting(runs, 0.1f));
    // Registering "b" a second time replaces its recipe but leaves it in its first place, ahead of
    // "a".
    eng::SoundBank::Register("b", eng::SoundKind::Loop, Counting(runs, 0.2f));
    EXPECT_EQ(eng::SoundBank::Names(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(eng::SoundBank::KindOf("b"), eng::SoundKind::Loop);
    EXPECT_EQ(eng::SoundBank::KindOf("a"), eng::SoundKind::Music);
    // An unregistered name reports Effect, so KindOf cannot tell whether a sound exists; Has does
    // that.
    EXPECT_EQ(eng::SoundBank::KindOf("nothing"), eng::SoundKind::Effect);
}

// The two signatures given in turn for one name, and whether the clip made under the first must
// survive the second registration.
struct Reregistration {
    const char* first;
    const char* second;
    bool keepsTheClip;
};

class SoundBankSignatures : public SoundBankTest, public ::testing::WithParamInterface<Reregistration> {};

// An application registers its sounds each time it starts an engine: the same recipe must not be made
// again, a changed one must.
TEST_P(SoundBankSignatures, RegisteringAgainReplacesTheClipUnlessTheSignatureIsTheSame) {
    const Reregistration& c = GetParam();
    eng::SoundBank::Register("s", eng::SoundKind::Effect, Counting(runs, 0.25f), c.first);
    const eng::AudioClipPtr before = eng::SoundBank::Get("s");
    // The new recipe makes a different level, yet with an equal signature the bank keeps the old
    // clip: it goes by the signature and does not look into the recipe. Whoever changes a recipe
    // must therefore change its signature too.
    eng::SoundBank::Register("s", eng::SoundKind::Effect, Counting(runs, 0.75f), c.second);
    const eng::AudioClipPtr after = eng::SoundBank::Get("s");
    if (c.keepsTheClip) {
        EXPECT_EQ(after, before);
        EXPECT_EQ(runs, 1);
    } else {
        EXPECT_NE(after, before);
        EXPECT_FLOAT_EQ(after->Peak(), 0.75f) << "the new recipe made it";
        EXPECT_EQ(runs, 2);
    }
}

// An empty signature counts as unknown and matches nothing, not even another empty one, so the
// third row makes the clip again.
INSTANTIATE_TEST_SUITE_P(Table, SoundBankSignatures,
                         ::testing::Values(Reregistration{"v1", "v1", true},
                                           Reregistration{"v1", "v2", false}, Reregistration{"", "", false},
                                           Reregistration{"v1", "", false}));

TEST_F(SoundBankTest, AnUnknownNameWarnsOnceAndGivesNothing) {
    eng::log::Capture capture;
    EXPECT_EQ(eng::SoundBank::Get("no_such_sound"), nullptr);
    EXPECT_EQ(eng::SoundBank::Get("no_such_sound"), nullptr);
    EXPECT_FALSE(eng::SoundBank::Has("no_such_sound"));
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no_such_sound"));
}

TEST_F(SoundBankTest, PreloadMakesEveryRegisteredClipOnceOnWorkerThreads) {
    // Nine sounds, one of them Music, so that Preload is seen to cover more than one kind.
    for (int i = 0; i < 9; ++i)
        eng::SoundBank::Register("s" + std::to_string(i),
                                 i == 4 ? eng::SoundKind::Music : eng::SoundKind::Effect,
                                 Counting(runs, 0.1f, 20000));
    // Makes one of the nine beforehand, which leaves eight for Preload to make and to report.
    eng::SoundBank::Get("s2");
    EXPECT_EQ(eng::SoundBank::Preload(), 8) << "the one already made is left alone";
    EXPECT_EQ(runs, 9);
    std::vector<eng::AudioClipPtr> first;
    for (const auto& n : eng::SoundBank::Names()) {
        first.push_back(eng::SoundBank::Get(n));
        ASSERT_NE(first.back(), nullptr) << n;
    }
    EXPECT_EQ(eng::SoundBank::Preload(), 0) << "nothing left to make";
    // Still nine after the loop of Get calls and the second Preload: both found the clips ready.
    EXPECT_EQ(runs, 9);
}

TEST_F(SoundBankTest, ClearForgetsRecipesAndClips) {
    eng::SoundBank::Register("s", eng::SoundKind::Effect, Counting(runs, 0.1f));
    // The clip is made first so that Clear has both a recipe and a finished clip to forget.
    ASSERT_NE(eng::SoundBank::Get("s"), nullptr);
    eng::SoundBank::Clear();
    EXPECT_FALSE(eng::SoundBank::Has("s"));
    EXPECT_TRUE(eng::SoundBank::Names().empty());
    eng::log::Capture quiet;
    EXPECT_EQ(eng::SoundBank::Get("s"), nullptr);
}

}  // namespace
