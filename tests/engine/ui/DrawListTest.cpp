/*
 * Lays out small UI trees, runs a frame and checks the vertices, indices and commands that come
 * out, from single images to text, masks, shadows and partly filled images. Boxes are placed by
 * their centre in screen pixels with y growing downwards, so expected corners follow from centre
 * and half size. A test that changes a component runs another frame before it asks for the draw
 * list again, since the list is reused until the next layout. Commands are compared in drawing
 * order, later ones lying on top.
 */
#include <cmath>
#include <set>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

// Total area of the triangles of a command, in screen pixels².
float Area(const eng::DrawList2D& list, const eng::DrawCommand2D& cmd) {
    float a = 0;
    // The check on i + 2 admits whole triangles only: with offset 0 and 6 indices it takes i = 0
    // and i = 3, then stops. An empty command gives an area of 0.
    for (uint32_t i = cmd.indexOffset; i + 2 < cmd.indexOffset + cmd.indexCount + 0; i += 3) {
        const Vec2 p = list.vertices[list.indices[i]].position,
                   q = list.vertices[list.indices[i + 1]].position,
                   r = list.vertices[list.indices[i + 2]].position;
        // Half the cross product of two edges; the absolute value makes the winding irrelevant. A
        // triangle (0,0), (200,0), (200,100) gives 20000 × 0.5 = 10000. Overlapping triangles
        // count twice, so a fill that draws over itself shows up as too large an area.
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// The inner box is centred in a panel whose centre is (500, 400), so its 200 × 100 pixels span x
// 400 to 600 and y 350 to 450. The alpha is 0.8 × 0.5 × 0.5 = 0.2: the groups scale alpha and
// leave the colour channels alone.
TEST_F(UiTest, ImageGivesOneQuadWithColourTimesGroupAlpha) {
    eng::RectTransform* panel = Box(root, 500, 400, 600, 400);
    auto* group = panel->gameObject().AddComponent<eng::CanvasGroup>();
    group->alpha = 0.5f;
    eng::RectTransform* inner = eng::CreateUiObject(world(), "Inner", panel);
    inner->SetFixed({0.5f, 0.5f}, {200, 100});
    auto* group2 = inner->gameObject().AddComponent<eng::CanvasGroup>();
    group2->alpha = 0.5f;
    eng::UiImage* img = Img(inner);
    img->color = {1.0f, 0.5f, 0.25f, 0.8f};
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.vertices.size(), 4u);
    ASSERT_EQ(dl.indices.size(), 6u);
    ASSERT_EQ(dl.commands.size(), 1u);
    EXPECT_EQ(dl.commands[0].texture, nullptr);
    EXPECT_FALSE(dl.commands[0].clip.has_value());
    // Collected in a set so that the test does not depend on the order in which the quad's corners
    // are written.
    std::set<std::pair<float, float>> corners;
    for (const auto& v : dl.vertices) {
        EXPECT_FLOAT_EQ(v.color.r, 1.0f);
        EXPECT_FLOAT_EQ(v.color.g, 0.5f);
        EXPECT_FLOAT_EQ(v.color.a, 0.8f * 0.25f) << "colour alpha times both groups";
        corners.insert({v.position.x, v.position.y});
    }
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{400, 350}, {600, 350}, {400, 450}, {600, 450}}));
    EXPECT_FLOAT_EQ(Area(dl, dl.commands[0]), 200.0f * 100.0f);
    // ignoreParentGroups: only its own alpha.
    group2->ignoreParentGroups = true;
    // The group still applies its own 0.5 to the image's 0.8, but the panel's 0.5 is left out,
    // giving 0.4.
    Frames(1);
    EXPECT_FLOAT_EQ(ui.drawList().vertices[0].color.a, 0.8f * 0.5f);
    // A fully transparent group draws nothing at all.
    group2->alpha = 0;
    Frames(1);
    EXPECT_TRUE(ui.drawList().commands.empty());
}

