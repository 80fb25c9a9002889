// Every field kind read from a template: good JSON gives the value; a wrong kind keeps the default and
// reports one error naming the file and the JSON path.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/assets/AssetsTestSupport.h"

namespace assets_test {
namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// Runs a table of JSON values through the whole template path: each row is spliced into a
// one-component document, compiled with a parse context, instantiated in the world and checked on
// the resulting Probe. A row marked bad expects the field's default and a single error, found both
// in the context and in the log. The later tests take the same field reading through data assets
// loaded from files, where errors are seen only in the log. The last one uses a registry of its
// own to show how fields are added to a component in two steps.
struct FieldCase {
    const char* label;
    const char* field;
    const char* json;
    std::function<bool(const Probe&)> check;
    bool bad = false;
};

// Absolute tolerance for values that go through division or interpolation. It suits numbers near
// 1; at large magnitudes neighbouring floats lie further apart than 1e-4.
bool Near(float a, float b) {
    return std::abs(a - b) < 1e-4f;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one AssetsTest already has.
class FieldBindingTest : public AssetsTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldBindingTest, ReadsTheValueOrKeepsTheDefaultWithOneError) {
    const FieldCase& fc = GetParam();
    // The row's JSON is pasted in as it stands, so a text value must carry its own quotes. The row
    // Int gives {"name": "P", "components": [{"type": "Probe", "i": 42}]}.
    const std::string text = std::string(R"({"name": "P", "components": [{"type": "Probe", ")") + fc.field +
                             "\": " + fc.json + "}]}";
    const eng::Json json = eng::Json::parse(text);
    // The capture has to exist before Compile runs, since that is where the error of a bad row is
    // logged.
    eng::log::Capture capture;
    eng::ParseContext ctx("probes/probe.json", eng::TypeRegistry::Shared(), &assets);
    auto tpl = eng::Template::Compile("probes/probe", json, ctx, &assets);
    // A bad field does not fail the compile, so the default is checked on a real component made
    // from the template.
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* go = tpl->Instantiate(world());
    ASSERT_NE(go, nullptr);
    const Probe* p = go->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(fc.check(*p)) << "field " << fc.field << " from " << fc.json;
    if (fc.bad) {
        ASSERT_EQ(ctx.errors().size(), 1u) << testing::PrintToString(ctx.errors());
        const std::string where = std::string("probes/probe.json: /components/0/") + fc.field;
        // rfind with position 0 matches only at the start, so this is a prefix test. An error
        // further inside the field, such as one on a list element, still passes because its path
        // continues from here.
        EXPECT_EQ(ctx.errors()[0].rfind(where, 0), 0u) << ctx.errors()[0];
        EXPECT_TRUE(capture.Contains(eng::log::Level::Error, where));
    } else {
        EXPECT_TRUE(ctx.errors().empty()) << testing::PrintToString(ctx.errors());
    }
}

// A row without the last member expects no error, since bad defaults to false. In most bad rows
// the check compares with the default that Probe gives the field, such as 3 for speed or 7 for i;
// changing a default there means changing these rows too. The label becomes part of the test's
// name, so it must be unique and made of letters and digits. Vec3Object leaves y out and expects
// 0, not the 9 of the default vector. ColorHex ends in 80, which is 128, so alpha is 128 / 255,
// about 0.502.
const FieldCase kCases[] = {
    {"Bool", "b", "true", [](const Probe& p) { return p.b; }},
    {"BoundedInRange", "speed", "100", [](const Probe& p) { return p.speed == 100.0f; }},
    {"BoundedBelowRange", "speed", "-5", [](const Probe& p) { return p.speed == 3.0f; }, true},
    {"BoundedAboveRange", "speed", "100.5", [](const Probe& p) { return p.speed == 3.0f; }, true},
    {"BoundedFromText", "speed", "\"fast\"", [](const Probe& p) { return p.speed == 3.0f; }, true},
    {"FloatBeyondFloat", "f", "1e300", [](const Probe& p) { return p.f == 2.5f; }, true},
    {"VectorBeyondFloat", "v3", "[0, -1e300, 0]", [](const Probe& p) { return p.v3 == Vec3(9.0f); }, true},
    {"BoolFromNumber", "b", "1", [](const Probe& p) { return !p.b; }, true},
    {"Int8Min", "i8", "-128", [](const Probe& p) { return p.i8 == -128; }},
    {"Int8OutOfRange", "i8", "300", [](const Probe& p) { return p.i8 == 7; }, true},
    {"Uint16Max", "u16", "65535", [](const Probe& p) { return p.u16 == 65535; }},
    {"Uint16Negative", "u16", "-1", [](const Probe& p) { return p.u16 == 7; }, true},
    {"Int", "i", "42", [](const Probe& p) { return p.i == 42; }},
    {"IntFromWholeFloat", "i", "3.0", [](const Probe& p) { return p.i == 3; }},
    {"IntFromFraction", "i", "3.5", [](const Probe& p) { return p.i == 7; }, true},
    {"IntFromText", "i", "\"ten\"", [](const Probe& p) { return p.i == 7; }, true},
    {"Int64Large", "i64", "-9000000000", [](const Probe& p) { return p.i64 == -9000000000ll; }},
    {"Float", "f", "1.25", [](const Probe& p) { return p.f == 1.25f; }},
    {"FloatFromText", "f", "\"fast\"", [](const Probe& p) { return p.f == 2.5f; }, true},
    {"Double", "d", "0.125", [](const Probe& p) { return p.d == 0.125; }},
    {"String", "s", "\"hello\"", [](const Probe& p) { return p.s == "hello"; }},
    {"StringFromNumber", "s", "5", [](const Probe& p) { return p.s == "default"; }, true},
    {"EnumByName", "mode", "\"Repeat\"", [](const Probe& p) { return p.mode == Mode::Repeat; }},
    {"EnumByNumber", "mode", "1", [](const Probe& p) { return p.mode == Mode::Repeat; }},
    {"EnumUnknownName", "mode", "\"Shuffle\"", [](const Probe& p) { return p.mode == Mode::Mix; }, true},
    {"Vec2", "v2", "[1, 2]", [](const Probe& p) { return p.v2 == Vec2(1, 2); }},
    {"Vec3Object", "v3", R"({"x": 1, "z": 3})", [](const Probe& p) { return p.v3 == Vec3(1, 0, 3); }},
    {"Vec3TooShort", "v3", "[1, 2]", [](const Probe& p) { return p.v3 == Vec3(9); }, true},
    {"Vec4", "v4", "[1, 2, 3, 4]", [](const Probe& p) { return p.v4 == Vec4(1, 2, 3, 4); }},
    {"QuatEuler", "q", "[0, 90, 0]",
     [](const Probe& p) { return eng::Angle(p.q, eng::Euler(0, 90, 0)) < 0.01f; }},
    {"QuatComponents", "q", R"({"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068})",
     [](const Probe& p) { return eng::Angle(p.q, eng::Euler(0, 90, 0)) < 0.01f; }},
    {"QuatFromText", "q", "\"up\"", [](const Probe& p) { return p.q == eng::Quat(1, 0, 0, 0); }, true},
    {"ColorHex", "c", "\"#FF000080\"",
     [](const Probe& p) { return p.c.r == 1 && p.c.g == 0 && p.c.b == 0 && Near(p.c.a, 128 / 255.0f); }},
    {"ColorArray", "c", "[0, 1, 0]", [](const Probe& p) { return p.c == eng::Color(0, 1, 0, 1); }},
    {"ColorBadHex", "c", "\"#GG0000\"",
     [](const Probe& p) { return p.c == eng::Color(0.5f, 0.5f, 0.5f, 0.5f); }, true},
    {"Curve", "curve", R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]], "post": "Loop"})",
     [](const Probe& p) {
         // The curve climbs from 0 at time 0 to 1 at time 1 with equal tangents, so halfway it
         // reads 0.5. The default reads 9 there, as the next row shows, so the two cannot be
         // confused.
         return p.curve.length() == 2 && Near(p.curve.Evaluate(0.5f), 0.5f) &&
                p.curve.postWrapMode == eng::WrapMode::Loop;
     }},
    {"CurveFromNumber", "curve", "3", [](const Probe& p) { return Near(p.curve.Evaluate(0.5f), 9.0f); },
     true},
    {"Gradient", "gradient", R"({"colors": [[0, "#000000"], [1, [1, 1, 1]]], "alphas": [[0, 1], [1, 0]]})",
     [](const Probe& p) {
         // Black to white and alpha 1 to 0 both pass 0.5 in the middle. The two colour keys are
         // written differently, one as hex text and one as an array, so both forms are read within
         // one list.
         const eng::Color mid = p.gradient.Evaluate(0.5f);
         return Near(mid.r, 0.5f) && Near(mid.a, 0.5f);
     }},
    {"GradientFromText", "gradient", "\"red\"", [](const Probe& p) { return p.gradient.colorKeys().empty(); },
     true},
    {"LayerMaskNames", "mask", R"(["Player", "Enemy"])",
     [](const Probe& p) { return p.mask.value == ((1u << 8) | (1u << 9)); }},
    {"LayerMaskNumber", "mask", "6", [](const Probe& p) { return p.mask.value == 6u; }},
    {"LayerMaskFromBool", "mask", "true", [](const Probe& p) { return p.mask.value == 1u; }, true},
    {"List", "ints", "[1, 2, 3]",
     [](const Probe& p) {
         // The default list is {7}, so equality also shows that the JSON replaces the list and
         // does not append to it.
         return p.ints == std::vector<int>{1, 2, 3};
     }},
    {"ListFromObject", "ints", R"({"a": 1})", [](const Probe& p) { return p.ints == std::vector<int>{7}; },
     true},
    {"ListWithBadElement", "ints", R"([1, "two", 3])",
     [](const Probe& p) {
         // The bad element keeps its place with the value 0. Dropping it would move the 3 to index
         // 1 and shift everything after it.
         return p.ints == std::vector<int>{1, 0, 3};
     },
     true},
    {"Map", "floats", R"({"a": 1.5, "b": 2})",
     [](const Probe& p) {
         // Equality with exactly these two entries shows that the default entry, keyed "default",
         // is gone.
         return p.floats == std::map<std::string, float>{{"a", 1.5f}, {"b", 2.0f}};
     }},
    {"MapFromList", "floats", "[1]", [](const Probe& p) { return p.floats.count("default") == 1; }, true},
    {"UnorderedMap", "umap", R"({"k": 2})",
     [](const Probe& p) { return p.umap.size() == 1 && p.umap.at("k") == 2; }},
    {"Record", "inner", R"({"count": 3, "label": "x"})",
     [](const Probe& p) { return p.inner.count == 3 && p.inner.label == "x"; }},
    {"RecordFromNumber", "inner", "5",
     [](const Probe& p) { return p.inner.count == 0 && p.inner.label == "none"; }, true},
    {"RecordWithUnknownField", "inner", R"({"count": 3, "lable": "x"})",
     [](const Probe& p) { return p.inner.count == 3 && p.inner.label == "none"; }, true},
    {"ListOfRecords", "inners", R"([{"count": 1}, {"label": "b"}])",
     [](const Probe& p) {
         // Each element starts from the record's own defaults, so the first keeps the label "none"
         // although the second sets one.
         return p.inners.size() == 2 && p.inners[0].count == 1 && p.inners[0].label == "none" &&
                p.inners[1].label == "b";
     }},
    {"AssetRef", "settings", "\"settings/probe_settings\"",
     [](const Probe& p) { return p.settings.loaded() && p.settings->bulletSpeed == 42.5f; }},
    {"AssetRefMissing", "settings", "\"settings/nothing_here\"",
     [](const Probe& p) { return p.settings.empty(); }, true},
    {"AssetRefFromNumber", "settings", "5", [](const Probe& p) { return p.settings.empty(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Fields, FieldBindingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FieldCase>& row) { return row.param.label; });

TEST_F(AssetsTest, DataAssetLoadsItsFieldsAndIsShared) {
    auto s = assets.Load<ProbeSettings>("settings/probe_settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Probe Settings");
    EXPECT_EQ(s->key, "settings/probe_settings");
    EXPECT_EQ(s->bulletSpeed, 42.5f);
    EXPECT_EQ(s->bulletSens, Vec2(0.5f, 2.0f));
    // Layers 8 and 9 set bits 256 and 512, so the mask is 768.
    EXPECT_EQ(s->hitLayer.value, (1u << 8) | (1u << 9));
    EXPECT_EQ(s->kioskLevelsNumbers, (std::vector<int>{5, 10, 15}));
    ASSERT_EQ(s->inners.size(), 2u);
    EXPECT_EQ(s->inners[0].label, "first");
    EXPECT_EQ(s->inners[1].count, 2);
    EXPECT_EQ(s->gameURL, "https://example.invalid/game");
    // The same pointer comes back for the same key, and the lookup by type alone finds it too.
    // Holders of a data asset therefore share one object.
    EXPECT_EQ(assets.Load<ProbeSettings>("settings/probe_settings"), s);
    EXPECT_EQ(assets.FindLoaded<ProbeSettings>(), s);
}

TEST_F(AssetsTest, DataAssetWithBadValuesKeepsDefaultsAndNamesFileAndPath) {
    eng::log::Capture capture;
    auto s = assets.Load<ProbeSettings>("settings/bad_settings");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bulletSpeed, 10.0f);
    EXPECT_EQ(s->gameURL, "kept");
    // A data asset cannot point at an object in the world, so the field stays empty and the
    // attempt is reported.
    EXPECT_FALSE(s->object);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error,
                                 "settings/bad_settings.json: /bulletSpeed: expected a number"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error,
                                 "settings/bad_settings.json: /object: references to objects"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error,
                                 "settings/bad_settings.json: /speeed: ProbeSettings has no field"));
    // One line for each of the three mistakes checked above. A further line would mean that a good
    // field was refused or a mistake reported twice.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 3u);
}

