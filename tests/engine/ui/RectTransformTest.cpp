/*
 * Checks where rectangles end up on screen, from anchors, pivot, position and size through parent
 * transforms to the canvas scale. The tests build elements under the fixture's canvas, call
 * ui.Layout() and compare ScreenBounds(), which is in pixels with y down, while the inputs are in
 * canvas units with y up. Two tables drive the bulk of the cases: one for anchor settings at scale
 * 1, one for window sizes and scale modes. The remaining tests cover edge offsets, scaled and
 * turned parents, pixel density and a rejected screen size.
 */
#include <cmath>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

struct AnchorCase {
    const char* name;
    // On an axis where the two anchors coincide, sizeDelta is the size itself; where they differ,
    // it is added to the span between them, so a negative value insets the rectangle.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    eng::ClipRectF expected;  // screen pixels, top-left origin, for a 1000×800 parent
};

class AnchorLayout : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorLayout, PlacesRectOnScreen) {
    const AnchorCase& c = GetParam();
    eng::RectTransform* rt = eng::CreateUiObject(world(), "E", root);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ui.Layout();
    ui_test::ExpectBounds(rt->ScreenBounds(), c.expected.x, c.expected.y, c.expected.width,
                          c.expected.height);
    EXPECT_NEAR(rt->rect().width, c.expected.width, 1e-3f);
    // The local rect has its origin at the pivot, so its left edge is minus the pivot's share of
    // the width: -50 for a centred pivot and a width of 100.
    EXPECT_NEAR(rt->rect().x, -c.pivot.x * c.expected.width, 1e-3f);
}

// To work out a row, find the rectangle with y up and then flip it. In PartialStretch the anchors
// span x 250 to 750 and y 200 to 400, so the size is 500×200; the pivot at (0, 0) moved by (5, 5)
// puts the lower-left corner at (255, 205). The top edge is then 405 up, which is 800 - 405 = 395
// down the screen.
INSTANTIATE_TEST_SUITE_P(
    Table, AnchorLayout,
    ::testing::Values(
        AnchorCase{
            "Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 375, 100, 50}},
        AnchorCase{"LowerLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 730, 100, 50}},
        AnchorCase{"UpperRight", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 20, 100, 50}},
        AnchorCase{"StretchBoth", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 960, 740}},
        AnchorCase{"StretchTopEdge", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-100, 80}, {50, 10, 900, 80}},
        AnchorCase{
            "PivotTopLeft", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {500, 400, 100, 50}},
        AnchorCase{
            "PartialStretch", {0.25f, 0.25f}, {0.75f, 0.5f}, {0, 0}, {5, 5}, {0, 0}, {255, 395, 500, 200}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiTest, OffsetsMoveOneEdgeAndKeepTheOther) {
    eng::RectTransform* rt = eng::CreateUiObject(world(), "E", root);
    // The arguments are insets in the order left, bottom, right, top. The right and top ones come
    // back negative from offsetMax, because offsets are measured from the anchors with x to the
    // right and y up.
    rt->StretchToParent(10, 20, 30, 40);
    EXPECT_EQ(rt->offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vec2(-30, -40));
    rt->SetOffsetMin({50, 20});
    EXPECT_EQ(rt->offsetMax(), Vec2(-30, -40))
        << "moving the lower-left edge must not move the upper-right one";
    ui.Layout();
    // The left inset is now 50 and the others are unchanged, so the width is 1000 - 50 - 30 = 920
    // and the height 800 - 20 - 40 = 740. Screen y is the top inset, 40.
    ui_test::ExpectBounds(rt->ScreenBounds(), 50, 40, 920, 740);
}

TEST_F(UiTest, ChildrenFollowParentAndTransformScaleAndTurn) {
    // On screen the parent covers x 400 to 600 and y 300 to 500. The child hangs in its
    // upper-right corner by its own upper-right corner, so it starts at 600 - 40 = 560.
    eng::RectTransform* parent = Box(root, 500, 400, 200, 200);
    eng::RectTransform* child = eng::CreateUiObject(world(), "C", parent);
    child->SetFixed({1, 1}, {40, 20}, {0, 0}, {1, 1});
    ui.Layout();
    ui_test::ExpectBounds(child->ScreenBounds(), 560, 300, 40, 20);
    // Scale and a quarter turn about the pivot (the parent's centre) take the child along.
    parent->transform().SetLocalScale({2, 2, 1});
    ui.Layout();
    // At double size the parent reaches from 300 to 700 across and from 200 to 600 down, and the
    // child, now 80×40, still touches its upper-right corner.
    ui_test::ExpectBounds(child->ScreenBounds(), 620, 200, 80, 40);
    parent->transform().SetLocalScale({1, 1, 1});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    ui.Layout();
    // Counter-clockwise on screen: the upper-right corner goes to the upper-left.
    ui_test::ExpectBounds(child->ScreenBounds(), 400, 300, 20, 40, 1e-2f);
    Vec2 local;
    // The point is the centre of the turned child, so the inverse mapping must undo the rotation
    // for it to land inside the unrotated local rect.
    ASSERT_TRUE(child->ScreenToLocal({410, 320}, local));
    EXPECT_TRUE(child->rect().Contains(local));
    EXPECT_FALSE(child->ContainsScreenPoint({560, 310})) << "the old, unturned place must not hit any more";
}

struct ScaleCase {
    int w, h;
    float match;
    float expected;
    // The default lets rows that test width and height matching leave the mode out.
    eng::Canvas::ScreenMatchMode mode = eng::Canvas::ScreenMatchMode::MatchWidthOrHeight;
};

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaling, ScreensScaleWithTheWindow) {
    const ScaleCase& c = GetParam();
    ui.SetScreenSize(c.w, c.h);
    canvas->scaleMode = eng::Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = c.match;
    canvas->screenMatchMode = c.mode;
    // A bar half the reference width, anchored at the bottom centre, and a full-screen backdrop.
    eng::RectTransform* bar = eng::CreateUiObject(world(), "Bar", root);
    bar->SetFixed({0.5f, 0}, {540, 100}, {0, 0}, {0.5f, 0});
    eng::RectTransform* full = eng::CreateUiObject(world(), "Full", root);
    full->StretchToParent();
    ui.Layout();
    // The scale has to come out right first, as the bar checks below multiply by it. The backdrop
    // check holds at any scale, because the canvas size in units is the screen size divided by
    // that scale.
    EXPECT_NEAR(canvas->scale(), c.expected, 1e-4f);
    ui_test::ExpectBounds(full->ScreenBounds(), 0, 0, static_cast<float>(c.w), static_cast<float>(c.h),
                          1e-2f);
    const eng::ClipRectF b = bar->ScreenBounds();
    EXPECT_NEAR(b.width, 540 * c.expected, 1e-2f);
    EXPECT_NEAR(b.height, 100 * c.expected, 1e-2f);
    EXPECT_NEAR(b.y + b.height, static_cast<float>(c.h), 1e-2f) << "anchored to the bottom edge";
    EXPECT_NEAR(b.x + b.width / 2, static_cast<float>(c.w) / 2, 1e-2f);
}

