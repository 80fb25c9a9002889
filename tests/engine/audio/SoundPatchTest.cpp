// Sounds described as data: what a patch renders, in which order it draws its noise, the bounds it keeps,
// and the errors a broken patch gives (each naming where in the patch it is wrong).
#include "engine/audio/SoundPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"

namespace {

using Json = nlohmann::json;

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
// refused patch therefore comes back null with its error reported, and callers assert on the
// pointer before rendering. Text that is not valid JSON throws in parse, before Compile is
// reached.
std::shared_ptr<const eng::SoundPatch> Compiled(const std::string& text) {
    std::string error;
    auto patch = eng::SoundPatch::Compile(Json::parse(text), error);
    EXPECT_NE(patch, nullptr) << error;
    return patch;
}

// Counts sign changes between neighbouring samples from `from` up to but not including `to`,
// stopping at the clip's end. A sample of exactly zero counts as positive. Indices equal frames
// only for mono clips. A sine crosses twice a period, so the expected count is 2 * hz * seconds.
int ZeroCrossings(const eng::AudioClip& c, size_t from, size_t to) {
    int n = 0;
    const auto& s = c.samples();
    for (size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return n;
}

TEST(SoundPatch, AToneRendersAtItsPitchAndTheEffectIsNormalisedAndFadedIn) {
    auto patch = Compiled(R"({"length": 0.5, "steps": [
        {"op": "tone", "at": 0, "length": 0.5, "wave": "sine", "from": {"hz": 69}, "gain": 0.3, "env": 1}],
        "peak": 0.6})");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->kind(), eng::SoundKind::Effect);
    const eng::AudioClipPtr c = patch->Render("tone");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->channels(), 1);
    EXPECT_NEAR(c->length(), 0.5f, 0.001f);
    // The step's gain is 0.3, so a peak of 0.6 can only come from scaling the finished sound to
    // the patch's "peak".
    EXPECT_NEAR(c->Peak(), 0.6f, 1e-4f);
    EXPECT_LT(std::fabs(c->samples()[0]), 0.01f) << "faded in";
    // 440 Hz ("hz" of MIDI 69) crosses zero 880 times a second: 88 in the middle 0.1 s.
    EXPECT_NEAR(ZeroCrossings(*c, 11025, 11025 + 4410), 88, 2);
}

TEST(SoundPatch, NoiseIsSeededByTheSoundsNameSoEachNameIsRepeatableAndDifferent) {
    auto patch = Compiled(R"({"length": 0.2, "steps": [
        {"op": "noise", "at": 0, "length": 0.2, "q": 1, "gain": 1, "centre": 2000, "env": {"perc": [0.001, 0.05]}}]})");
    ASSERT_NE(patch, nullptr);
    // The sample vectors are compared exactly: one patch rendered twice under one name must agree
    // in each bit of noise, while another name gives another sequence.
    EXPECT_EQ(patch->Render("a")->samples(), patch->Render("a")->samples());
    EXPECT_NE(patch->Render("a")->samples(), patch->Render("b")->samples());
}

// The values of one step are worked out in the order the format lists them (a knock's time, then its
// pitch), so a patch means the same sound wherever it is compiled.
TEST(SoundPatch, RandomValuesOfAStepAreDrawnInTheListedOrder) {
    // Leaves both draws inside the knock itself, so the step's own evaluation order decides which
    // random number becomes the time and which the pitch.
    auto inline_ = Compiled(R"({"length": 1, "steps": [{"op": "repeat", "count": 3, "steps": [
        {"op": "knock", "at": {"random": [0, 0.5]}, "base": {"random": [100, 300]}, "gain": 1}]}]})");
    // Spells the expected order out with "set" steps: time first, then pitch, in each of the three
    // rounds.
    auto ordered = Compiled(R"({"length": 1, "steps": [{"op": "repeat", "count": 3, "steps": [
        {"op": "set", "var": "at", "value": {"random": [0, 0.5]}},
        {"op": "set", "var": "base", "value": {"random": [100, 300]}},
        {"op": "knock", "at": "at", "base": "base", "gain": 1}]}]})");
    // Draws the same two ranges the other way round, so the same random sequence lands on
    // different values.
    auto swapped = Compiled(R"({"length": 1, "steps": [{"op": "repeat", "count": 3, "steps": [
        {"op": "set", "var": "base", "value": {"random": [100, 300]}},
        {"op": "set", "var": "at", "value": {"random": [0, 0.5]}},
        {"op": "knock", "at": "at", "base": "base", "gain": 1}]}]})");
    ASSERT_TRUE(inline_ && ordered && swapped);
    // All three render under the name "k" and thus from the same seed, which leaves the order of
    // the draws as the only difference.
    EXPECT_EQ(inline_->Render("k")->samples(), ordered->Render("k")->samples());
    EXPECT_NE(inline_->Render("k")->samples(), swapped->Render("k")->samples());
}

