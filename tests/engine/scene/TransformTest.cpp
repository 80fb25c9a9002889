/*
 * Checks the arithmetic and the tree rules of transforms: how poses combine from parent to child,
 * what changing the parent keeps, and how children are found by path or name. Objects are made in
 * a fresh world for each test, and vectors are compared with a small tolerance because rotations
 * leave rounding errors.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

void ExpectVec(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class Transforms : public testing_support::EngineTest {
protected:
    eng::Transform& Make(const char* name, eng::Transform* parent = nullptr) {
        return world().CreateGameObject(name, parent)->transform();
    }
};

TEST_F(Transforms, WorldPoseComposesParentRotationScaleAndPosition) {
    auto& parent = Make("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(eng::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    auto& child = Make("child", &parent);
    child.SetLocalPosition({0, 0, 1});
    ExpectVec(child.position(), {12, 0, 0});  // forward of the parent is +X, scaled by 2
    ExpectVec(child.forward(), eng::kRight);
    ExpectVec(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    // Relative to the parent this point is (0, 4, 0); the turn about Y leaves it alone and the
    // scale of 2 halves it to (0, 2, 0).
    child.SetPosition({10, 4, 0});
    ExpectVec(child.localPosition(), {0, 2, 0});
}

TEST_F(Transforms, ReparentingKeepsOrResetsTheWorldPose) {
    auto& a = Make("a");
    a.SetPosition({1, 2, 3});
    a.SetRotation(eng::Euler(0, 45, 0));
    auto& b = Make("b");
    b.SetPosition({5, 0, 0});
    // With `true` the world position is kept and the local one is recomputed; with `false`, as for
    // c below, the local one is kept and the object moves.
    b.SetParent(&a, true);
    ExpectVec(b.position(), {5, 0, 0});
    EXPECT_EQ(world().roots().size(), 1u);

    auto& c = Make("c");
    c.SetLocalPosition({0, 0, 1});
    c.SetParent(&a, false);
    ExpectVec(c.localPosition(), {0, 0, 1});
    ExpectVec(c.position(), a.TransformPoint({0, 0, 1}));

    c.SetParent(nullptr, true);
    ExpectVec(c.position(), a.TransformPoint({0, 0, 1}));
    // The roots are now a and c, while b is still under a.
    EXPECT_EQ(world().roots().size(), 2u);
}

TEST_F(Transforms, ParentingUnderOwnDescendantIsRefused) {
    auto& a = Make("a");
    auto& b = Make("b", &a);
    eng::log::Capture capture;
    // Accepting this would close a loop in the tree.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "descendant"));
}

TEST_F(Transforms, LookAtRotateAroundAndFind) {
    auto& a = Make("a");
    a.LookAt(eng::Vec3(0, 0, -5));
    ExpectVec(a.forward(), eng::kBack);
    a.SetPosition({1, 0, 0});
    a.RotateAround(eng::Vec3(0), eng::kUp, 90.0f);
    ExpectVec(a.position(), {0, 0, -1});
    auto& body = Make("Body", &a);
    auto& head = Make("Head", &body);
    // Find follows a path one level at a time from the object, while FindDeep searches by name at
    // any depth.
    EXPECT_EQ(a.Find("Body/Head"), &head);
    EXPECT_EQ(a.Find("Body/Nose"), nullptr);
    EXPECT_EQ(a.FindDeep("Head"), &head);
}

TEST_F(Transforms, ChangeCountGrowsForTheMovedSubtree) {
    auto& a = Make("a");
    auto& b = Make("b", &a);
    const auto before = b.changeCount();
    a.SetPosition({1, 0, 0});
    EXPECT_GT(b.changeCount(), before);
    ExpectVec(b.position(), {1, 0, 0});
}

}  // namespace
