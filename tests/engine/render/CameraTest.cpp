/*
 * Checks how a camera maps between world, viewport and screen space, what its frustum keeps and
 * which camera counts as the main one. The parameterised test sends points out and back through
 * several camera setups, which proves that the conversions agree with each other but would miss a
 * flip made in both directions. The tests with fixed numbers pin down the actual orientation and
 * scale. The screen size is global state, so it is set before anything is projected and put back
 * to its default afterwards.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// One camera setup. The rect is the part of the screen drawn to, in fractions of its size as x, y,
// width and height: {0.5, 0.25, 0.5, 0.5} is the right half at middle height.
struct CameraCase {
    const char* name;
    bool orthographic;
    eng::Rect rect;
    Vec3 position;
    Vec3 euler;
};

class CameraRoundTrip : public testing_support::EngineTest,
                        public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraRoundTrip, ScreenAndViewportConversionsInvertEachOther) {
    const CameraCase& c = GetParam();
    eng::Screen::SetSize(540, 960);
    auto* cam = world().CreateGameObject("Cam")->AddComponent<eng::Camera>();
    cam->orthographic = c.orthographic;
    cam->rect = c.rect;
    cam->transform().SetPosition(c.position);
    cam->transform().SetEulerAngles(c.euler);
    // The points are given in the camera's own space with positive z, so they lie in front of it
    // whatever its position and rotation.
    for (Vec3 local : {Vec3(0, 0, 5), Vec3(1.5f, -0.7f, 8), Vec3(-2, 1, 3.5f)}) {
        const Vec3 world = cam->transform().TransformPoint(local);
        const Vec3 s = cam->WorldToScreenPoint(world);
        // Screen z is the depth along the view axis in world units, not a 0 to 1 depth value: 5
        // for the first point. ScreenToWorldPoint needs it to find the way back.
        EXPECT_NEAR(s.z, local.z, 1e-3f);
        const Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - world), 0.0f, 2e-3f) << c.name;
        const Vec3 v = cam->WorldToViewportPoint(world);
        EXPECT_NEAR(glm::length(cam->ViewportToWorldPoint(v) - world), 0.0f, 2e-3f) << c.name;
        // The screen ray through the projected point passes through the point.
        const eng::Ray ray = cam->ScreenPointToRay(Vec2(s));
        const Vec3 toPoint = world - ray.origin;
        // The dot product is the distance along the ray to the spot nearest the point, which holds
        // only for a direction of unit length. If the ray passes through the point, that spot is
        // the point itself.
        const Vec3 closest = ray.GetPoint(glm::dot(toPoint, ray.direction));
        EXPECT_NEAR(glm::length(closest - world), 0.0f, 2e-3f) << c.name;
    }
    // The checks above are all EXPECT, which never leave the test early, so a failed one does not
    // skip this reset.
    eng::Screen::ResetToDefault();
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(CameraCase{"perspective", false, {0, 0, 1, 1}, {0, 0, 0}, {0, 0, 0}},
                      CameraCase{"tilted", false, {0, 0, 1, 1}, {1, 6, -8}, {35, -20, 0}},
                      CameraCase{"split viewport", false, {0.5f, 0.25f, 0.5f, 0.5f}, {0, 2, 0}, {10, 90, 0}},
                      CameraCase{"orthographic", true, {0, 0, 1, 1}, {0, 10, 0}, {90, 0, 0}},
                      CameraCase{"rolled ortho", true, {0.1f, 0, 0.8f, 1}, {3, 1, 2}, {0, 45, 30}}),
    [](const auto& p) {
        std::string n = p.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so "split
        // viewport" becomes "split_viewport".
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

class CameraTest : public testing_support::EngineTest {
protected:
    eng::Camera* MakeCamera() {
        // A portrait screen with an aspect of 0.5; the expected centre (200, 400) and the width
        // used in the orthographic check follow from it.
        eng::Screen::SetSize(400, 800);
        return world().CreateGameObject("Cam")->AddComponent<eng::Camera>();
    }
    void TearDown() override { eng::Screen::ResetToDefault(); }
};

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndPlusXIsRightForACameraLookingDownPlusZ) {
    eng::Camera* cam = MakeCamera();
    const Vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 200.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 400.0f, 1e-2f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 200.0f);  // +X is right on screen
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 400.0f);  // +Y is up: larger screen y
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -10}).z, 0.0f);   // behind the camera
}

TEST_F(CameraTest, VerticalFieldOfViewMapsItsEdgeToTheTopOfTheScreen) {
    eng::Camera* cam = MakeCamera();
    cam->fieldOfView = 90.0f;
    // tan(45°) = 1: at 10 m, a point 10 m up lies on the top edge.
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 10, 10}).y, 1.0f, 1e-4f);
    cam->orthographic = true;
    // The orthographic size is half the visible height, so y = 4 lies on the top edge. Half the
    // width is 4 * 0.5 = 2, so x = 2 gives 0.5 + 0.5 * 2 / 2 = 1, the right edge.
    cam->orthographicSize = 4.0f;
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 4, 10}).y, 1.0f, 1e-4f);
    EXPECT_NEAR(cam->WorldToViewportPoint({2, 0, 10}).x, 0.5f + 0.5f * 2.0f / (4.0f * 0.5f), 1e-4f);
}

TEST_F(CameraTest, FrustumKeepsWhatIsInFrontAndDropsWhatIsBehindOrBeyondFar) {
    eng::Camera* cam = MakeCamera();
    cam->farClipPlane = 50.0f;
    EXPECT_TRUE(cam->IntersectsFrustum({0, 0, 10}, Vec3(0.5f)));
    EXPECT_FALSE(cam->IntersectsFrustum({0, 0, -10}, Vec3(0.5f)));
    EXPECT_FALSE(cam->IntersectsFrustum({0, 0, 60}, Vec3(0.5f)));
    EXPECT_FALSE(cam->IntersectsFrustum({40, 0, 10}, Vec3(0.5f)));
    // A large box straddling the edge still counts.
    EXPECT_TRUE(cam->IntersectsFrustum({12, 0, 10}, Vec3(10.0f)));
    // The planes face inwards: a point inside the view has a positive distance to every one of
    // them.
    for (const eng::Plane& p : cam->frustumPlanes()) EXPECT_GT(p.GetDistanceToPoint({0, 0, 10}), 0.0f);
}

TEST_F(CameraTest, TargetTextureSizeReplacesTheScreenSize) {
    eng::Camera* cam = MakeCamera();
    cam->targetTexture = std::make_shared<eng::RenderTexture>(64, 32);
    EXPECT_EQ(cam->pixelWidth(), 64);
    EXPECT_EQ(cam->pixelHeight(), 32);
    // The middle of a target 64 wide is 32; the screen's own width of 400 would have given 200.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 5}).x, 32.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    eng::Camera* untagged = MakeCamera();
    EXPECT_EQ(eng::Camera::main(), nullptr);
    auto* first = world().CreateGameObject("A")->AddComponent<eng::Camera>();
    first->gameObject().SetTag("MainCamera");
    auto* second = world().CreateGameObject("B")->AddComponent<eng::Camera>();
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(eng::Camera::main(), first);
    // A camera can drop out in two ways, and both are covered: its component is disabled here, and
    // its whole object is deactivated below.
    first->SetEnabled(false);
    EXPECT_EQ(eng::Camera::main(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(eng::Camera::main(), nullptr);
    EXPECT_NE(untagged, nullptr);
}

}  // namespace
