// The icon registry and painter: drawings registered in code or read from data, painted into cells of one
// sheet, the shape vocabulary of the data form, and bad data reported by file and key. Every icon here is a
// small fixture of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/ParseContext.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/ui/IconFactory.h"
#include "support/DataErrors.h"
#include "support/EngineTest.h"

namespace {

using eng::IconFactory;
using eng::IconLayer;
using eng::Vec2;
using Json = nlohmann::json;

// A pixel of an icon's cell (cell coordinates, y down).
eng::Color Pixel(const eng::SpritePtr& s, int x, int y) {
    // A sprite is a cell of a larger shared sheet, so its own x and y are added to reach the right
    // pixel. Nothing limits x and y to the cell: a value outside it would read the gutter or a
    // neighbouring icon.
    return s->image->GetPixel(s->x + x, s->y + y);
}

class IconFactoryTest : public ::testing::Test {
protected:
    // The registry is static and outlives a test, so it is emptied on both sides. Without this,
    // names left by one test would show up in the next one's Names().
    void SetUp() override { IconFactory::Clear(); }
    void TearDown() override { IconFactory::Clear(); }

    // Loads `data` as the file "icons.json"; returns the errors.
    std::vector<std::string> Load(const Json& data, int* count = nullptr) {
        // The errors come back as the result and the number of icons through the optional count,
        // because the callback itself returns nothing. The file name given here is the prefix that
        // IconBadData expects at the start of its messages.
        return testing_support::DataErrors("icons.json", types, [&](eng::ParseContext& ctx) {
            const int n = IconFactory::Load(data, ctx);
            if (count) *count = n;
        });
    }

