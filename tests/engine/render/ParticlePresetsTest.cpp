// The particle preset registry: presets and effects registered in code or read from data, the fallback for
// unknown names, and spawning an effect. Every preset here is a small fixture of the test's own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/ParseContext.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "support/DataErrors.h"
#include "support/EngineTest.h"

namespace {

using eng::ParticlePresets;
using eng::ParticleSettings;
using Json = nlohmann::json;

// Emission comes from one burst at time zero with no steady rate, so `count` alone sets how many
// particles appear. The times are short on purpose: 0.2 s of emission plus at most 0.4 s of life
// ends a one-shot run by 0.6 s, and the spawn tests choose their waiting times by that.
ParticleSettings Fixture(const std::string& name, int count) {
    ParticleSettings s;
    s.name = name;
    s.duration = 0.2f;
    s.rateOverTime = 0;
    s.bursts = {{0.0f, count}};
    s.startLifetime = {0.2f, 0.4f};
    return s;
}

// The registry is reached through static calls, so whatever one test registers would still be
// there for the next. It is therefore emptied on both sides of each test: before, against
// leftovers from elsewhere, and after, so that these fixtures do not leak out.
class ParticlePresetsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        ParticlePresets::Clear();
        eng::RegisterEngineTypes(types);
    }
    void TearDown() override { ParticlePresets::Clear(); }

    // Loads `data` as the file "fx.json"; returns the errors.
    std::vector<std::string> Load(const Json& data, int* count = nullptr) {
        // The number of registered presets is the loader's return value, while the errors travel
        // through the context. The lambda hands the first out through `count`, which may stay null
        // when a test only looks at errors.
        return testing_support::DataErrors("fx.json", types, [&](eng::ParseContext& ctx) {
            const int n = ParticlePresets::Load(data, ctx);
            if (count) *count = n;
        });
    }

    // A fresh registry for each test, since gtest builds a new fixture object every time. It has
    // to be filled in SetUp before Load or LoadFile is given it.
    eng::TypeRegistry types;
};

TEST_F(ParticlePresetsTest, RegisteredPresetsAreFoundAndAnUnknownNameGetsTheFallbackWithOneLogLine) {
    ParticlePresets::Register(Fixture("puff", 5));
    ParticlePresets::Register(Fixture("spark", 9));
    ParticlePresets::SetFallback("puff");
    EXPECT_EQ(ParticlePresets::Get("spark").bursts.at(0).count, 9);
    // The two names were registered in alphabetical order, so this does not tell registration
    // order from sorted order.
    EXPECT_EQ(ParticlePresets::Names(), (std::vector<std::string>{"puff", "spark"}));
    EXPECT_FALSE(ParticlePresets::Exists("smoke"));

    // Capturing starts after the registrations, so the count below covers the lookups alone.
    eng::log::Capture capture;
    EXPECT_EQ(ParticlePresets::Get("smoke").name, "puff");
    EXPECT_EQ(ParticlePresets::Get("smoke").name, "puff");
    // Two lookups of the same unknown name must give one warning, not two; a lookup repeated every
    // frame would otherwise flood the log.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "smoke"));
}

TEST_F(ParticlePresetsTest, WithoutAFallbackAnUnknownNameGetsTheDefaultSettings) {
    ParticlePresets::Register(Fixture("puff", 5));
    eng::log::Capture capture;
    const ParticleSettings& s = ParticlePresets::Get("smoke");
    EXPECT_TRUE(s.name.empty());
    // Compared with freshly built settings instead of a literal, so a changed default does not
    // break the test.
    EXPECT_EQ(s.rateOverTime, ParticleSettings{}.rateOverTime);
    EXPECT_EQ(ParticlePresets::FallbackName(), "");
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "default settings"));
}