TEST(SoundPatch, VariablesLoopsAndExpressionsComputeInSinglePrecision) {
    // Three bells 0.1 s apart through "each" and "set" equal three bells placed by hand.
    auto looped = Compiled(R"({"length": 0.3, "steps": [
        {"op": "set", "var": "t", "value": 0},
        {"op": "each", "var": "m", "in": [72, 76, {"add": [70, 9]}], "steps": [
          {"op": "bell", "at": "t", "note": "m", "tau": 0.05, "gain": 0.5},
          {"op": "set", "var": "t", "value": {"add": ["t", 0.1]}}]}]})");
    // The third time is written as the sum the loop forms, because the samples are compared
    // exactly and the start times must come from the same arithmetic.
    auto byHand = Compiled(R"({"length": 0.3, "steps": [
        {"op": "bell", "at": 0, "note": 72, "tau": 0.05, "gain": 0.5},
        {"op": "bell", "at": 0.1, "note": 76, "tau": 0.05, "gain": 0.5},
        {"op": "bell", "at": {"add": [0.1, 0.1]}, "note": 79, "tau": 0.05, "gain": 0.5}]})");
    ASSERT_TRUE(looped && byHand);
    EXPECT_EQ(looped->Render("b")->samples(), byHand->Render("b")->samples());
}

TEST(SoundPatch, ALoopIsCutToItsLengthWithWhatRingsPastFoldedOntoItsStart) {
    // The thump begins 0.05 s before the loop's end and decays with a tau of 0.05 s, so a good
    // part of it rings past the cut.
    auto patch = Compiled(R"({"kind": "loop", "length": 0.5, "steps": [
        {"op": "thump", "at": 0.45, "from": 200, "to": 80, "tau": 0.05, "gain": 1}], "loopLength": 0.5})");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->kind(), eng::SoundKind::Loop);
    const eng::AudioClipPtr c = patch->Render("loop");
    EXPECT_EQ(c->frames(), 22050u);
    EXPECT_NEAR(c->Peak(), 0.8f, 1e-4f) << "loops are normalised to 0.8 unless told";
    float start = 0.0f;
    // These are the first 0.1 s. The thump starts at 0.45 s, so whatever sounds here was folded
    // over from beyond the end.
    for (size_t i = 0; i < 4410; ++i) start = std::max(start, std::fabs(c->samples()[i]));
    EXPECT_GT(start, 0.05f) << "the thump's tail is heard at the start of the loop";
}

TEST(SoundPatch, NumbersBeyondReasonAreBoundedInsteadOfExhaustingMemoryOrTime) {
    auto huge = Compiled(R"({"length": 1e9, "steps": [{"op": "set", "var": "x", "value": 1}]})");
    ASSERT_NE(huge, nullptr);
    EXPECT_LE(huge->Render("huge")->length(), 60.0f);
    // A step of 0 keeps "t" below its limit for ever, and a count of 1e20 is more than a 64-bit
    // integer can hold; both must compile and still finish rendering.
    auto endless = Compiled(R"({"length": 0.1, "steps": [
        {"op": "for", "var": "t", "from": 0, "below": 1, "step": 0, "steps": [{"op": "set", "var": "x", "value": "t"}]},
        {"op": "repeat", "count": 1e20, "steps": []}]})");
    ASSERT_NE(endless, nullptr);
    EXPECT_NE(endless->Render("endless"), nullptr) << "a loop that never advances still ends";
}

struct BadPatch {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    const char* patch;
    const char* error;  // what the message must contain
};

class BrokenPatches : public ::testing::TestWithParam<BadPatch> {};

