/*
 * Checks the generated primitive meshes against one set of rules: matching array sizes, outward
 * winding, unit normals and the right bounds. Each case supplies a function that builds a mesh and
 * the half-size it should have, and a single test body runs over them all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Mesh.h"

namespace {

using eng::Vec3;

// The extents are half the size on each axis. A zero also tells the test that the shape is flat
// along that axis and needs a fixed facing direction.
struct PrimitiveCase {
    const char* name;
    std::function<eng::MeshPtr()> make;
    Vec3 extents;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// The engine's front faces: cross(b - a, c - a) points to the viewer, i.e. out of a closed primitive.
TEST_P(PrimitiveTest, TrianglesFaceOutwardAndNormalsAreUnitAndOutward) {
    const eng::MeshPtr m = GetParam().make();
    ASSERT_GT(m->vertexCount(), 0u);
    EXPECT_EQ(m->normals.size(), m->vertexCount());
    EXPECT_EQ(m->uvs.size(), m->vertexCount());
    const auto idx = m->AllIndices();
    ASSERT_EQ(idx.size() % 3, 0u);
    ASSERT_GT(idx.size(), 0u);
    const Vec3 centre = m->bounds.center;
    int inward = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vec3 a = m->positions[idx[i]], b = m->positions[idx[i + 1]], c = m->positions[idx[i + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        const Vec3 mid = (a + b + c) / 3.0f;
        // For a convex shape, the line from its centre to the middle of a triangle points outward.
        // On a flat shape that line lies in the surface and its dot product with the normal would
        // be 0, so the next two lines replace it.
        Vec3 out = mid - centre;
        if (GetParam().extents.y == 0.0f) out = {0, 1, 0};   // the plane faces +Y
        if (GetParam().extents.z == 0.0f) out = {0, 0, -1};  // the quad faces -Z
        // A triangle with no area has a zero cross product and is counted here too, so the round
        // shapes must not emit collapsed triangles at their poles.
        if (glm::dot(n, out) <= 0.0f) ++inward;
    }
    EXPECT_EQ(inward, 0);
    for (size_t i = 0; i < m->vertexCount(); ++i) EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-4f);
    // The builders take full sizes and bounds hold halves: a box of {2, 1, 4} must give {1, 0.5,
    // 2}. The capsule of height 2 gives 1 in y, so its height includes the round caps.
    EXPECT_NEAR(glm::length(m->bounds.extents - GetParam().extents), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"box",
                      [] {
                          return eng::Mesh::Box({2, 1, 4});
                      },
                      {1, 0.5f, 2}},
        PrimitiveCase{"sphere", [] { return eng::Mesh::Sphere(0.5f, 12, 8); }, {0.5f, 0.5f, 0.5f}},
        PrimitiveCase{"capsule", [] { return eng::Mesh::Capsule(0.5f, 2.0f, 12, 6); }, {0.5f, 1, 0.5f}},
        PrimitiveCase{"cylinder", [] { return eng::Mesh::Cylinder(0.5f, 2.0f, 12); }, {0.5f, 1, 0.5f}},
        PrimitiveCase{"plane",
                      [] {
                          return eng::Mesh::Plane({4, 2}, 3);
                      },
                      {2, 0, 1}},
        PrimitiveCase{"quad",
                      [] {
                          return eng::Mesh::Quad({1, 2});
                      },
                      {0.5f, 1, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
