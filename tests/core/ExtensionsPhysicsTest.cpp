// Surface following of rigid bodies and the inside-collider test, against a real PhysicsWorld.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/Extensions.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace {

constexpr int kSurfaceLayer = 8;
constexpr int kBlockLayer = 9;
constexpr float kTilt = 20.0f;  // degrees about Z

// Drives a body along +X in every fixed step, as the game's walkers do.
class SurfaceWalker : public eng::Component {
public:
    bool damped = false;
    eng::Vec3 direction{1.0f, 0.0f, 0.0f};
    float speed = 1.0f;
    eng::Vec3 dampedEuler{0.0f};
    int probes = 0;
    int hits = 0;

    void FixedUpdate() override {
        eng::Rigidbody* rb = GetComponent<eng::Rigidbody>();
        const eng::LayerMask surface = eng::LayerMask::Layer(kSurfaceLayer);
        const eng::LayerMask block = eng::LayerMask::Layer(kBlockLayer);
        ++probes;
        if (damped) {
            hits += Core::Extensions::MoveRigidbodyAlongColliderWithDamping(*rb, direction, speed,
                                                                            dampedEuler, 0.3f, surface, block)
                        ? 1
                        : 0;
        } else {
            Core::Extensions::MoveRigidbodyAlongCollider(*rb, direction, speed, surface, block);
        }
    }
};

class SurfaceFollowTest : public testing_support::EngineTest {
protected:
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>();
    const eng::Vec3 floorNormal{-std::sin(glm::radians(kTilt)), std::cos(glm::radians(kTilt)), 0.0f};

    eng::GameObject* Box(const char* name, const eng::Vec3& pos, const eng::Vec3& size, int layer,
                         const eng::Quat& rot = eng::Quat(1, 0, 0, 0)) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->transform().SetPositionAndRotation(pos, rot);
        g->SetLayer(layer);
        g->AddComponent<eng::BoxCollider>()->SetSize(size);
        return g;
    }
    void TiltedFloor() {
        Box("Floor", {0, 0, 0}, {40.0f, 1.0f, 40.0f}, kSurfaceLayer, eng::Euler(0, 0, kTilt));
    }
    SurfaceWalker* Walker(const eng::Vec3& start, bool damped) {
        eng::GameObject* g = world().CreateGameObject("Walker");
        g->transform().SetPosition(start);
        auto* rb = g->AddComponent<eng::Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        auto* w = g->AddComponent<SurfaceWalker>();
        w->damped = damped;
        return w;
    }
    // Height above the floor's top face (which lies 0.5 along the normal from its centre at the origin).
    float HeightAboveFloor(const eng::Vec3& p) const { return glm::dot(p, floorNormal) - 0.5f; }
    static eng::Vec3 Up(const eng::Rigidbody& rb) { return rb.rotation() * eng::Vec3{0, 1, 0}; }
};

TEST_F(SurfaceFollowTest, BodyRidesHalfAUnitAboveATiltedFloorWithUpAlongItsNormal) {
    TiltedFloor();
    SurfaceWalker* w = Walker({0.0f, 3.0f, 0.0f}, false);
    auto* rb = w->GetComponent<eng::Rigidbody>();
    std::optional<float> firstX;
    float lastX = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        if (w->probes < 2) continue;  // the first pose is reached at the step after the first probe
        const eng::Vec3 p = rb->position();
        EXPECT_NEAR(HeightAboveFloor(p), 0.5f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(glm::dot(Up(*rb), floorNormal), 1.0f, 1e-4f) << "frame " << frame;
        if (firstX) {
            EXPECT_GE(p.x, lastX - 1e-5f) << "frame " << frame;
        } else {
            firstX = p.x;
        }
        lastX = p.x;
    }
    ASSERT_TRUE(firstX);
    // About 50 steps of 0.02 along +X, of which the part along the floor's slope (cos^2 of the tilt) stays.
    EXPECT_GT(lastX - *firstX, 0.8f);
    EXPECT_LT(lastX - *firstX, 1.0f);
}

