// Path drawing in a small level: the gunner at the origin facing +Z, the main camera above and behind it, a
// line with a three-key width curve and a drawing controller with no delay between points.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "characters/IOutline.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "shooting/CurvedLineRenderer.h"
#include "shooting/DrawManager.h"
#include "shooting/PathHint.h"
#include "shooting/gunner/GunnerTestSupport.h"

namespace {

using eng::Vec3;

// Counts switch-ons only, so a second SetOutline(true) on an outline that is already on shows up
// as 2, while outlineEnabled alone would hide the repeat.
class OutlinedTarget : public eng::Component, public IOutline {
public:
    int turnedOn = 0;
    void SetOutline(bool state) override {
        outlineEnabled = state;
        if (state) ++turnedOn;
    }
};

// The base level supplies gunner and camera; this adds a drawn line and its controller. The tests
// call Draw or OnHold directly, so no touch input takes part.
class DrawLevel : public gunner_test::GunnerLevel {
protected:
    DrawManager* draw = nullptr;
    CurvedLineRenderer* line = nullptr;
    eng::LineRenderer* strip = nullptr;
    std::vector<std::vector<Vec3>> completed;

    void SetUp() override {
        GunnerLevel::SetUp();
        rig->mainCamera->transform().SetPosition({0.0f, 6.0f, -6.0f});
        eng::GameObject* l = world().CreateGameObject("Drawn Line");
        strip = l->AddComponent<eng::LineRenderer>();
        // Three keys, because the drawing moves the key at index 1 along the stroke, and that key
        // needs a neighbour on either side.
        strip->widthCurve = eng::AnimationCurve({{0.0f, 0.3f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
        line = l->AddComponent<CurvedLineRenderer>();
        line->lineRenderer.Reset(strip);
        draw = world().CreateGameObject("Drawing")->AddComponent<DrawManager>();
        draw->drawedLine.Reset(line);
        draw->drawEnabled = true;
        // The tests offer several points within one frame. With a delay above zero, offers made
        // back to back could be turned away for their timing and not for their position.
        draw->drawDelay = 0.0f;
        draw->drawHeight = 0.3f;
        draw->drawMaxLenght = 6.0f;
        // Stores a copy of each finished stroke, since the line's own points are cleared on
        // release.
        draw->onDrawCompleted.Subscribe([this](const std::vector<Vec3>& p) { completed.push_back(p); });
        Frames(1);
    }
    void TearDown() override {
        // The instance is static and outlives the level, so it is cleared before the base class
        // takes the world down.
        DrawManager::instance = nullptr;
        GunnerLevel::TearDown();
    }
    // Where an offer at `ground` ends up: lifted toward the camera by drawHeight.
    Vec3 Lifted(const Vec3& ground) const {
        // With the camera at (0, 6, -6) and ground (0, 0, 3), the direction is (0, 6, -9) over its
        // length 10.82. Times 0.3 that gives (0, 0.17, -0.25), so the point ends near (0, 0.17,
        // 2.75).
        return ground + glm::normalize(rig->mainCamera->transform().position() - ground) * draw->drawHeight;
    }
    // Calls GetPoints before counting, so that linePositions reflects the current points and not
    // those of an earlier read.
    size_t Points() {
        line->GetPoints();
        return line->linePositions.size();
    }
};

TEST_F(DrawLevel, TheFirstPointOfAStrokeBringsTheAnchorAboveThePlayer) {
    draw->Draw({0.0f, 0.0f, 3.0f});
    ASSERT_EQ(Points(), 2u);
    // The anchor is raised straight up by drawHeight, unlike the offered points, which are lifted
    // toward the camera.
    const Vec3 anchor = gunner->transform().position() + Vec3{0.0f, 0.3f, 0.0f};
    EXPECT_NEAR(glm::distance(line->linePositions[0], anchor), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(line->linePositions[1], Lifted({0.0f, 0.0f, 3.0f})), 0.0f, 1e-5f);
    // The stretch from the anchor to the first offered point already counts toward the stroke
    // length, here about 2.75 of the 6 allowed.
    EXPECT_NEAR(draw->drawLenght, glm::distance(anchor, Lifted({0.0f, 0.0f, 3.0f})), 1e-5f);
}

TEST_F(DrawLevel, OffersTooCloseOrNotInFrontOfThePlayerAreRefused) {
    draw->Draw({0.0f, 0.0f, 3.0f});
    draw->Draw({0.0f, 0.0f, 3.1f});  // under 0.15 from the last point
    EXPECT_EQ(Points(), 2u);
    draw->Draw({0.0f, 0.0f, 0.5f});   // less than a unit in front
    draw->Draw({2.0f, 0.0f, -2.0f});  // behind
    EXPECT_EQ(Points(), 2u);
    // About 0.7 from the last accepted point and well in front, so it passes both checks. It also
    // shows that refused offers do not end the stroke.
    draw->Draw({0.5f, 0.0f, 3.5f});
    EXPECT_EQ(Points(), 3u);
}

TEST_F(DrawLevel, ReleasingHandsThePointsOutAndClearsTheLine) {
    draw->OnHold(false, {});
    EXPECT_TRUE(completed.empty()) << "an empty line raises nothing";
    draw->OnHold(true, eng::RaycastHit{.point = {0.0f, 0.0f, 3.0f}});
    draw->OnHold(true, eng::RaycastHit{.point = {0.5f, 0.0f, 4.0f}});
    draw->OnHold(false, {});
    ASSERT_EQ(completed.size(), 1u);
    // Two offers give three points, because the first one brought the anchor with it.
    EXPECT_EQ(completed[0].size(), 3u);
    EXPECT_EQ(Points(), 0u);
    EXPECT_EQ(strip->positionCount(), 0);
    EXPECT_FLOAT_EQ(draw->drawLenght, 0.0f);
    // Destruction needs a frame to take effect, so the children are looked at only afterwards.
    Frames(1);
    EXPECT_TRUE(line->transform().children().empty()) << "the point objects are destroyed";
}

TEST_F(DrawLevel, AClearedFullStrokeLetsTheNextStrokeDraw) {
    // The first offer makes the stroke about 1.76 long and each later one adds about 1. The sixth,
    // at z = 7, brings it to about 6.7, past the limit of 6, and the remaining offers add nothing.
    for (float z = 2.0f; z < 12.0f; z += 1.0f) draw->Draw({0.0f, 0.0f, z});
    ASSERT_GE(draw->drawLenght, draw->drawMaxLenght);
    const size_t full = Points();
    draw->Draw({0.0f, 0.0f, 14.0f});
    EXPECT_EQ(Points(), full) << "a full stroke takes nothing more";

    // Clearing has to reset the length together with the points. A length left at its maximum
    // would make the next offer look like part of a full stroke.
    draw->ClearDraw();
    EXPECT_EQ(Points(), 0u);
    draw->Draw({0.0f, 0.0f, 3.0f});
    EXPECT_EQ(Points(), 2u);
}

TEST_F(DrawLevel, TheWidthCurvesSecondKeyFollowsTheStrokeLength) {
    draw->Draw({0.0f, 0.0f, 1.5f});
    // The factor reaches 1 at a third of the maximum length, here 2. This stroke is about 1.27
    // long, so f is about 0.64 and the key moves to about 0.948.
    const float f = std::clamp(draw->drawLenght / (draw->drawMaxLenght / 3.0f), 0.0f, 1.0f);
    ASSERT_EQ(strip->widthCurve.length(), 3);
    EXPECT_NEAR(strip->widthCurve.keys()[1].time, 0.86f + 0.139f * f, 1e-5f);
    EXPECT_FLOAT_EQ(strip->widthCurve.keys()[1].value, 1.0f);
}

TEST_F(DrawLevel, AWidthCurveWithOneKeyIsLeftAsItIs) {
    // With a single key there is no index 1 to move, so drawing must leave the curve alone and
    // still add its points.
    strip->widthCurve = eng::AnimationCurve({{0.0f, 0.7f}});
    draw->Draw({0.0f, 0.0f, 3.0f});
    draw->Draw({0.0f, 0.0f, 4.0f});
    EXPECT_EQ(Points(), 3u);
    ASSERT_EQ(strip->widthCurve.length(), 1);
    EXPECT_FLOAT_EQ(strip->widthCurve.keys()[0].value, 0.7f);
}

class DrawHighlight : public DrawLevel {
protected:
    OutlinedTarget* target = nullptr;
    void SetUp() override {
        DrawLevel::SetUp();
        eng::GameObject* t = world().CreateGameObject("Target");
        t->transform().SetPosition({0.0f, 0.5f, 4.0f});
        // Centred at z = 4 and 0.4 deep, the box spans z 3.8 to 4.2, so a stroke from z = 2.5 to z
        // = 5.5 passes right through it.
        t->AddComponent<eng::BoxCollider>()->SetSize({3.0f, 3.0f, 0.4f});
        target = t->AddComponent<OutlinedTarget>();
        Frames(1);
    }
};

TEST_F(DrawHighlight, APathOverATargetOutlinesItOnce) {
    // Set by hand because no bullet has been fired. The sweep needs this radius, as the next test
    // shows.
    draw->bulletRadius = 0.12f;
    draw->Draw({0.0f, 0.0f, 2.5f});
    draw->Draw({0.0f, 0.0f, 5.5f});  // the sweep back to the last point crosses the target
    EXPECT_EQ(target->turnedOn, 1);
    draw->Draw({0.2f, 0.0f, 3.0f});  // crosses it again: already outlined
    EXPECT_EQ(target->turnedOn, 1);
}

TEST_F(DrawHighlight, WithoutAGunOrAKnownBulletNothingIsSwept) {
    draw->Draw({0.0f, 0.0f, 2.5f});
    draw->Draw({0.0f, 0.0f, 5.5f});  // no bullet seen yet: its size is unknown
    EXPECT_EQ(target->turnedOn, 0);
    draw->ClearDraw();
    draw->bulletRadius = 0.12f;
    // Now the radius is known but the gun is missing, so each of the two conditions is tried
    // alone.
    gunner->currentGun.Reset();
    draw->Draw({0.0f, 0.0f, 2.5f});
    draw->Draw({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(target->turnedOn, 0);
    EXPECT_EQ(Points(), 3u) << "the drawing itself goes on";
}

// The baked strip is kept in the line object's own space: drawn through the object's placement it lands
// exactly where the live strip was in the world, whatever the object's rotation and scale.
TEST_F(DrawLevel, TheBakedMeshLandsWhereTheLineWas) {
    line->transform().SetPosition({1.0f, 2.0f, 3.0f});
    // Rotation on three axes and an uneven scale make a wrong or skipped conversion to the
    // object's space visible in the positions.
    line->transform().SetEulerAngles({30.0f, 50.0f, 70.0f});
    line->transform().SetLocalScale({2.0f, 0.5f, 1.5f});
    auto* filter = line->gameObject().AddComponent<eng::MeshFilter>();
    line->outputMeshFilter.Reset(filter);
    for (Vec3 p : {Vec3{0, 1, 2}, Vec3{1, 1, 4}, Vec3{0, 2, 6}}) {
        eng::GameObject* g = world().CreateGameObject("P", &line->transform());
        g->transform().SetPosition(p);
        line->linePoints.emplace_back(g->AddComponent<CurvedLinePoint>());
    }
    eng::GameObject* camObject = world().CreateGameObject("Bake Camera");
    camObject->transform().SetPosition({-3.0f, 5.0f, -4.0f});
    camObject->transform().LookAt(Vec3{0.0f, 1.0f, 4.0f});
    eng::Camera* cam = camObject->AddComponent<eng::Camera>();
    line->GetPoints();
    line->BakeMesh(cam);
    Frames(4);
    ASSERT_TRUE(filter->mesh);
    // Built after the bake, from the same points and camera, as the world-space reference for the
    // baked vertices.
    const std::shared_ptr<eng::MeshData> expected = line->BuildStrip(*cam);
    ASSERT_EQ(filter->mesh->positions.size(), expected->positions.size());
    ASSERT_FALSE(expected->positions.empty());
    const eng::Mat4& toWorld = line->transform().localToWorldMatrix();
    float worst = 0.0f;
    for (size_t i = 0; i < expected->positions.size(); ++i) {
        // The fourth component is 1 so that the object's position is applied as well as its
        // rotation and scale.
        const Vec3 back = Vec3(toWorld * eng::Vec4(filter->mesh->positions[i], 1.0f));
        worst = std::max(worst, glm::distance(back, expected->positions[i]));
    }
    EXPECT_LT(worst, 1e-4f);
    // Once the mesh is baked, the live line is switched off so that the stroke is not shown twice.
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(strip->enabled());
}

}  // namespace

namespace {

// Adds a second line that shows the finished stroke after the drawn one is cleared. PathHint sits
// on the controller's object and is wired to both.
class HintLevel : public DrawLevel {
protected:
    PathHint* hint = nullptr;
    CurvedLineRenderer* hintLine = nullptr;
    void SetUp() override {
        DrawLevel::SetUp();
        eng::GameObject* h = world().CreateGameObject("Hint Line");
        h->AddComponent<eng::LineRenderer>();
        hintLine = h->AddComponent<CurvedLineRenderer>();
        hint = draw->gameObject().AddComponent<PathHint>();
        hint->drawManager.Reset(draw);
        hint->hintLine.Reset(hintLine);
        Frames(1);
    }
    size_t HintPoints() {
        hintLine->GetPoints();
        return hintLine->linePositions.size();
    }
};

TEST_F(HintLevel, DrawingIsOnOnlyWhileTheGunnerStandsReady) {
    RunGame();
    Frames(1);
    gunner->SetPlayerEngaged(false);
    // PathHint is given a frame after each change of state before drawEnabled is read.
    Frames(1);
    EXPECT_FALSE(draw->drawEnabled);
    EnterArea();
    Frames(1);
    EXPECT_TRUE(draw->drawEnabled);
    Release();
    Frames(1);
    EXPECT_FALSE(draw->drawEnabled) << "the wind-up and the flight keep the finger for steering";
}

TEST_F(HintLevel, AFinishedStrokeStaysWhileItsShotFlies) {
    EnterArea();
    Frames(1);
    draw->OnHold(true, eng::RaycastHit{.point = {0.0f, 0.0f, 3.0f}});
    draw->OnHold(true, eng::RaycastHit{.point = {0.5f, 0.0f, 4.0f}});
    draw->OnHold(false, {});
    // The release cleared the drawn line, so these three points are the hint's own.
    EXPECT_EQ(HintPoints(), 3u);
    Release();
    GameSeconds(0.6);
    ASSERT_TRUE(LiveBullet());
    EXPECT_TRUE(hint->showing());
    EXPECT_EQ(HintPoints(), 3u);
}

TEST_F(HintLevel, AStrokeWhoseReleaseFiredNothingGoes) {
    EnterArea();
    Frames(1);
    draw->OnHold(true, eng::RaycastHit{.point = {0.0f, 0.0f, 3.0f}});
    draw->OnHold(false, {});
    EXPECT_TRUE(hint->showing());
    // The grace runs on real time. The extra 0.1 s puts the check clearly past its end.
    RealSeconds(PathHint::kShotGraceSeconds + 0.1);
    EXPECT_FALSE(hint->showing()) << "a release that fired nothing takes the hint away";
    EXPECT_EQ(HintPoints(), 0u);
}

}  // namespace