TEST_F(ParticlePresetsTest, DataPresetsStartFromTheirBaseWhateverTheOrderOfTheFile) {
    // "a_child" comes before its base "z_base" in the file; "m_grandchild" starts from the child.
    int count = 0;
    const auto errors = Load(Json::parse(R"({
        "fallback": "z_base",
        "presets": {
            "a_child": {"preset": "z_base", "startSpeed": {"min": 3, "max": 7}, "shape": "Cone"},
            "m_grandchild": {"preset": "a_child", "looping": true, "bursts": []},
            "z_base": {"duration": 0.25, "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}],
                       "startSpeed": {"min": 6, "max": 12}, "shape": "Sphere", "additive": true,
                       "sizeOverLifetime": [[0, 1, 0, -0.7], [1, 0.3, -0.7, 0]]}
        },
        "effects": {"both": ["z_base", "a_child"]}
    })"),
                             &count);
    // The message after `<<` is evaluated only when the expectation fails, which means the list
    // has an element; front() is never called on an empty one.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Only the three presets are counted; the effect "both" is not.
    EXPECT_EQ(count, 3);
    const ParticleSettings& child = ParticlePresets::Get("a_child");
    EXPECT_EQ(child.name, "a_child");
    EXPECT_FLOAT_EQ(child.duration, 0.25f) << "from the base";
    EXPECT_TRUE(child.additive) << "from the base";
    EXPECT_EQ(child.bursts.at(0).count, 40) << "from the base";
    EXPECT_FLOAT_EQ(child.startSpeed.max, 7.0f) << "its own";
    EXPECT_EQ(child.shape, eng::ParticleShape::Cone) << "its own";
    EXPECT_EQ(child.sizeOverLifetime.length(), 2);
    const ParticleSettings& grandchild = ParticlePresets::Get("m_grandchild");
    EXPECT_TRUE(grandchild.looping);
    EXPECT_TRUE(grandchild.bursts.empty()) << "an empty list replaces the base's";
    EXPECT_EQ(grandchild.shape, eng::ParticleShape::Cone) << "through the child";
    // An effect's name answers to Exists just as a preset's does.
    EXPECT_TRUE(ParticlePresets::Exists("both"));
    EXPECT_EQ(ParticlePresets::FallbackName(), "z_base");
}

struct BadData {
    const char* name;
    const char* json;
    const char* where;   // the JSON path the error names
    const char* preset;  // a preset registered anyway ("" for none)
};

// Deriving from the fixture gives every row the same clean registry and the Load helper.
class ParticlePresetsBadData : public ParticlePresetsTest, public testing::WithParamInterface<BadData> {};

TEST_P(ParticlePresetsBadData, IsReportedNamingTheFileAndTheKeyAndTheRestIsRegistered) {
    const BadData& c = GetParam();
    const auto errors = Load(Json::parse(c.json));
    // Must be an ASSERT: the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    // rfind with position 0 can only match at the start, so this is a prefix test. The closing
    // colon pins the whole path: "/preset:" does not accept an error at "/presets/puff".
    EXPECT_EQ(errors[0].rfind(std::string("fx.json: ") + c.where + ":", 0), 0u) << errors[0];
    if (*c.preset) {
        EXPECT_TRUE(ParticlePresets::Exists(c.preset));
    }
}

// Each row holds a single fault, because the test demands exactly one error. A loop of two presets
// counts as one fault, told at "b", and "a" is still registered. List entries are named by their
// zero-based index, so "cloud", second in "big", is "/effects/big/1". The lambda turns the row's
// name into the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticlePresetsBadData,
    testing::Values(
        BadData{"BadMember", R"({"presets": {"puff": {"startSpeed": "fast", "duration": 2}}})",
                "/presets/puff/startSpeed", "puff"},
        BadData{"UnknownMember", R"({"presets": {"puff": {"speeed": 1}}})", "/presets/puff/speeed", "puff"},
        BadData{"MissingBase", R"({"presets": {"puff": {"preset": "cloud"}}})", "/presets/puff/preset",
                "puff"},
        BadData{"CircularBase", R"({"presets": {"a": {"preset": "b"}, "b": {"preset": "a"}}})",
                "/presets/b/preset", "a"},
        BadData{"NotAnObject", R"({"presets": {"puff": 3, "spark": {}}})", "/presets/puff", "spark"},
        BadData{"UnknownEffectPart", R"({"presets": {"puff": {}}, "effects": {"big": ["puff", "cloud"]}})",
                "/effects/big/1", "big"},
        BadData{"UnknownFallback", R"({"presets": {"puff": {}}, "fallback": "cloud"})", "/fallback", "puff"},
        BadData{"UnknownTopMember", R"({"presets": {"puff": {}}, "preset": {}})", "/preset", "puff"}),
    [](const testing::TestParamInfo<BadData>& param) { return std::string(param.param.name); });