// UVs are fractions of the whole image, not of the sprite: u runs from 16 / 64 = 0.25 to 48 / 64 =
// 0.75, and v from 0 to 16 / 32 = 0.5.
TEST_F(UiTest, SpriteSetsTextureAndUvs) {
    auto image = std::make_shared<eng::Image>(64, 32, eng::Color::White());
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->image = image;
    sprite->x = 16;
    sprite->y = 0;
    sprite->width = 32;
    sprite->height = 16;
    eng::UiImage* img = Img(Box(root, 500, 400, 100, 100));
    img->sprite = sprite;
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 1u);
    EXPECT_EQ(dl.commands[0].texture, image);
    float umin = 1, umax = 0, vmax = 0;
    for (const auto& v : dl.vertices) {
        umin = std::min(umin, v.uv.x);
        umax = std::max(umax, v.uv.x);
        vmax = std::max(vmax, v.uv.y);
        // The top edge on screen samples the top row of the sprite.
        if (v.position.y < 400) {
            EXPECT_FLOAT_EQ(v.uv.y, 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(umin, 0.25f);
    EXPECT_FLOAT_EQ(umax, 0.75f);
    EXPECT_FLOAT_EQ(vmax, 0.5f);
}

TEST_F(UiTest, MaskedChildrenCarryTheIntersectedClipRect) {
    eng::RectTransform* outer = Box(root, 500, 400, 400, 400, "Outer");
    Img(outer)->color = eng::Color::Blue();
    outer->gameObject().AddComponent<eng::RectMask2D>();
    eng::RectTransform* inner = Box(outer, 300, 200, 200, 200, "Inner");  // right half sticks out
    inner->gameObject().AddComponent<eng::Mask>();
    Img(inner)->color = eng::Color::Green();
    eng::UiImage* leaf = Img(Box(inner, 100, 100, 500, 50, "Leaf"));
    leaf->color = eng::Color::Red();
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 3u) << "outer unclipped, inner clipped by outer, leaf clipped by both";
    EXPECT_FALSE(dl.commands[0].clip.has_value());
    ASSERT_TRUE(dl.commands[1].clip.has_value());
    // The outer box is 400 wide around (500, 400), so its rect starts at (300, 200). The inner
    // image carries a mask itself, but that mask applies to its children and not to its own
    // graphic.
    const eng::ClipRect c1 = *dl.commands[1].clip;
    EXPECT_FLOAT_EQ(c1.x, 300);
    EXPECT_FLOAT_EQ(c1.y, 200);
    EXPECT_FLOAT_EQ(c1.width, 400);
    EXPECT_FLOAT_EQ(c1.height, 400);
    ASSERT_TRUE(dl.commands[2].clip.has_value());
    // The clip comes from the masks alone and is not narrowed to the leaf: it is 200 high although
    // the leaf is 50. The leaf is wider than the inner box and is not cut in its vertices; the
    // clip rect does that.
    const eng::ClipRect c2 = *dl.commands[2].clip;
    EXPECT_FLOAT_EQ(c2.x, 500);  // inner spans 500..700, outer ends at 700
    EXPECT_FLOAT_EQ(c2.width, 200);
    EXPECT_FLOAT_EQ(c2.y, 300);
    EXPECT_FLOAT_EQ(c2.height, 200);
    EXPECT_EQ(dl.vertices[dl.indices[dl.commands[2].indexOffset]].color, eng::Color::Red());
    // A mask that hides its own graphic still clips its children.
    inner->gameObject().GetComponent<eng::Mask>()->showMaskGraphic = false;
    Frames(1);
    // The inner graphic's command is gone, so the leaf moves up from index 2 to index 1 and keeps
    // its clip.
    ASSERT_EQ(ui.drawList().commands.size(), 2u);
    EXPECT_EQ(ui.drawList().commands[1].clip->x, 500);
}

// The last image has the same texture and clip as the first five but may not join their command,
// because the label is drawn between them. Merging across it would change what lies on top. Five
// quads of 6 indices make the 30 of the first command.
TEST_F(UiTest, SameTextureAndClipShareOneCommandInDrawingOrder) {
    for (int i = 0; i < 5; ++i) Img(Box(root, 100.0f + 150.0f * static_cast<float>(i), 400, 100, 100));
    auto* label = Box(root, 500, 100, 400, 100)->gameObject().AddComponent<eng::Text>();
    label->text = "Hi";
    Img(Box(root, 500, 700, 100, 100));
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 3u) << "five plain images, the label's atlas, one more plain image";
    EXPECT_EQ(dl.commands[0].indexCount, 30u);
    EXPECT_NE(dl.commands[1].texture, nullptr);
    EXPECT_EQ(dl.commands[1].indexCount, 12u) << "two glyph quads";
    EXPECT_EQ(dl.commands[2].indexCount, 6u);
}

TEST_F(UiTest, ShadowAndOutlineDrawShiftedCopiesUnderTheGraphic) {
    eng::RectTransform* rt = Box(root, 500, 400, 100, 100);
    eng::UiImage* img = Img(rt);
    img->color = {1, 1, 1, 0.5f};
    auto* shadow = rt->gameObject().AddComponent<eng::Shadow>();
    shadow->effectColor = {0, 0, 0, 0.8f};
    shadow->effectDistance = {4, -6};
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.vertices.size(), 8u);
    // The first quad is the shadow: moved right and down on screen, black, alpha × the graphic's alpha.
    float minX = 1e9f, minY = 1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, dl.vertices[static_cast<size_t>(i)].position.x);
        minY = std::min(minY, dl.vertices[static_cast<size_t>(i)].position.y);
        EXPECT_EQ(dl.vertices[static_cast<size_t>(i)].color, eng::Color(0, 0, 0, 0.4f));
    }
    // The image starts at (450, 350). The distance (4, -6) gives 454 and 356: a negative y moves
    // the shadow down, against the direction of screen y. Its alpha is 0.8 × 0.5 = 0.4, so a faded
    // graphic has an equally faded shadow.
    EXPECT_FLOAT_EQ(minX, 454);
    EXPECT_FLOAT_EQ(minY, 356);
    EXPECT_EQ(dl.vertices[4].color, eng::Color(1, 1, 1, 0.5f)) << "the graphic itself comes last, on top";
    // The shadow has to go first, or its quad would add to the count. Four copies and the graphic
    // are 5 quads of 4 vertices, which makes 20.
    world().DestroyImmediate(shadow);
    rt->gameObject().AddComponent<eng::Outline>();
    Frames(2);
    EXPECT_EQ(ui.drawList().vertices.size(), 20u) << "four outline copies and the graphic";
}

