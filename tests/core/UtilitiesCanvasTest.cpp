// World-to-canvas conversions and the camera frustum test, with a real camera and a laid-out canvas.
#include <gtest/gtest.h>

#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace {

// One way of scaling the canvas, with the scale it must produce on the 540 x 960 screen. For
// ScaleWithScreenSize the reference is 1080 x 1920, so width and height both give 0.5; for
// ConstantPixelSize the scale is the factor itself.
struct Scaling {
    const char* name;
    eng::Canvas::ScaleMode mode;
    float scaleFactor;  // ConstantPixelSize only
    float expectedScale;
};
// GoogleTest finds this by argument type and uses it in failure messages, which would otherwise
// show the raw bytes of the struct.
void PrintTo(const Scaling& s, std::ostream* os) {
    *os << s.name;
}

// Runs each TEST_P once per Scaling, with a turned and shifted camera so that an error in one axis
// or sign is not hidden by symmetry.
class CanvasConversionTest : public testing_support::EngineTest,
                             public ::testing::WithParamInterface<Scaling> {
protected:
    // Added while the fixture is constructed, after the base class has made the engine and before
    // SetUp creates any UI object.
    eng::UiSystem& ui = engine.AddModule<eng::UiSystem>();
    eng::Camera* cam = nullptr;
    eng::Canvas* canvas = nullptr;

    void SetUp() override {
        eng::Screen::ResetToDefault();  // 540 x 960, the camera's pixel frame
        ui.SetScreenSize(eng::Screen::width(), eng::Screen::height());
        eng::GameObject* camObject = world().CreateGameObject("Camera");
        camObject->transform().SetPositionAndRotation({1.0f, 2.0f, -10.0f}, eng::Euler(5.0f, -8.0f, 0.0f));
        cam = camObject->AddComponent<eng::Camera>();
        eng::RectTransform* root = eng::CreateUiObject(world(), "Canvas", nullptr);
        canvas = root->gameObject().AddComponent<eng::Canvas>();
        canvas->scaleMode = GetParam().mode;
        canvas->scaleFactor = GetParam().scaleFactor;
        canvas->referenceResolution = {1080.0f, 1920.0f};
        // The canvas is laid out in this frame; its scale and rectangle are read by the tests
        // right after SetUp.
        Frames(1);
    }
    // Where the camera shows a world point, in the UI's pixels (top-left origin).
    eng::Vec2 UiPixelOf(const eng::Vec3& world) const {
        const eng::Vec3 s = cam->WorldToScreenPoint(world);
        // Camera screen points count y upwards from the bottom, the UI counts it downwards from
        // the top, so y is flipped: a camera y of 200 becomes 960 - 200 = 760.
        return {s.x, static_cast<float>(eng::Screen::height()) - s.y};
    }
};

TEST_P(CanvasConversionTest, ProjectedPointMapsBackToTheCameraScreenPoint) {
    // Checked first, because the expected positions below divide by this scale and would be
    // meaningless with another one.
    ASSERT_NEAR(canvas->scale(), GetParam().expectedScale, 1e-5f);
    const eng::RectTransform* rect = canvas->rectTransform();
    for (const eng::Vec3 world :
         {eng::Vec3{0.0f, 0.0f, 0.0f}, eng::Vec3{2.5f, -1.5f, 4.0f}, eng::Vec3{-3.0f, 4.0f, 12.0f}}) {
        const eng::Vec2 local = Utilities::WorldToCanvasPoint(*canvas, world, *cam);
        const eng::Vec2 expected = UiPixelOf(world);
        // The round trip goes back through the canvas's own conversion, so it tests that both
        // agree on scale, pivot and direction of y.
        const eng::Vec2 back = rect->LocalToScreen(local);
        EXPECT_NEAR(back.x, expected.x, 1e-2f);
        EXPECT_NEAR(back.y, expected.y, 1e-2f);
        // The canvas's own space is centred on its pivot, in canvas units, y up.
        const eng::Vec3 s = cam->WorldToScreenPoint(world);
        // 270 and 480 are half of 540 and 960, the canvas centre in pixels. A point at pixel x 405
        // lies 135 pixels right of it, which is 270 canvas units at scale 0.5 and 67.5 at scale 2.
        EXPECT_NEAR(local.x, (s.x - 270.0f) / GetParam().expectedScale, 1e-2f);
        EXPECT_NEAR(local.y, (s.y - 480.0f) / GetParam().expectedScale, 1e-2f);
    }
}