TEST_F(ParticlePresetsTest, AMissingOrBrokenFileIsOneLogLineAndRegistersNothing) {
    testing_support::TempDir dir;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadFile opens it.
    std::ofstream(dir / "broken.json") << "{\"presets\": {";
    eng::log::Capture capture;
    EXPECT_EQ(ParticlePresets::LoadFile((dir / "missing.json").string(), types), 0);
    EXPECT_EQ(ParticlePresets::LoadFile((dir / "broken.json").string(), types), 0);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);
    EXPECT_TRUE(ParticlePresets::Names().empty());
}

TEST_F(ParticlePresetsTest, AFileRegistersItsPresetsAndErrorsNameTheFile) {
    testing_support::TempDir dir;
    std::ofstream(dir / "fx.json") << R"({"presets": {"puff": {"duration": 0.5, "drag": "lots"}}})";
    eng::log::Capture capture;
    // The bad "drag" costs only that member: the preset still counts as registered and keeps its
    // duration.
    EXPECT_EQ(ParticlePresets::LoadFile((dir / "fx.json").string(), types), 1);
    EXPECT_FLOAT_EQ(ParticlePresets::Get("puff").duration, 0.5f);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "fx.json: /presets/puff/drag"));
}

TEST_F(ParticlePresetsTest, AnEffectSpawnsItsPartsTogetherAndDestroysItselfWhenDone) {
    ParticlePresets::Register(Fixture("puff", 5));
    ParticlePresets::Register(Fixture("spark", 9));
    // "puff" is listed twice to show that a repeated part is spawned again and not merged: three
    // systems, with "spark" in the middle.
    ParticlePresets::RegisterEffect("burst", {"puff", "spark", "puff"});
    eng::GameObject* fx = ParticlePresets::SpawnEffect(world(), "burst", {0, 1, 0});
    const auto systems = fx->GetComponentsInChildren<eng::ParticleSystem>();
    ASSERT_EQ(systems.size(), 3u);
    EXPECT_EQ(systems[1]->settings().name, "spark");
    // `fx` and `systems` are plain pointers that dangle once the effect destroys itself. The weak
    // reference is what can still be asked afterwards.
    eng::WeakRef<eng::GameObject> ref(fx);
    Frames(5);
    EXPECT_TRUE(ref);
    EXPECT_GT(systems[1]->particleCount(), 0);
    // Well past the 0.6 s the longest part can last.
    RealSeconds(2.0);
    EXPECT_FALSE(ref);
}

TEST_F(ParticlePresetsTest, ALoopingSpawnKeepsPlayingAtACalmPace) {
    ParticlePresets::Register(Fixture("puff", 5));
    eng::GameObject* fx = ParticlePresets::SpawnEffect(world(), "puff", {0, 0, 0}, /*looping=*/true);
    auto* ps = fx->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr) << "a single preset sits on the object itself";
    EXPECT_TRUE(ps->settings().looping);
    // The fixture asks for 0.2 s, so the looping spawn has stretched the cycle to 1.6 s; at 0.2 s
    // the burst would fire five times a second.
    EXPECT_FLOAT_EQ(ps->settings().duration, 1.6f);
    eng::WeakRef<eng::GameObject> ref(fx);
    // Five times the 0.6 s after which a one-shot spawn would be finished, so surviving it shows
    // that looping holds off the self-destruction.
    RealSeconds(3.0);
    EXPECT_TRUE(ref);
}

}  // namespace