struct FillCase {
    int origin;
    bool clockwise;
    float amount;
};

class RadialFill : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RadialFill, CoversItsShareOfTheRect) {
    const FillCase& c = GetParam();
    eng::UiImage* img = Img(Box(root, 500, 400, 300, 200));
    img->type = eng::UiImage::Type::Filled;
    img->fillMethod = eng::UiImage::FillMethod::Radial360;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 1u);
    EXPECT_NEAR(Area(dl, dl.commands[0]), 300.0f * 200.0f * c.amount, 1.0f);
}

// Amounts above one half and the full 1.0 are included because the shape then spans several
// corners; it must neither leave a gap nor overlap.
INSTANTIATE_TEST_SUITE_P(Table, RadialFill,
                         ::testing::Values(FillCase{2, true, 0.25f}, FillCase{0, true, 0.25f},
                                           FillCase{1, false, 0.25f}, FillCase{3, true, 0.125f},
                                           FillCase{2, false, 0.5f}, FillCase{0, true, 0.75f},
                                           FillCase{2, true, 1.0f}));

// The area test cannot tell which part is filled, so this one checks the position: right of the
// centre x and above the centre y. The method and direction are left at their defaults. The small
// tolerance absorbs rounding.
TEST_F(UiTest, RadialQuarterFromTopClockwiseIsTheUpperRightQuarter) {
    eng::UiImage* img = Img(Box(root, 500, 400, 200, 200));
    img->type = eng::UiImage::Type::Filled;
    img->fillOrigin = 2;
    img->fillAmount = 0.25f;
    Frames(1);
    for (const auto& v : ui.drawList().vertices) {
        EXPECT_GE(v.position.x, 500.0f - 1e-3f);
        EXPECT_LE(v.position.y, 400.0f + 1e-3f);
    }
    // An amount of zero must leave no command behind, not one with triangles of no area.
    img->fillAmount = 0.0f;
    Frames(1);
    EXPECT_TRUE(ui.drawList().commands.empty());
}

TEST_F(UiTest, HorizontalFillAndSlicedBorders) {
    eng::UiImage* bar = Img(Box(root, 500, 400, 400, 50));
    bar->type = eng::UiImage::Type::Filled;
    bar->fillMethod = eng::UiImage::FillMethod::Horizontal;
    bar->fillAmount = 0.4f;
    Frames(1);
    float maxX = 0;
    for (const auto& v : ui.drawList().vertices) maxX = std::max(maxX, v.position.x);
    // The bar spans x 300 to 700 and fills from the left: 0.4 × 400 = 160 pixels.
    EXPECT_FLOAT_EQ(maxX, 300.0f + 160.0f);
    // Sliced: the 24-pixel corners keep their size on a large panel.
    bar->type = eng::UiImage::Type::Sliced;
    bar->sprite = eng::IconFactory::RoundedPanel();
    Frames(1);
    const eng::DrawList2D& dl = ui.drawList();
    // Nine patches of two triangles each: four corners, four edges and the middle.
    EXPECT_EQ(dl.indices.size(), 9u * 6u);
    std::set<float> xs;
    for (const auto& v : dl.vertices) xs.insert(v.position.x);
    // The four columns of vertices: both outer edges, and the inner borders at 300 + 24 and 700 -
    // 24. Just the middle column stretches with the width.
    EXPECT_EQ(xs, (std::set<float>{300, 324, 676, 700}));
}

// The placeholder is a usable sprite with pixels, so callers can draw it without a check. The
// second request returns the same sprite and stays silent, which keeps a missing icon from filling
// the log.
TEST(Icons, UnknownNameGetsPlaceholderAndOneLogLine) {
    eng::log::Capture capture;
    eng::SpritePtr a = eng::IconFactory::Get("no_such_icon");
    eng::SpritePtr b = eng::IconFactory::Get("no_such_icon");
    ASSERT_TRUE(a && a->image);
    EXPECT_FALSE(a->image->empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

}  // namespace