    eng::TypeRegistry types;
};

// Sets just the kind, shape and colour, so whatever else a layer holds keeps its default. The
// shape is a signed distance function over cell points: negative inside, zero on the edge and
// positive outside.
IconLayer Layer(IconLayer::Kind kind, eng::IconShape shape, eng::Color color) {
    IconLayer l;
    l.kind = kind;
    l.shape = std::move(shape);
    l.color = color;
    return l;
}

// The dot has radius 40 around (64, 64), so it spans 24..104. Both Pixel(64, 90) and Pixel(64, 40)
// are inside it, below and above the centre. Pixel(20, 64) is about 4 pixels outside the edge,
// where the outline is, and Pixel(64, 111) about 7 below it, where only the shadow reaches.
TEST_F(IconFactoryTest, CodeDrawingsArePaintedInTheStyleIntoCellsOfOneSheet) {
    const eng::Color orange{1.0f, 0.5f, 0.0f, 1.0f};
    IconFactory::Register("dot", {Layer(
                                     IconLayer::Kind::Body,
                                     [](Vec2 p) {
                                         return glm::length(p - Vec2{64, 64}) - 40;
                                     },
                                     orange)});
    IconFactory::Register("bar", {Layer(
                                     IconLayer::Kind::Fill, [](Vec2 p) { return std::abs(p.y - 64) - 10.3f; },
                                     eng::Color::White())});
    // Names come in order of registration; sorted by name, "bar" would be first.
    EXPECT_EQ(IconFactory::Names(), (std::vector<std::string>{"dot", "bar"}));
    const eng::SpritePtr dot = IconFactory::Get("dot"), bar = IconFactory::Get("bar");
    EXPECT_EQ(dot->image, bar->image);
    EXPECT_EQ(dot->image, IconFactory::RoundedPanel()->image) << "icons and the panel share the sheet";
    EXPECT_EQ(dot->width, IconFactory::kSize);
    EXPECT_NE(dot->x, bar->x) << "a cell each";
    // Comparing two SpritePtrs compares the pointers, so this asks for the very same sprite object
    // and not merely an equal one.
    EXPECT_EQ(dot, IconFactory::Get("dot")) << "painted once and shared";

    // The body: its colour in the lower middle, a lighter sheen above, a dark outline just outside the shape
    // and a translucent shadow below it; nothing in the corners or the gutter.
    const eng::Color middle = Pixel(dot, 64, 90), sheen = Pixel(dot, 64, 40), outline = Pixel(dot, 20, 64);
    EXPECT_NEAR(middle.r, 1.0f, 0.01f);
    EXPECT_NEAR(middle.g, 0.5f, 0.01f);
    EXPECT_GT(sheen.g, middle.g + 0.1f);
    EXPECT_LT(outline.r, 0.5f);
    EXPECT_FLOAT_EQ(outline.a, 1.0f);
    const eng::Color shadow = Pixel(dot, 64, 111);
    EXPECT_GT(shadow.a, 0.1f);
    EXPECT_LT(shadow.a, 0.5f);
    EXPECT_EQ(Pixel(dot, 2, 2).a, 0.0f);
    // One column left of the cell is the gutter. It must stay empty, or a neighbour's pixels could
    // bleed into the icon when the sheet is filtered.
    EXPECT_EQ(dot->image->GetPixel(dot->x - 1, dot->y + 64).a, 0.0f);
    // The fill: just its colour, anti-aliased over one pixel at its edge.
    EXPECT_FLOAT_EQ(Pixel(bar, 10, 64).a, 1.0f);
    EXPECT_EQ(Pixel(bar, 10, 80).a, 0.0f);
    EXPECT_GT(Pixel(bar, 10, 74).a, 0.0f);
    EXPECT_LT(Pixel(bar, 10, 74).a, 1.0f);
}

TEST_F(IconFactoryTest, RegisteringANameAgainRepaintsItsOwnCell) {
    auto disc = [](float r) {
        return eng::IconDrawing{Layer(
            IconLayer::Kind::Fill,
            [r](Vec2 p) {
                return glm::length(p - Vec2{64, 64}) - r;
            },
            eng::Color::White())};
    };
    IconFactory::Register("a", disc(10));
    IconFactory::Register("b", disc(20));
    const eng::SpritePtr before = IconFactory::Get("a");
    // Registering "a" again keeps its place in Names() and its cell, but the painting goes to a
    // new state of the sheet. Pixel (64, 30) is 34 above the centre, outside the disc of 10 and
    // inside the disc of 50. The sprite fetched earlier still shows the old disc, so a holder has
    // to call Get again to see the change.
    IconFactory::Register("a", disc(50));
    const eng::SpritePtr after = IconFactory::Get("a");
    EXPECT_EQ(IconFactory::Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(Pixel(before, 64, 30).a, 0.0f);
    EXPECT_FLOAT_EQ(Pixel(after, 64, 30).a, 1.0f);
    EXPECT_EQ(IconFactory::Get("b")->image, after->image) << "the whole sheet is painted again";
}

// One shape of the data form, painted as an opaque fill, with cell points inside it and outside it.
struct ShapeCase {
    // Inside points must have alpha of exactly 1 and outside points exactly 0, so a new case has
    // to keep its points clear of the anti-aliased edge by about a pixel. The name becomes part of
    // the test's name, so it must be unique and made of letters, digits or underscores.
    const char* name;
    const char* shape;
    std::vector<Vec2> inside, outside;
};

class IconShapes : public IconFactoryTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(IconShapes, CoverWhatTheyDescribe) {
    const ShapeCase& c = GetParam();
    // The shape is painted in opaque white as the only layer, so a pixel's alpha is simply the
    // shape's coverage. The "blob" of radius 20 is declared for each case, though just the two
    // named-shape cases use it.
    const Json data = {
        {"shapes", {{"blob", {{"shape", "circle"}, {"center", {64, 64}}, {"radius", 20}}}}},
        {"icons",
         {{{"name", "probe"}, {"layers", {{{"fill", Json::parse(c.shape)}, {"color", "#FFFFFF"}}}}}}}};
    const auto errors = Load(data);
    // The message is evaluated only on failure, so front() is not called on an empty list. The
    // assertion ends the test here because without a loaded "probe" there would be no sprite to
    // read.
    ASSERT_TRUE(errors.empty()) << errors.front();
    const eng::SpritePtr s = IconFactory::Get("probe");
    for (Vec2 p : c.inside)
        EXPECT_FLOAT_EQ(Pixel(s, static_cast<int>(p.x), static_cast<int>(p.y)).a, 1.0f) << p.x << "," << p.y;
    for (Vec2 p : c.outside)
        EXPECT_EQ(Pixel(s, static_cast<int>(p.x), static_cast<int>(p.y)).a, 0.0f) << p.x << "," << p.y;
}

// The points follow from the numbers. A radius of 30 grown by 10 reaches up to y 24, so 30 is in
// and 20 out. The box's half size includes its rounding: it spans 24..104 by 44..84, and (25, 45)
// falls in a cut-off corner, about 12.7 from the corner circle's centre with radius 10. The ring
// covers distances 25..35. Four repeats are 90 degrees apart, so (36, 36) lies between two copies.
// The transform maps x to 128 - x, taking 30 to 98. The hard cut at 64.2 removes pixel 64 whole.
INSTANTIATE_TEST_SUITE_P(
    Table, IconShapes,
    ::testing::Values(
        ShapeCase{"Circle",
                  R"({"shape": "circle", "center": [64, 64], "radius": 30})",
                  {{64, 64}, {64, 40}},
                  {{64, 30}, {100, 64}}},
        ShapeCase{"GrowPushesTheEdgeOut",
                  R"({"shape": "circle", "center": [64, 64], "radius": 30, "grow": 10})",
                  {{64, 30}},
                  {{64, 20}}},
        ShapeCase{"NegativeGrowPullsItIn",
                  R"({"shape": "circle", "center": [64, 64], "radius": 30, "grow": -10})",
                  {{64, 50}},
                  {{64, 40}}},
        ShapeCase{"RoundedBox",
                  R"({"shape": "box", "center": [64, 64], "half": [40, 20], "round": 10})",
                  {{30, 64}, {64, 50}},
                  {{20, 64}, {64, 40}, {25, 45}}},
        ShapeCase{"Segment",
                  R"({"shape": "segment", "from": [20, 20], "to": [100, 100], "radius": 6})",
                  {{60, 60}, {20, 20}},
                  {{60, 80}, {110, 110}}},
        ShapeCase{"Ring",
                  R"({"shape": "ring", "center": [64, 64], "radius": 30, "half": 5})",
                  {{64, 34}},
                  {{64, 64}, {64, 24}}},
        ShapeCase{
            "ArcOverItsSpreadTowardsItsDirection",
            R"({"shape": "arc", "center": [64, 64], "radius": 30, "toward": [1, 0], "spread": 30, "half": 4})",
            {{94, 64}},
            {{34, 64}, {64, 94}, {64, 64}}},
        ShapeCase{"Polygon",
                  R"({"shape": "polygon", "points": [[20, 20], [100, 20], [20, 100]]})",
                  {{30, 30}},
                  {{90, 90}}},
        ShapeCase{"StarHasPointsAndNotches",
                  R"({"shape": "star", "center": [64, 64], "radius": 50, "inner": 0.4})",
                  {{63, 30}, {64, 64}},
                  {{40, 20}}},
        ShapeCase{"PlaneKeepsTheSideAwayFromItsNormal",
                  R"({"shape": "plane", "point": [0, 64], "normal": [0, 1]})",
                  {{64, 30}},
                  {{64, 100}}},
        ShapeCase{"Intersect",
                  R"({"shape": "intersect", "of": [{"shape": "circle", "center": [64, 64], "radius": 30},
                                                   {"shape": "plane", "point": [64, 0], "normal": [1, 0]}]})",
                  {{50, 64}},
                  {{80, 64}}},
        ShapeCase{"Subtract",
                  R"({"shape": "subtract", "of": [{"shape": "circle", "center": [64, 64], "radius": 30},
                                                  {"shape": "circle", "center": [64, 64], "radius": 10}]})",
                  {{64, 44}},
                  {{64, 64}}},
        ShapeCase{"Unite",
                  R"({"shape": "unite", "of": [{"shape": "circle", "center": [30, 64], "radius": 10},
                                               {"shape": "circle", "center": [100, 64], "radius": 10}]})",
                  {{30, 64}, {100, 64}},
                  {{64, 64}}},
        ShapeCase{"RepeatTurnsCopiesAroundACentre",
                  R"({"shape": "repeat", "count": 4, "around": [64, 64],
                      "of": {"shape": "circle", "center": [64, 24], "radius": 8}})",
                  {{64, 24}, {104, 64}, {64, 104}, {24, 64}},
                  {{64, 64}, {36, 36}}},
        ShapeCase{"TransformMirrors",
                  R"({"shape": "transform", "x": [-1, 0, 128], "y": [0, 1, 0],
                      "of": {"shape": "circle", "center": [30, 64], "radius": 10}})",
                  {{98, 64}},
                  {{30, 64}}},
        ShapeCase{"HardCutsWithoutAnEdge",
                  R"({"shape": "subtract", "of": [{"shape": "circle", "center": [64, 64], "radius": 40},
                      {"shape": "hard", "of": {"shape": "plane", "point": [64.2, 0], "normal": [-1, 0]}}]})",
                  {{63, 64}},
                  {{64, 64}}},  // a soft cut would leave a fifth of the pixel at 64
        ShapeCase{"NamedShape", R"({"shape": "blob"})", {{64, 64}}, {{64, 40}}},
        ShapeCase{"NamedShapeGrown", R"({"shape": "blob", "grow": 10})", {{64, 40}}, {{64, 30}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

TEST_F(IconFactoryTest, DataColoursAreNamedMixedAndPaintedInOrder) {
    int count = 0;
    const auto errors = Load(Json::parse(R"({
        "colors": {"sky": "#4080FF"},
        "icons": [
            {"name": "b", "layers": [
                {"fill": {"shape": "circle", "center": [64, 64], "radius": 40}, "color": "sky"},
                {"fill": {"shape": "circle", "center": [64, 64], "radius": 10},
                 "color": {"color": "sky", "darker": 0.5}},
                {"fill": {"shape": "circle", "center": [64, 100], "radius": 4},
                 "color": {"color": "#000000", "lighter": 1}}
            ]},
            {"name": "a", "layers": [{"body": {"shape": "circle", "center": [64, 64], "radius": 40},
                                      "color": [1, 0, 0], "outline": 12}]}
        ]})"),
                             &count);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(IconFactory::Names(), (std::vector<std::string>{"b", "a"})) << "in the file's order";
    const eng::SpritePtr b = IconFactory::Get("b");
    // Blue is the channel to watch, since #4080FF has it at full: 1.0 in the plain disc and 0.5
    // where the darker disc covers it. Pixel (64, 40) is 24 above the centre, inside the large
    // disc but clear of both later ones. At (64, 100) red tells white (1.0) from the sky colour
    // (about 0.25).
    EXPECT_NEAR(Pixel(b, 64, 40).b, 1.0f, 0.01f);
    EXPECT_NEAR(Pixel(b, 64, 64).b, 0.5f, 0.01f) << "the later layer over the earlier, mixed towards black";
    EXPECT_NEAR(Pixel(b, 64, 100).r, 1.0f, 0.01f) << "black mixed all the way to white";
    // A wider outline reaches further out.
    EXPECT_FLOAT_EQ(Pixel(IconFactory::Get("a"), 64, 16).a, 1.0f);
}

// The JSON is held as a bare pointer, so the text has to outlive the table; that is why the longer
// inputs below are strings at namespace scope. The icon under test is called "x" wherever it has a
// name.
struct BadIcon {
    const char* name;
    const char* json;
    const char* where;  // the JSON path the error names
    bool registered;    // whether the icon "x" is registered anyway
};

class IconBadData : public IconFactoryTest, public ::testing::WithParamInterface<BadIcon> {};

TEST_P(IconBadData, IsReportedNamingTheFileAndTheKey) {
    const BadIcon& c = GetParam();
    const auto errors = Load(Json::parse(c.json));
    ASSERT_FALSE(errors.empty());
    // Calling rfind with position 0 can match only at the start, which makes this a prefix test.
    // The colon after the path matters: without it, an expected ".../fill" would also accept an
    // error at ".../fill/radius". Only the first error is examined, so a case may report more.
    EXPECT_EQ(errors[0].rfind(std::string("icons.json: ") + c.where + ":", 0), 0u) << errors[0];
    EXPECT_EQ(std::find(IconFactory::Names().begin(), IconFactory::Names().end(), "x") !=
                  IconFactory::Names().end(),
              c.registered);
}

constexpr const char* kDot =
    R"({"fill": {"shape": "circle", "center": [64, 64], "radius": 9}, "color": "#FFFFFF"})";

// Wraps the layers into a single icon "x", so their errors lie under /icons/0/layers/ followed by
// the layer's index. Several layers are passed as one comma-separated text.
std::string Icon(const std::string& layers) {
    return R"({"icons": [{"name": "x", "layers": [)" + layers + "]}]}";
}

// This input declares no shapes, so "blob", valid in the IconShapes data, is an unknown name here.
const std::string kUnknownKind = Icon(R"({"fill": {"shape": "blob"}, "color": "#FFFFFF"})");
// The radius is absent, so there is no key to point at and the error names the enclosing shape. In
// kBadNumber the key exists and the path goes down to it.
const std::string kMissingMember =
    Icon(R"({"fill": {"shape": "circle", "center": [1, 2]}, "color": "#FFFFFF"})");
const std::string kBadNumber =
    Icon(R"({"fill": {"shape": "circle", "center": [1, 2], "radius": "big"}, "color": "#FFFFFF"})");
const std::string kUnknownColour =
    Icon(R"({"fill": {"shape": "circle", "center": [1, 2], "radius": 3}, "color": "teal"})");
const std::string kNoKind = Icon(R"({"color": "#FFFFFF"})");
// The good dot is layer 0 and the one-point polygon layer 1. The error must carry index 1, and the
// icon is still registered with the layer that is left.
const std::string kSecondLayerBad =
    Icon(std::string(kDot) + R"(, {"body": {"shape": "polygon", "points": [[1, 2]]}, "color": "#FFFFFF"})");
const std::string kUnknownMember =
    Icon(R"({"fill": {"shape": "circle", "center": [64, 64], "radius": 9, "size": 2}, "color": "#FFFFFF"})");
// The shape refers to itself, so resolving it has to stop with an error instead of recursing for
// ever. The first error names the declaration in /shapes, not the icon's use of it.
const std::string kSelfUse = R"({"shapes": {"loop": {"shape": "loop"}}, "icons": [{"name": "x", "layers": [
    {"fill": {"shape": "loop"}, "color": "#FFFFFF"}]}]})";

// An icon is registered when at least one usable layer remains. That holds for the icon with one
// good layer and for the circle with an extra "size", which is reported but leaves the shape
// valid. In the other cases the sole layer fails, or there is no named icon at all.
INSTANTIATE_TEST_SUITE_P(
    Table, IconBadData,
    ::testing::Values(
        BadIcon{"UnknownKind", kUnknownKind.c_str(), "/icons/0/layers/0/fill/shape", false},
        BadIcon{"MissingMember", kMissingMember.c_str(), "/icons/0/layers/0/fill", false},
        BadIcon{"BadNumber", kBadNumber.c_str(), "/icons/0/layers/0/fill/radius", false},
        BadIcon{"UnknownColour", kUnknownColour.c_str(), "/icons/0/layers/0/color", false},
        BadIcon{"LayerWithoutBodyOrFill", kNoKind.c_str(), "/icons/0/layers/0", false},
        BadIcon{"OnlyTheBadLayerIsLeftOut", kSecondLayerBad.c_str(), "/icons/0/layers/1/body", true},
        BadIcon{"UnknownMemberIsIgnored", kUnknownMember.c_str(), "/icons/0/layers/0/fill/size", true},
        BadIcon{"NamedShapeUsingItself", kSelfUse.c_str(), "/shapes/loop", false},
        BadIcon{"IconWithoutAName", R"({"icons": [{"layers": []}]})", "/icons/0", false},
        BadIcon{"UnknownTopMember", R"({"icon": []})", "/icon", false}),
    [](const ::testing::TestParamInfo<BadIcon>& param) { return std::string(param.param.name); });

TEST_F(IconFactoryTest, AMissingOrBrokenFileIsOneLogLineAndRegistersNothing) {
    testing_support::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadFile reads it. The text stops inside an open array, so it cannot be parsed.
    std::ofstream(dir / "broken.json") << "{\"icons\": [";
    // The capture must exist before the two loads so that it sees their warnings: one for the
    // missing file and one for the broken one.
    eng::log::Capture capture;
    EXPECT_EQ(IconFactory::LoadFile((dir / "missing.json").string(), types), 0);
    EXPECT_EQ(IconFactory::LoadFile((dir / "broken.json").string(), types), 0);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);
    EXPECT_TRUE(IconFactory::Names().empty());
}

}  // namespace
