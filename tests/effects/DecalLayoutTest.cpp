// The decal maps' own layout: a box's faces share the whole texture square, the unwrapped copy gives every
// face texels of its own at one density over the object, and painting a shared primitive leaves the shared
// mesh alone.
#include <gtest/gtest.h>

#include "core/GameShaders.h"
#include "effects/DecalLayout.h"
#include "effects/DecalsManager.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

// Sums the UV-space area of the triangles that face along the given normal. Both vectors should be
// unit length, so the 0.9 limit accepts normals within about 26 degrees, enough to separate a
// box's faces. The mesh must carry a normal for each vertex.
float UvArea(const eng::MeshData& m, const eng::Vec3& normal) {
    float area = 0.0f;
    const auto idx = m.AllIndices();
    // Adding 2 to t, not subtracting it from the unsigned size, keeps an empty index list from
    // wrapping around.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (glm::dot(m.normals[idx[t]], normal) < 0.9f) continue;
        const eng::Vec2 a = m.uvs[idx[t]], b = m.uvs[idx[t + 1]], c = m.uvs[idx[t + 2]];
        // Half the cross product of two edges; the absolute value keeps mirrored UV triangles from
        // cancelling the others.
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}

TEST(DecalLayoutTest, ABoxSharesItsTexelsAndItsUnwrappedCopyDoesNot) {
    const eng::MeshPtr box = eng::Mesh::Box();
    EXPECT_TRUE(DecalLayout::Overlaps(*box));
    const eng::MeshData own = DecalLayout::Unwrap(*box, {4.0f, 2.0f, 1.0f});
    EXPECT_FALSE(DecalLayout::Overlaps(own));
    // Unwrapping may split vertices but must neither drop nor add triangles.
    EXPECT_EQ(own.AllIndices().size(), box->AllIndices().size());
    for (const eng::Vec2& uv : own.uvs) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
    // One density: the 4 x 2 front face gets twice the texels of the 2 x 1 side face... (4*2) / (2*1) = 4.
    EXPECT_NEAR(UvArea(own, {0, 0, 1}) / UvArea(own, {1, 0, 0}), 4.0f, 1e-3f);
    // The top is 4 x 1 and the side 2 x 1, so the ratio is 4 / 2 = 2.
    EXPECT_NEAR(UvArea(own, {0, 1, 0}) / UvArea(own, {1, 0, 0}), 2.0f, 1e-3f);
}

TEST(DecalLayoutTest, AMeshThatAlreadyHasItsOwnTexelsIsNotOverlapping) {
    eng::MeshData quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The two triangles meet along the diagonal 0-2, so a shared edge must not count as an
    // overlap.
    quad.submeshes = {{0, 1, 2, 0, 2, 3}};
    EXPECT_FALSE(DecalLayout::Overlaps(quad));
}

class DecalLayoutPaintTest : public testing_support::EngineTest {};

TEST_F(DecalLayoutPaintTest, PaintingASharedPrimitiveGivesTheObjectItsOwnCopy) {
    RegisterGameShaders();
    auto* manager = world().CreateGameObject("Decals")->AddComponent<DecalsManager>();
    Frames(1);
    const eng::MeshPtr shared = eng::Mesh::Box();
    // Copied by value: a second pointer to the same mesh would hide a change made in place.
    const std::vector<eng::Vec2> sharedUvs = shared->uvs;
    eng::GameObject* wall = world().CreateGameObject("Wall");
    wall->transform().SetLocalScale({6.0f, 3.0f, 0.3f});
    auto* filter = wall->AddComponent<eng::MeshFilter>();
    filter->mesh = shared;
    auto* r = wall->AddComponent<eng::MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<eng::Material>("Slowshot/Lit"));
    // A refused paint returns null, so stop here before the mesh checks.
    ASSERT_NE(
        manager->RenderDecal(*r, std::make_shared<eng::Image>(4, 4, eng::Color::White()), {0, 0, -1},
                             eng::kIdentity, eng::Color::Red(), {0.3f, 0.3f}, 2.0f, false, false, false),
        nullptr);
    // Compares pointers: the filter must now hold another mesh object.
    EXPECT_NE(filter->mesh, shared);
    EXPECT_FALSE(DecalLayout::Overlaps(*filter->mesh));
    EXPECT_EQ(shared->uvs, sharedUvs);
}

}  // namespace