// The expected text may stand anywhere in the message, so rows can give the full place and reason
// or just the word that matters.
TEST_P(BrokenPatches, AreRefusedWithTheirPlaceAndReason) {
    std::string error;
    EXPECT_EQ(eng::SoundPatch::Compile(Json::parse(GetParam().patch), error), nullptr);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Places are written as a path from the patch's top, such as steps[0].value.add[0] for the first
// operand of an "add". Rows with a misspelt field supply the required ones too, so the unknown
// name is what gets reported. SelfReference shows that a "set" makes its variable known only after
// its value is compiled. HugeNumber fits a double but not a float, whose largest value is about
// 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPatches,
    ::testing::Values(
        BadPatch{"MissingValue", R"({"steps": [{"op": "thump", "at": 0, "from": 1, "to": 1, "tau": 1}]})",
                 "steps[0]: missing 'gain'"},
        BadPatch{"UnknownOp", R"({"steps": [{"op": "wobble"}]})", "steps[0].op: unknown op 'wobble'"},
        BadPatch{"MisspeltField", R"({"steps": [{"op": "knock", "at": 0, "base": 1, "gain": 1, "gian": 1}]})",
                 "steps[0].gian: unknown field"},
        BadPatch{"UnknownVariable", R"({"steps": [{"op": "knock", "at": "t", "base": 1, "gain": 1}]})",
                 "steps[0].at: unknown variable 't'"},
        BadPatch{"SelfReference", R"({"steps": [{"op": "set", "var": "t", "value": {"add": ["t", 1]}}]})",
                 "steps[0].value.add[0]: unknown variable 't'"},
        BadPatch{
            "BadWave",
            R"({"steps": [{"op": "tone", "at": 0, "length": 1, "wave": "noise", "from": 1, "gain": 1, "env": 1}]})",
            "steps[0].wave: expected a wave"},
        BadPatch{
            "ShortCurve",
            R"({"steps": [{"op": "noise", "at": 0, "length": 1, "q": 1, "gain": 1, "centre": 1, "env": {"perc": [1]}}]})",
            "steps[0].env.perc: expected 2 values"},
        BadPatch{"WrongExpression", R"({"steps": [{"op": "set", "var": "x", "value": {"pow": [2, 3]}}]})",
                 "steps[0].value: expected a number"},
        BadPatch{"HugeNumber", R"({"steps": [{"op": "set", "var": "x", "value": 1e300}]})", "out of range"},
        BadPatch{"NestedSteps", R"({"steps": [{"op": "set", "var": "x", "value": 1}, {"op": "mix"}]})",
                 "steps[1]: missing 'length'"},
        BadPatch{"LoopWithoutLength", R"({"kind": "loop", "steps": []})", "loopLength"},
        BadPatch{"MusicKind", R"({"kind": "music", "steps": []})", "kind"},
        BadPatch{"NoSteps", R"({"length": 1})", "steps: missing"},
        BadPatch{"UnknownTopField", R"({"lenght": 1, "steps": []})", "lenght: unknown field"},
        BadPatch{"PeakAboveFullScale", R"({"steps": [], "peak": 2})", "peak"},
        BadPatch{"StepsNotAList", R"({"steps": {"op": "set"}})", "steps: expected a list of steps"}),
    [](const ::testing::TestParamInfo<BadPatch>& i) { return std::string(i.param.name); });

TEST(SoundPatch, NestingDeeperThanTheLimitIsAnError) {
    std::string text = R"({"op": "set", "var": "x", "value": 1})";
    // Wraps a valid step in 20 "mix" steps from the inside out. Each layer has its required
    // fields, so depth is the sole reason for refusal.
    for (int i = 0; i < 20; ++i)
        text = R"({"op": "mix", "length": 0.1, "at": 0, "gain": 1, "steps": [)" + text + "]}";
    std::string error;
    EXPECT_EQ(eng::SoundPatch::Compile(Json::parse(R"({"steps": [)" + text + "]}"), error), nullptr);
    EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
}

// RegisterSoundPatches puts its sounds into the shared bank, so it is emptied around each test to
// keep names and finished clips apart.
class SoundDocument : public ::testing::Test {
protected:
    void SetUp() override { eng::SoundBank::Clear(); }
    void TearDown() override { eng::SoundBank::Clear(); }
};