TEST_F(AssetsTest, DataAssetOfAnotherTypeIsNull) {
    eng::log::Capture capture;
    // The file itself is good, and another test loads it as ProbeSettings. Only the requested type
    // is wrong, which gives null and a logged line, not an object of the wrong type.
    EXPECT_EQ(assets.Load<PresetSettings>("settings/probe_settings"), nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "settings/probe_settings.json"));
}

TEST_F(AssetsTest, RecordListOfTemplateRefsLoadsAndInstantiates) {
    auto presets = assets.Load<PresetSettings>("settings/presets");
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->levelSettings.size(), 1u);
    const auto& prefabs = presets->levelSettings[0].enemyPrefabs;
    ASSERT_EQ(prefabs.size(), 2u);
    // The referenced template is already loaded once the list is, before anything asks to
    // instantiate it.
    EXPECT_TRUE(prefabs[0].loaded());
    eng::GameObject* soldier = prefabs[0].Instantiate();
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->name(), "Soldier");
    ASSERT_NE(soldier->GetComponent<Enemy>(), nullptr);
    EXPECT_EQ(soldier->GetComponent<Enemy>()->health, 1);
}

// A registration that runs after a component's own (one that knows a field's type the component's folder
// cannot name) binds that field too; the fields registered first are kept, and a type nobody registered yet
// is registered by it.
TEST_F(AssetsTest, MoreFieldsBindsFurtherFieldsOfARegisteredComponentAndKeepsItsOwn) {
    // A registry of its own keeps these partial registrations out of the shared one that the other
    // tests compile with.
    eng::TypeRegistry r;
    r.Component<Probe>("Probe").Field("i", &Probe::i);
    r.MoreFields<Probe>("Probe").Field("s", &Probe::s);
    const eng::Json json =
        eng::Json::parse(R"({"name": "P", "components": [{"type": "Probe", "i": 3, "s": "x"}]})");
    // The context carries the local registry, so Probe knows only i and s here. Had the second
    // call replaced the first, "i" would be an unknown field and the error list would not be
    // empty.
    eng::ParseContext ctx("probes/probe.json", r, &assets);
    auto tpl = eng::Template::Compile("probes/probe", json, ctx, &assets);
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(ctx.errors().empty()) << testing::PrintToString(ctx.errors());
    const Probe* p = tpl->Instantiate(world())->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->i, 3);
    EXPECT_EQ(p->s, "x");

    // Aimer has no earlier registration in r, so this call has to create the entry. Lookup by name
    // and by type must then reach the same entry, holding just the one field.
    r.MoreFields<Aimer>("Aimer").Field("awakeSawRefs", &Aimer::awakeSawRefs);
    const eng::ComponentType* aimer = r.FindComponent("Aimer");
    ASSERT_NE(aimer, nullptr);
    EXPECT_EQ(r.FindComponent(typeid(Aimer)), aimer);
    EXPECT_EQ(aimer->fields.size(), 1u);
}

}  // namespace
}  // namespace assets_test
