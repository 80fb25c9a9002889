// Canvas elements anchored to points of the 3D world: placed over the projected point at every layout,
// following a target as its child would, and left out of drawing and hit tests while the point cannot be
// seen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/WorldAnchor.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using ui_test::UiTest;

class WorldAnchorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();  // a 1000 × 800 screen, one pixel per canvas unit
        eng::GameObject* cam = world().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<eng::Camera>();  // at the origin, looking down +Z
        target = world().CreateGameObject("Target");
        target->transform().SetPosition({0.0f, 0.0f, 10.0f});
        marker = Box(root, 100, 100, 40, 40, "Marker");
        marker->anchoredPosition = {0.0f, 0.0f};  // anchored: no offset from the point
        image = Img(marker);
        anchor = marker->gameObject().AddComponent<eng::WorldAnchor>();
    }

    // Where the screen shows a world point through the camera (pixels, top-left origin).
    Vec2 Expected(const Vec3& world) const {
        const Vec3 v = camera->WorldToViewportPoint(world);
        return {v.x * 1000.0f, 800.0f - v.y * 800.0f};
    }
    Vec2 Centre() const {
        const eng::ClipRectF b = marker->ScreenBounds();
        return {b.x + b.width * 0.5f, b.y + b.height * 0.5f};
    }
    bool Drawn() {
        for (const auto& v : ui.drawList().vertices)
            if (v.color.a > 0.0f) return true;
        return false;
    }
    ::testing::AssertionResult At(const Vec2& p) const {
        const Vec2 c = Centre();
        if (std::abs(c.x - p.x) < 0.01f && std::abs(c.y - p.y) < 0.01f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "centre (" << c.x << ", " << c.y << "), expected (" << p.x << ", " << p.y << ")";
    }

    eng::Camera* camera = nullptr;
    eng::GameObject* target = nullptr;
    eng::RectTransform* marker = nullptr;
    eng::UiImage* image = nullptr;
    eng::WorldAnchor* anchor = nullptr;
};

TEST_F(WorldAnchorTest, WithoutAPointTheRectanglePlacesTheElement) {
    marker->anchoredPosition = {100.0f, 100.0f};
    Frames(1);
    EXPECT_TRUE(At({100.0f, 700.0f}));
    marker->anchoredPosition = {0.0f, 0.0f};
    anchor->Pin({2.0f, 1.0f, 10.0f});
    Frames(1);
    EXPECT_TRUE(At(Expected({2.0f, 1.0f, 10.0f})));
    anchor->Release();
    marker->anchoredPosition = {100.0f, 100.0f};
    Frames(1);
    EXPECT_TRUE(At({100.0f, 700.0f}));
    EXPECT_TRUE(Drawn());
}

TEST_F(WorldAnchorTest, FollowsItsTargetAsAChildWouldMoveTurnAndScaleWithIt) {
    anchor->Follow(&target->transform(), {1.0f, 2.0f, 10.0f});  // one unit right of the target, two up
    Frames(1);
    EXPECT_TRUE(At(Expected({1.0f, 2.0f, 10.0f})));
    EXPECT_TRUE(anchor->shown());

    target->transform().SetPosition({-3.0f, 0.0f, 14.0f});
    Frames(1);
    EXPECT_TRUE(At(Expected({-2.0f, 2.0f, 14.0f})));

    // A quarter turn about up carries the right-hand offset to the target's new right (world -Z).
    target->transform().SetRotation(eng::Euler({0.0f, 90.0f, 0.0f}));
    target->transform().SetLocalScale(Vec3{2.0f});
    Frames(1);
    const Vec3 expected = target->transform().TransformPoint({1.0f, 2.0f, 0.0f});
    EXPECT_TRUE(At(Expected(expected)));
    EXPECT_NEAR(expected.y, 4.0f, 1e-4f);
}

TEST_F(WorldAnchorTest, AnchoredPositionIsAnOffsetInCanvasUnitsAndKeepsItsValue) {
    canvas->scaleFactor = 2.0f;                 // two pixels per canvas unit
    marker->anchoredPosition = {10.0f, 35.0f};  // right and up, as a float-up animation moves it
    anchor->Pin({0.0f, 0.0f, 10.0f});
    Frames(1);
    const Vec2 p = Expected({0.0f, 0.0f, 10.0f});
    EXPECT_TRUE(At({p.x + 20.0f, p.y - 70.0f}));
    EXPECT_EQ(marker->anchoredPosition, (Vec2{10.0f, 35.0f})) << "the field stays what its owner wrote";
    EXPECT_NEAR(marker->ScreenBounds().width, 80.0f, 0.01f) << "its size stays in canvas units";
}