TEST_F(SoundDocument, APatchLikeAnotherTakesItsStepsWithItsOwnParamsAndSeed) {
    // "high" gives only "hz" yet the steps also use "tau", so params are merged one by one with
    // those of "low" and not replaced as a whole. "higher" goes through "high" to reach the steps,
    // which makes it a chain of two.
    const Json doc = Json::parse(R"({"sounds": {
        "low": {"params": {"hz": 220, "tau": 0.05}, "length": 0.3, "steps": [
          {"op": "tone", "at": 0, "length": 0.3, "wave": "sine", "from": "hz", "gain": 1, "env": {"perc": [0.001, "tau"]}},
          {"op": "noise", "at": 0, "length": 0.05, "q": 1, "gain": 0.1, "centre": 3000, "env": 1}]},
        "high": {"like": "low", "params": {"hz": 880}},
        "higher": {"like": "high", "peak": 0.5}}})");
    EXPECT_EQ(eng::RegisterSoundPatches(doc, "test.json"), 3);
    auto low = eng::SoundBank::Get("low"), high = eng::SoundBank::Get("high"),
         higher = eng::SoundBank::Get("higher");
    ASSERT_TRUE(low && high && higher);
    EXPECT_EQ(high->frames(), low->frames());
    // Past the noise burst, 880 Hz crosses zero four times as often as 220 Hz.
    EXPECT_NEAR(ZeroCrossings(*low, 2300, 4400), 21, 2);
    // The noise ends at 0.05 s, sample 2205, so counting starts at 2300. The 2100 samples last
    // about 0.048 s: 440 crossings a second give 21 for "low", and 1760 give 84 here.
    EXPECT_NEAR(ZeroCrossings(*high, 2300, 4400), 84, 3);
    EXPECT_NEAR(higher->Peak(), 0.5f, 1e-4f) << "its own field replaces the one it is like";
    EXPECT_NE(higher->samples(), high->samples()) << "its own name seeds its noise";
}

TEST_F(SoundDocument, ABadPatchIsReportedWithTheFileAndSoundAndTheOthersStillRegister) {
    const Json doc = Json::parse(R"({"sounds": {
        "good": {"length": 0.1, "steps": [{"op": "thump", "at": 0, "from": 100, "to": 50, "tau": 0.02, "gain": 1}]},
        "broken": {"steps": [{"op": "thump"}]},
        "orphan": {"like": "nowhere"},
        "circle": {"like": "round"},
        "round": {"like": "circle"}}})");
    eng::log::Capture capture;
    EXPECT_EQ(eng::RegisterSoundPatches(doc, "assets/audio/test.json"), 1);
    EXPECT_TRUE(eng::SoundBank::Has("good"));
    EXPECT_FALSE(eng::SoundBank::Has("broken"));
    // One error each for "broken", "orphan", "circle" and "round": both members of a circular pair
    // are reported. The return value counts just the sounds that were registered.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 4u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error,
                                 "assets/audio/test.json: sound 'broken': steps[0]: missing"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "sound 'orphan': like"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "circular"));
}

TEST_F(SoundDocument, RegisteringTheSameDocumentAgainKeepsTheClipsAlreadyMade) {
    const Json doc = Json::parse(R"({"sounds": {"s": {"length": 0.1, "steps": [
        {"op": "thump", "at": 0, "from": 100, "to": 50, "tau": 0.02, "gain": 1}]}}})");
    eng::RegisterSoundPatches(doc, "a.json");
    const eng::AudioClipPtr first = eng::SoundBank::Get("s");
    eng::RegisterSoundPatches(doc, "a.json");
    // The clip was made between the two registrations, so an equal pointer shows that the second
    // one did not discard it.
    EXPECT_EQ(eng::SoundBank::Get("s"), first);
}

TEST_F(SoundDocument, ADocumentWithoutSoundsIsOneError) {
    eng::log::Capture capture;
    // The key is "sound" instead of "sounds". The document is refused as a whole, with a count of
    // 0 and a message naming the file.
    EXPECT_EQ(eng::RegisterSoundPatches(Json::parse(R"({"sound": {}})"), "x.json"), 0);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "x.json"));
}

}  // namespace