TEST_F(SurfaceFollowTest, RefusesToMoveIntoABlockingBox) {
    TiltedFloor();
    // A wall from x = 2 to 3 standing on the floor where the body would pass.
    Box("Wall", {2.5f, 1.8f, 0.0f}, {1.0f, 2.0f, 1.0f}, kBlockLayer);
    SurfaceWalker* w = Walker({0.0f, 3.0f, 0.0f}, false);
    auto* rb = w->GetComponent<eng::Rigidbody>();
    RealSeconds(4.0);  // long enough to pass x = 3 at one unit a second if nothing stopped it
    const eng::Vec3 stopped = rb->position();
    EXPECT_LT(stopped.x, 1.9f);
    EXPECT_GT(stopped.x, 1.6f);
    EXPECT_NEAR(HeightAboveFloor(stopped), 0.5f, 1e-3f);
    Frames(10);
    EXPECT_NEAR(glm::distance(rb->position(), stopped), 0.0f, 1e-5f);
}

TEST_F(SurfaceFollowTest, DampedRotationTurnsTowardsTheFloorGradually) {
    TiltedFloor();
    SurfaceWalker* w = Walker({0.0f, 3.0f, 0.0f}, true);
    auto* rb = w->GetComponent<eng::Rigidbody>();
    RealSeconds(0.1);
    ASSERT_GE(w->probes, 2);
    EXPECT_EQ(w->hits, w->probes);
    const float early = glm::degrees(std::acos(std::min(1.0f, glm::dot(Up(*rb), floorNormal))));
    EXPECT_GT(early, 1.0f);   // not snapped onto the surface
    EXPECT_LT(early, kTilt);  // but already turning
    RealSeconds(3.0);
    const float late = glm::degrees(std::acos(std::min(1.0f, glm::dot(Up(*rb), floorNormal))));
    EXPECT_LT(late, 0.5f);
    EXPECT_NEAR(HeightAboveFloor(rb->position()), 0.5f, 1e-2f);
}

TEST_F(SurfaceFollowTest, DampedProbeReportsFailureAndLeavesTheBodyWithNoSurface) {
    Box("NotSurface", {0, 0, 0}, {40.0f, 1.0f, 40.0f}, 0);  // a floor, but not on the surface layer
    SurfaceWalker* w = Walker({0.0f, 3.0f, 0.0f}, true);
    auto* rb = w->GetComponent<eng::Rigidbody>();
    Frames(5);
    ASSERT_GT(w->probes, 0);
    EXPECT_EQ(w->hits, 0);
    EXPECT_NEAR(glm::distance(rb->position(), eng::Vec3(0.0f, 3.0f, 0.0f)), 0.0f, 1e-5f);
}

struct InsideCase {
    const char* name;
    bool sphere;
    eng::Vec3 point;
    bool inside;
};
void PrintTo(const InsideCase& c, std::ostream* os) {
    *os << c.name;
}

class InsideColliderTest : public testing_support::EngineTest,
                           public ::testing::WithParamInterface<InsideCase> {
protected:
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>();
};

TEST_P(InsideColliderTest, ClosestPointDecides) {
    eng::GameObject* g = world().CreateGameObject("Shape");
    // Turned 45 degrees about Y, so an axis-aligned reading of the box would get the corners wrong.
    g->transform().SetPositionAndRotation({1.0f, 2.0f, 3.0f}, eng::Euler(0.0f, 45.0f, 0.0f));
    eng::Collider* c = nullptr;
    if (GetParam().sphere) {
        auto* s = g->AddComponent<eng::SphereCollider>();
        s->SetRadius(1.0f);
        c = s;
    } else {
        auto* b = g->AddComponent<eng::BoxCollider>();
        b->SetSize({2.0f, 2.0f, 2.0f});
        c = b;
    }
    EXPECT_EQ(Core::Extensions::IsInsideCollider(*c, GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Points, InsideColliderTest,
                         ::testing::Values(InsideCase{"BoxCentre", false, {1.0f, 2.0f, 3.0f}, true},
                                           // 1.3 along world X is inside the turned box (half-diagonal 1.41)
                                           // but outside an upright one.
                                           InsideCase{"BoxAlongDiagonal", false, {2.3f, 2.0f, 3.0f}, true},
                                           InsideCase{"BoxBeyondDiagonal", false, {2.5f, 2.0f, 3.0f}, false},
                                           InsideCase{"BoxAbove", false, {1.0f, 3.2f, 3.0f}, false},
                                           InsideCase{"SphereCentre", true, {1.0f, 2.0f, 3.0f}, true},
                                           InsideCase{"SphereInside", true, {1.5f, 2.5f, 3.5f}, true},
                                           InsideCase{"SphereCornerOut", true, {1.7f, 2.7f, 3.7f}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