TEST_P(CanvasConversionTest, AlignedRectanglePivotLandsWhereTheCameraShowsThePoint) {
    // Anchored at the lower-left corner with an off-centre pivot: the placement must still put the pivot
    // there.
    eng::RectTransform* marker = eng::CreateUiObject(world(), "Marker", canvas->rectTransform());
    // With the pivot at 0.25, 0.75, a placement that used the rectangle's centre would miss by a
    // quarter of its width and height, and one that ignored the corner anchor would miss by half
    // the canvas.
    marker->SetFixed({0.0f, 0.0f}, {40.0f, 20.0f}, {7.0f, 9.0f}, {0.25f, 0.75f});
    Frames(1);
    const eng::Vec3 world{2.0f, 1.0f, 3.0f};
    Utilities::AllignRectToWorldPoint(*marker, world, *cam);
    Frames(1);  // the next layout places it
    // A rectangle's local origin is its pivot, so converting (0, 0) gives the pivot's place on the
    // screen.
    const eng::Vec2 pivotOnScreen = marker->LocalToScreen({0.0f, 0.0f});
    const eng::Vec2 expected = UiPixelOf(world);
    EXPECT_NEAR(pivotOnScreen.x, expected.x, 1e-2f);
    EXPECT_NEAR(pivotOnScreen.y, expected.y, 1e-2f);

    // GetAnchoredPositionFromWorldPoint into the marker itself: the point is at its pivot, so near zero.
    const eng::Vec2 inMarker = Utilities::GetAnchoredPositionFromWorldPoint(*marker, world, cam);
    EXPECT_NEAR(inMarker.x, 0.0f, 1e-2f);
    EXPECT_NEAR(inMarker.y, 0.0f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Scalings, CanvasConversionTest,
    ::testing::Values(Scaling{"ReferenceHalf", eng::Canvas::ScaleMode::ScaleWithScreenSize, 1.0f, 0.5f},
                      Scaling{"ConstantTwo", eng::Canvas::ScaleMode::ConstantPixelSize, 2.0f, 2.0f}),
    [](const auto& p) { return std::string(p.param.name); });

class UiPixelFrameTest : public testing_support::EngineTest {};

TEST_F(UiPixelFrameTest, UiScreenOfAnotherSizeIsMappedProportionally) {
    // The UI lays out at twice the camera's pixel frame: the same spot of the screen must still be found.
    eng::Screen::ResetToDefault();
    eng::UiSystem& ui = engine.AddModule<eng::UiSystem>();
    // The UI is 1080 x 1920 while the camera still works in 540 x 960, so a camera pixel has to be
    // doubled before it means the same spot in the UI.
    ui.SetScreenSize(2 * eng::Screen::width(), 2 * eng::Screen::height());
    eng::Camera* cam = world().CreateGameObject("Camera")->AddComponent<eng::Camera>();
    cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
    eng::RectTransform* root = eng::CreateUiObject(world(), "Canvas", nullptr);
    auto* canvas = root->gameObject().AddComponent<eng::Canvas>();
    canvas->scaleMode = eng::Canvas::ScaleMode::ConstantPixelSize;
    Frames(1);
    const eng::Vec3 world{1.0f, 2.0f, 0.0f};
    const eng::Vec3 s = cam->WorldToScreenPoint(world);
    const eng::Vec2 local = Utilities::WorldToCanvasPoint(*canvas, world, *cam);
    // The UI pixel is 2 * s.x and the canvas centre is at 540, which gives 2 * (s.x - 270). The
    // scale factor is left at its default, and the numbers hold for a factor of 1.
    EXPECT_NEAR(local.x, 2.0f * (s.x - 270.0f), 1e-2f);
    EXPECT_NEAR(local.y, 2.0f * (s.y - 480.0f), 1e-2f);
}

TEST_F(UiPixelFrameTest, WithoutACameraTheAnchoredPositionIsZeroAndLogged) {
    engine.AddModule<eng::UiSystem>();
    eng::RectTransform* root = eng::CreateUiObject(world(), "Canvas", nullptr);
    root->gameObject().AddComponent<eng::Canvas>();
    Frames(1);
    eng::log::Capture capture;
    // No camera is passed and the scene has none, so there is nothing to project with. The result
    // is zero with a single log line.
    const eng::Vec2 p = Utilities::GetAnchoredPositionFromWorldPoint(*root, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(p, eng::Vec2(0.0f));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(UiPixelFrameTest, AligningARectangleOutsideAnyCanvasLeavesItAndLogs) {
    engine.AddModule<eng::UiSystem>();
    eng::Camera* cam = world().CreateGameObject("Camera")->AddComponent<eng::Camera>();
    // Has no parent and no canvas component, so there is no canvas space in which to place it. The
    // position set below must come through unchanged.
    eng::RectTransform* loose = eng::CreateUiObject(world(), "Loose", nullptr);
    loose->anchoredPosition = {3.0f, 4.0f};
    eng::log::Capture capture;
    Utilities::AllignRectToWorldPoint(*loose, {0.0f, 0.0f, 5.0f}, *cam);
    EXPECT_EQ(loose->anchoredPosition, eng::Vec2(3.0f, 4.0f));
    EXPECT_EQ(capture.lines().size(), 1u);
}

class FrustumTest : public testing_support::EngineTest {};

TEST_F(FrustumTest, PointsInsideAndOutsideARealCamera) {
    eng::Screen::ResetToDefault();
    eng::GameObject* g = world().CreateGameObject("Camera");
    // Turning the camera away from its default direction makes the test depend on the view matrix
    // as well as on the projection.
    g->transform().SetPositionAndRotation({0.0f, 0.0f, 0.0f},
                                          eng::Euler(0.0f, 90.0f, 0.0f));  // looks along +X
    eng::Camera* cam = g->AddComponent<eng::Camera>();
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 100.0f;
    EXPECT_TRUE(Utilities::IsInFrustum({10.0f, 0.0f, 0.0f}, *cam));
    EXPECT_TRUE(Utilities::IsInFrustum({50.0f, 5.0f, -5.0f}, *cam));
    EXPECT_FALSE(Utilities::IsInFrustum({-10.0f, 0.0f, 0.0f}, *cam));  // behind
    EXPECT_FALSE(Utilities::IsInFrustum({0.1f, 0.0f, 0.0f}, *cam));    // before the near plane
    EXPECT_FALSE(Utilities::IsInFrustum({150.0f, 0.0f, 0.0f}, *cam));  // beyond the far plane
    // At a distance of 10 a 60 degree view reaches 10 * tan(30) = 5.8 up and down, so a height of
    // 20 is well outside. The 540 x 960 frame is narrower than it is tall, so sideways the limit
    // is only about 3.2.
    EXPECT_FALSE(Utilities::IsInFrustum({10.0f, 20.0f, 0.0f}, *cam));  // above the 60 degree view
    EXPECT_FALSE(Utilities::IsInFrustum({10.0f, 0.0f, 20.0f}, *cam));  // off to the side
    // Agrees with the plane set taken from the camera's matrices.
    const auto planes = Utilities::FrustumPlanes(cam->projectionMatrix() * cam->worldToCameraMatrix());
    for (const eng::Vec3 p : {eng::Vec3{10, 0, 0}, eng::Vec3{10, 20, 0}, eng::Vec3{-1, 0, 0}})
        EXPECT_EQ(Utilities::IsInFrustum(p, planes), Utilities::IsInFrustum(p, *cam));
}

}  // namespace