// For a 1920×1080 window the width ratio is 1920 / 1080 = 1.78 and the height ratio 1080 / 1920 =
// 0.5625. Match 0 takes the first and match 1 the second. Match 0.5 gives 1.0, since the blend is
// geometric, the root of 1.78 × 0.5625; a plain average would give 1.17. Expand takes the smaller
// ratio and Shrink the larger one.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasScaling,
    ::testing::Values(ScaleCase{1080, 1920, 0.5f, 1.0f}, ScaleCase{540, 960, 0.5f, 0.5f},
                      ScaleCase{2160, 3840, 0.0f, 2.0f}, ScaleCase{1920, 1080, 0.0f, 1920.0f / 1080.0f},
                      ScaleCase{1920, 1080, 1.0f, 1080.0f / 1920.0f}, ScaleCase{1920, 1080, 0.5f, 1.0f},
                      ScaleCase{1920, 1080, 0.5f, 1080.0f / 1920.0f, eng::Canvas::ScreenMatchMode::Expand},
                      ScaleCase{1920, 1080, 0.5f, 1920.0f / 1080.0f, eng::Canvas::ScreenMatchMode::Shrink}));

TEST_F(UiTest, ConstantPixelSizeFollowsDpiScale) {
    ui.SetScreenSize(1000, 800, 2.0f);
    eng::RectTransform* b = Box(root, 50, 50, 100, 100);
    ui.Layout();
    EXPECT_FLOAT_EQ(canvas->scale(), 2.0f);
    // The box covers 0 to 100 units on both axes, which is 200 pixels at scale 2, so its top edge
    // is at 800 - 200 = 600.
    ui_test::ExpectBounds(b->ScreenBounds(), 0, 600, 200, 200);
}

TEST_F(UiTest, UnusableScreenSizeIsRefusedWithOneLine) {
    // The capture must exist before the call whose warning it counts. The refused size has to
    // leave the fixture's 1000×800 in place.
    eng::log::Capture capture;
    ui.SetScreenSize(0, 600);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_EQ(ui.screenSize(), Vec2(1000, 800));
}

}  // namespace
