/*
 * Checks the renderers that build or reshape geometry on the CPU: lines, trails, skinned meshes
 * and billboards. The drawing tests hand CollectDraws a view made of position, forward and up,
 * then measure the vertices in the returned items, so nothing needs a graphics context. The trail
 * test runs frames instead, because trails gather points as time passes.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;

class StripRendererTest : public testing_support::EngineTest {};

TEST_F(StripRendererTest, LineFacesTheCameraWithWidthAndColourFromItsCurves) {
    auto* line = world().CreateGameObject("Line")->AddComponent<eng::LineRenderer>();
    // The spacing is uneven on purpose. By distance the middle point is at 1 / 4 of the line, by
    // index it would be at 1 / 2, so the checks below can tell the two apart.
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    line->widthMultiplier = 0.5f;
    line->widthCurve = eng::AnimationCurve::Linear(0, 1, 1, 0);
    line->colorGradient = eng::Gradient({{eng::Color::Red(), 0}, {eng::Color::Blue(), 1}}, {});
    std::vector<eng::DrawItem> items;
    line->CollectDraws({{0, 0, -10}, {0, 0, 1}, {0, 1, 0}}, items);
    ASSERT_EQ(items.size(), 1u);
    const eng::MeshData& m = *items[0].mesh;
    // Each of the three points gives a pair of vertices, one on each side, and each of the two
    // segments gives two triangles: 2 * 2 * 3 = 12 indices.
    ASSERT_EQ(m.vertexCount(), 6u);
    ASSERT_EQ(m.AllIndices().size(), 12u);
    // Seen from -Z, a line along X widens along Y.
    EXPECT_NEAR(std::abs(m.positions[0].y - m.positions[1].y), 0.5f, 1e-4f);
    EXPECT_NEAR(m.positions[0].z, 0.0f, 1e-5f);
    // The middle point sits a quarter along the length: width 0.375, colour a quarter to blue.
    EXPECT_NEAR(std::abs(m.positions[2].y - m.positions[3].y), 0.375f, 1e-4f);
    EXPECT_NEAR(m.colors[2].b, 0.25f, 1e-3f);
    // The width curve reaches 0 at the end, so the last pair falls together in one point.
    EXPECT_NEAR(std::abs(m.positions[4].y - m.positions[5].y), 0.0f, 1e-4f);
}

TEST_F(StripRendererTest, LocalSpaceLineFollowsItsTransform) {
    auto* g = world().CreateGameObject("Line");
    auto* line = g->AddComponent<eng::LineRenderer>();
    line->useWorldSpace = false;
    line->SetPositions({{0, 0, 0}, {0, 0, 1}});
    g->transform().SetPosition({5, 0, 0});
    // The stored point (0, 0, 1) is moved by the object's position (5, 0, 0) only because world
    // space is off.
    EXPECT_EQ(line->WorldPositions()[1], Vec3(5, 0, 1));
    eng::log::Capture capture;
    // The line has two points, so index 7 is out of range and must be reported with a warning.
    line->SetPosition(7, {0, 0, 0});
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "SetPosition(7)"));
}

TEST_F(StripRendererTest, TrailSamplesTheMovingObjectAndForgetsOldPoints) {
    auto* g = world().CreateGameObject("Comet");
    auto* trail = g->AddComponent<eng::TrailRenderer>();
    trail->time = 0.25f;
    for (int i = 0; i < 10; ++i) {
        // The object moves before each frame, so that the frame samples its new position.
        g->transform().SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);
    }
    // 60 frames a second: points younger than 0.25 s are the last 15 frames' worth, here all ten... minus
    // age.
    EXPECT_GE(trail->positionCount(), 10);
    g->transform().SetPosition({20, 0, 0});
    for (int i = 0; i < 30; ++i) Frames(1);  // half a second standing still
    EXPECT_EQ(trail->positionCount(), 1) << "only the head remains once the object stops";
    EXPECT_EQ(trail->GetPosition(0), Vec3(20, 0, 0));
}

TEST_F(StripRendererTest, SkinnedRendererBendsWithItsBonesAndRebuildsOnlyWhenPosed) {
    auto* root = world().CreateGameObject("Worm");
    // Root, B0 and B1 form a chain, with the joint of B1 one unit above B0. Turning B1 therefore
    // swings whatever is bound to it around (0, 1, 0).
    auto* b0 = world().CreateGameObject("B0", &root->transform());
    auto* b1 = world().CreateGameObject("B1", &b0->transform());
    b1->transform().SetLocalPosition({0, 1, 0});
    auto mesh = std::make_shared<eng::MeshData>();
    mesh->positions = {{0, 0, 0}, {0, 2, 0}, {0.1f, 2, 0}};
    mesh->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh->submeshes = {{0, 1, 2}};
    // w0 keeps its defaults and stands for a vertex held by bone 0; w1 only switches the first
    // bone index to 1.
    eng::BoneWeight w0, w1;
    w1.bone = {1, 0, 0, 0};
    mesh->boneWeights = {w0, w1, w1};
    // Taken before any bone is turned, since a bind pose is the inverse of the bone's rest matrix.
    // B0 rests at the origin, so the identity serves for it.
    mesh->bindPoses = {eng::Mat4(1.0f), glm::inverse(b1->transform().localToWorldMatrix())};
    mesh->RecalculateBounds();
    auto* smr = root->AddComponent<eng::SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    // The order must match both the bone indices in the weights and the bind poses.
    smr->bones = {&b0->transform(), &b1->transform()};
    smr->SetSharedMaterial(std::make_shared<eng::Material>());
    EXPECT_NEAR(glm::length(smr->BakeMesh().positions[1] - Vec3(0, 2, 0)), 0.0f, 1e-5f);
    // The tip at (0, 2, 0) is (0, 1, 0) relative to the joint. A quarter turn makes that one unit
    // sideways, and adding the joint back gives y = 1 and x of size 1.
    b1->transform().SetLocalEulerAngles({0, 0, 90});  // the upper bone turns a quarter about Z
    const eng::MeshData baked = smr->BakeMesh();
    EXPECT_NEAR(glm::length(baked.positions[0]), 0.0f, 1e-5f) << "bone 0's vertex stays";
    EXPECT_NEAR(baked.positions[1].y, 1.0f, 1e-4f) << "the tip swings down to the joint's height";
    EXPECT_NEAR(std::abs(baked.positions[1].x), 1.0f, 1e-4f);

    std::vector<eng::DrawItem> items;
    smr->CollectDraws({}, items);
    const uint64_t v1 = items[0].mesh->version;
    // CollectDraws appends, so without clearing items[0] would still be the earlier item and the
    // version check would prove nothing.
    items.clear();
    smr->CollectDraws({}, items);
    EXPECT_EQ(items[0].mesh->version, v1) << "an unchanged pose is not baked again";
    b1->transform().SetLocalEulerAngles({0, 0, 45});
    items.clear();
    smr->CollectDraws({}, items);
    EXPECT_GT(items[0].mesh->version, v1);
}

TEST_F(StripRendererTest, BillboardTurnsToFaceTheCamera) {
    auto* g = world().CreateGameObject("Sprite");
    g->transform().SetPosition({0, 0, 10});
    auto* bb = g->AddComponent<eng::Billboard>();
    // Looks at the sprite from the front, from the side, and from behind and above, so it must
    // turn about more than one axis.
    for (Vec3 camPos : {Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(0, 5, 15)}) {
        std::vector<eng::DrawItem> items;
        const Vec3 fwd = glm::normalize(Vec3(0, 0, 10) - camPos);
        bb->CollectDraws({camPos, fwd, {0, 1, 0}}, items);
        ASSERT_EQ(items.size(), 1u);
        const eng::MeshData& m = *items[0].mesh;
        const auto idx = m.AllIndices();
        // The vertices are in model space. The model matrix must be applied before they can be
        // compared with the camera position.
        const auto tw = [&](const Vec3& p) { return Vec3(items[0].model * eng::Vec4(p, 1)); };
        const Vec3 a = tw(m.positions[idx[0]]), b = tw(m.positions[idx[1]]), c = tw(m.positions[idx[2]]);
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        // The winding gives the front side. The direction is measured from a corner and not from
        // the sprite's centre, so the dot product falls a little short of 1; 0.99 allows about 8
        // degrees.
        EXPECT_GT(glm::dot(n, glm::normalize(camPos - a)), 0.99f) << "front face towards the camera";
    }
}

}  // namespace