TEST_F(WorldAnchorTest, UnderAMovedAndScaledParentThePivotStillLandsOnThePoint) {
    eng::RectTransform* holder = Box(root, 700, 200, 300, 300, "Holder");
    holder->transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    marker->transform().SetParent(&holder->transform(), false);
    anchor->Pin({-1.5f, 0.5f, 8.0f});
    Frames(1);
    EXPECT_TRUE(At(Expected({-1.5f, 0.5f, 8.0f})));
}

TEST_F(WorldAnchorTest, AGivenCameraProjectsThroughItsViewportRect) {
    eng::GameObject* other = world().CreateGameObject("Side Camera");
    auto* side = other->AddComponent<eng::Camera>();
    side->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half of the screen
    other->transform().SetPosition({0.0f, 0.0f, -5.0f});
    anchor->camera = side;
    anchor->Pin({0.0f, 0.0f, 10.0f});  // straight ahead of it: the middle of its half
    Frames(1);
    EXPECT_TRUE(At({750.0f, 400.0f}));
}

struct SizeCase {
    float distance;
    float height;  // expected on screen, pixels
};

class WorldAnchorSized : public WorldAnchorTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WorldAnchorSized, TakesItsWorldHeightAtThePointWithinItsLimitsScaledAboutThePoint) {
    // 40 canvas units tall; one world unit tall at the point, within 0.5 and 2 times its own size. The camera
    // sees 2·d·tan 30° units over the screen's 800 pixels at a distance d.
    anchor->worldHeight = 1.0f;
    anchor->sizeLimits = {0.5f, 2.0f};
    const SizeCase c = GetParam();
    anchor->Pin({1.0f, 0.5f, c.distance});
    Frames(1);
    EXPECT_NEAR(marker->ScreenBounds().height, c.height, 0.05f);
    EXPECT_NEAR(marker->ScreenBounds().width, c.height, 0.05f) << "square stays square";
    EXPECT_TRUE(At(Expected({1.0f, 0.5f, c.distance}))) << "the centre stays on the point";
    EXPECT_EQ(marker->transform().localScale(), Vec3{1.0f})
        << "the scale is the layout's, not the transform's";
}

INSTANTIATE_TEST_SUITE_P(Distances, WorldAnchorSized,
                         ::testing::Values(SizeCase{10.0f, 800.0f / (20.0f * 0.57735027f)},  // 69.3 px
                                           SizeCase{20.0f, 800.0f / (40.0f * 0.57735027f)},  // 34.6 px
                                           SizeCase{100.0f, 20.0f},                          // at least half
                                           SizeCase{2.0f, 80.0f}));                          // at most twice

struct HiddenCase {
    const char* name;
    std::function<void(eng::GameObject& camera, eng::GameObject& target)> hide;
};

class WorldAnchorHidden : public WorldAnchorTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(WorldAnchorHidden, IsNeitherDrawnNorHitWhileThePointCannotBeSeen) {
    image->raycastTarget = true;
    anchor->Follow(&target->transform(), {0.0f, 1.0f, 10.0f});
    Frames(1);
    ASSERT_TRUE(Drawn());
    const Vec2 at = Centre();
    ASSERT_EQ(ui.Raycast(at), image);

    GetParam().hide(camera->gameObject(), *target);
    Frames(1);
    EXPECT_FALSE(anchor->shown());
    EXPECT_FALSE(Drawn());
    EXPECT_EQ(ui.Raycast(at), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldAnchorHidden,
    ::testing::Values(
        HiddenCase{"BehindTheCamera",
                   [](eng::GameObject& cam, eng::GameObject&) {
                       cam.transform().SetRotation(eng::Euler({0.0f, 180.0f, 0.0f}));
                   }},
        HiddenCase{"NearerThanTheNearPlane",
                   [](eng::GameObject& cam, eng::GameObject&) {
                       cam.transform().SetPosition({0.0f, 1.0f, 9.9f});
                   }},
        HiddenCase{"TargetInactive", [](eng::GameObject&, eng::GameObject& who) { who.SetActive(false); }},
        HiddenCase{"TargetDestroyed",
                   [](eng::GameObject&, eng::GameObject& who) { who.world().Destroy(&who); }},
        HiddenCase{"NoCamera", [](eng::GameObject& cam, eng::GameObject&) { cam.SetActive(false); }}),
    [](const ::testing::TestParamInfo<HiddenCase>& param) { return std::string(param.param.name); });

TEST_F(WorldAnchorTest, ShowsAgainOnceThePointComesBackIntoView) {
    anchor->Follow(&target->transform(), {0.0f, 1.0f, 10.0f});
    target->SetActive(false);
    Frames(1);
    EXPECT_FALSE(Drawn());
    target->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Drawn());
    EXPECT_TRUE(At(Expected({0.0f, 1.0f, 10.0f})));
}

}  // namespace
