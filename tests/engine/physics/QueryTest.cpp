// Queries: layer filtering of every kind, ordering, start-inside sweeps, closest points.
#include <algorithm>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace physics_test {
namespace {

using eng::LayerMask;
using eng::Vec3;

enum class Query { Raycast, RaycastAll, SphereCast, SphereCastAll, OverlapSphere, OverlapBox, CheckSphere };

// Rows are written as positional initialisers in MaskRows, so a new field belongs at the end or
// every row has to change.
struct MaskRow {
    Query query;
    uint32_t mask;
    bool trigger;  // the target is a trigger
    eng::QueryTriggerInteraction triggers;
    bool hit;
};

// The result becomes part of the generated test names, so it must stay unique per query and free
// of spaces and punctuation.
std::string Name(Query q) {
    switch (q) {
        case Query::Raycast: return "Raycast";
        case Query::RaycastAll: return "RaycastAll";
        case Query::SphereCast: return "SphereCast";
        case Query::SphereCastAll: return "SphereCastAll";
        case Query::OverlapSphere: return "OverlapSphere";
        case Query::OverlapBox: return "OverlapBox";
        case Query::CheckSphere: return "CheckSphere";
    }
    return "?";
}

class QueryMaskTable : public PhysicsTest, public ::testing::WithParamInterface<MaskRow> {
protected:
    // A 1 m box on layer 9, 5 m ahead along +Z; queries start at the origin or at the box.
    bool Run(const MaskRow& r) {
        // Both boxes sit on layer 9, so a mask that admits the target admits Elsewhere too and
        // only geometry keeps it out. Elsewhere is never a trigger, so in the Ignore rows it
        // passes both filters, and a query that wrongly reported it would return true and fail the
        // row.
        StaticBox("Target", Vec3(0, 0, 5), Vec3(1), 9, r.trigger);
        // The one collider no query should ever report: the origin is clear of it.
        StaticBox("Elsewhere", Vec3(10, 0, 0), Vec3(1), 9);
        const LayerMask m(r.mask);
        switch (r.query) {
            case Query::Raycast: {
                auto h = physics.Raycast(Vec3(0), eng::kForward, 20, m, r.triggers);
                if (h) {
                    EXPECT_EQ(h->collider->gameObject().name(), "Target");
                    // The box is 1 m deep around z=5, so its near face is at 4.5.
                    EXPECT_NEAR(h->distance, 4.5f, 1e-3f);
                }
                return h.has_value();
            }
            case Query::RaycastAll:
                return !physics.RaycastAll(Vec3(0), eng::kForward, 20, m, r.triggers).empty();
            case Query::SphereCast: {
                auto h = physics.SphereCast(Vec3(0), 0.25f, eng::kForward, 20, m, r.triggers);
                if (h) {
                    // The distance is how far the sphere's centre travels: the face at 4.5 less
                    // the radius 0.25.
                    EXPECT_NEAR(h->distance, 4.25f, 0.02f);
                }
                return h.has_value();
            }
            case Query::SphereCastAll:
                return !physics.SphereCastAll(Vec3(0), 0.25f, eng::kForward, 20, m, r.triggers).empty();
            case Query::OverlapSphere:
                // From z=4 a radius of 0.7 reaches 4.7, which is 0.2 past the face at 4.5.
                return !physics.OverlapSphere(Vec3(0, 0, 4), 0.7f, m, r.triggers).empty();
            case Query::OverlapBox:
                // The box argument has to be half extents for this to hit: 0.7 reaches z=4.7,
                // while a full size of 0.7 would end at 4.35, short of the face.
                return !physics.OverlapBox(Vec3(0, 0, 4), Vec3(0.7f), eng::kIdentity, m, r.triggers).empty();
            case Query::CheckSphere: return physics.CheckSphere(Vec3(0, 0, 4), 0.7f, m, r.triggers);
        }
        return false;
    }
};

TEST_P(QueryMaskTable, HitsOnlyTheLayersOfTheMask) {
    EXPECT_EQ(Run(GetParam()), GetParam().hit);
}

// Eight rows for each of the seven queries, 56 in all, so every kind of query has to obey the same
// mask and trigger rules.
std::vector<MaskRow> MaskRows() {
    using QTI = eng::QueryTriggerInteraction;
    std::vector<MaskRow> rows;
    for (Query q : {Query::Raycast, Query::RaycastAll, Query::SphereCast, Query::SphereCastAll,
                    Query::OverlapSphere, Query::OverlapBox, Query::CheckSphere}) {
        rows.push_back({q, 1u << 9, false, QTI::UseGlobal, true});       // its layer
        rows.push_back({q, 0xFFFF'FFFFu, false, QTI::UseGlobal, true});  // everything
        rows.push_back({q, ~(1u << 9), false, QTI::UseGlobal, false});   // everything but its layer
        // Two layers that are both not 9, which shows that a mask of several bits is tested bit by
        // bit and not just for being non-zero.
        rows.push_back({q, (1u << 0) | (1u << 8), false, QTI::UseGlobal, false});
        rows.push_back({q, 0u, false, QTI::UseGlobal, false});
        rows.push_back({q, 1u << 9, true, QTI::Collide, true});  // triggers on request
        rows.push_back({q, 1u << 9, true, QTI::Ignore, false});
        rows.push_back({q, 1u << 9, true, QTI::UseGlobal, true});  // the default hits triggers
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, QueryMaskTable, ::testing::ValuesIn(MaskRows()), [](const auto& p) {
    const MaskRow& r = p.param;
    // Test names must be unique within the suite, so the name carries every input of the row. The
    // mask is printed in decimal: layer 9 alone gives "Raycast_mask512_q" and then the number of
    // the trigger setting. Two rows with equal inputs would clash.
    return Name(r.query) + "_mask" + std::to_string(r.mask) + (r.trigger ? "_trigger" : "") + "_q" +
           std::to_string(static_cast<int>(r.triggers));
});

TEST_F(PhysicsTest, RaycastAllIsSortedByDistanceWhateverTheCreationOrder) {
    std::vector<int> order(30);
    for (int i = 0; i < 30; ++i) order[i] = i;
    // Shuffling the creation order means that a result in distance order cannot come from the
    // colliders merely being listed as they were made.
    eng::Random::Shared().Shuffle(order);
    for (int i : order) StaticBox("B" + std::to_string(i), Vec3(0, 0, 2.0f + i), Vec3(0.5f));
    const auto hits = physics.RaycastAll(Vec3(0), eng::kForward, 100);
    ASSERT_EQ(hits.size(), 30u);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].collider->gameObject().name(), "B" + std::to_string(i));
        // Box i is centred at 2 + i and is 0.5 deep, so its near face lies at 1.75 + i. The last
        // one is at 30.75, well within the range of 100.
        EXPECT_NEAR(hits[i].distance, 1.75f + static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-4f);
    }
}

TEST_F(PhysicsTest, SphereCastStartingInsideAWallHitsItAtDistanceZero) {
    StaticBox("Wall", Vec3(0, 0, 0), Vec3(4, 4, 0.2f));
    StaticBox("Far", Vec3(0, 0, 5), Vec3(4, 4, 0.2f));
    auto inside = physics.SphereCast(Vec3(0, 0, 0), 0.3f, eng::kForward, 20);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->collider->gameObject().name(), "Wall");
    // Compared exactly: an overlap at the start must give a true zero, not a small distance found
    // by stepping. The normal then points against the cast direction, as there is no surface ahead
    // to take it from.
    EXPECT_EQ(inside->distance, 0.0f);
    EXPECT_NEAR(inside->normal.z, -1.0f, 1e-5f);
    // The near face is at z=-0.1 and the sphere reaches -0.35 + 0.3 = -0.05, so it starts 0.05
    // deep in the wall with its centre still outside.
    auto touching = physics.SphereCast(Vec3(0, 0, -0.35f), 0.3f, eng::kForward, 20);
    ASSERT_TRUE(touching) << "a sphere overlapping the face where it starts";
    EXPECT_EQ(touching->distance, 0.0f);
    // The overlap at the start is one hit among others and must not end the sweep: Far is still
    // reached after 4.6 m, its near face at 4.9 less the radius.
    auto all = physics.SphereCastAll(Vec3(0, 0, 0), 0.3f, eng::kForward, 20);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject().name(), "Wall");
    EXPECT_EQ(all[1].collider->gameObject().name(), "Far");
    EXPECT_NEAR(all[1].distance, 5.0f - 0.1f - 0.3f, 0.02f);
    auto clear = physics.SphereCast(Vec3(0, 0, -2), 0.3f, eng::kForward, 20);
    ASSERT_TRUE(clear);
    EXPECT_NEAR(clear->distance, 2.0f - 0.1f - 0.3f, 0.02f);
    EXPECT_NEAR(clear->point.z, -0.1f, 0.02f);
}

TEST_F(PhysicsTest, RaycastOnACompoundReportsTheChildColliderAndTheBody) {
    eng::GameObject* body = Object("Body", Vec3(0, 0, 5));
    body->AddComponent<eng::BoxCollider>()->SetSize(Vec3(1));
    eng::GameObject* head = world().CreateGameObject("Head", &body->transform());
    head->transform().SetLocalPosition(Vec3(0, 1.5f, 0));
    head->AddComponent<eng::SphereCollider>()->SetRadius(0.4f);
    auto* rb = body->AddComponent<eng::Rigidbody>();
    rb->SetKinematic(true);
    // No step has run since the objects were made, so the queries themselves have to see new
    // colliders and the body that joins them.
    auto low = physics.Raycast(Vec3(0), eng::kForward, 20);
    auto high = physics.Raycast(Vec3(0, 1.5f, 0), eng::kForward, 20);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->collider->gameObject().name(), "Body");
    EXPECT_EQ(high->collider->gameObject().name(), "Head");
    // The collider names the part that was struck, while rigidbody and transform belong to the
    // object that owns the body.
    EXPECT_EQ(high->rigidbody, rb);
    EXPECT_EQ(high->transform, &body->transform());
    EXPECT_NEAR(high->distance, 4.6f, 1e-3f);
    // The box ends at y=0.5 and the head starts at 1.5 - 0.4 = 1.1, so a ray at 0.9 passes between
    // them. A single box or hull around the whole body would be hit here.
    EXPECT_FALSE(physics.Raycast(Vec3(0, 0.9f, 0), eng::kForward, 20)) << "the gap between the parts";
}

TEST_F(PhysicsTest, ClosestPointOnEachShape) {
    eng::GameObject* g = Object("Box", Vec3(0));
    auto* box = g->AddComponent<eng::BoxCollider>();
    box->SetSize(Vec3(2));
    EXPECT_NEAR(glm::distance(box->ClosestPoint(Vec3(3, 0.5f, 0)), Vec3(1, 0.5f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(box->ClosestPoint(Vec3(0.2f, 0.1f, 0)), Vec3(0.2f, 0.1f, 0)) << "inside points are themselves";
    // The size of 2 times the scale of 2 gives 4 m along local X, so the half length is 2 and the
    // point at z=-5 clamps to z=-2.
    g->transform().SetLocalScale(Vec3(2, 1, 1));
    g->transform().SetRotation(eng::Euler(0, 90, 0));
    // Scaled 4 m along local X, which now points along world -Z.
    EXPECT_NEAR(glm::distance(box->ClosestPoint(Vec3(0, 0, -5)), Vec3(0, 0, -2)), 0.0f, 1e-4f);
    EXPECT_NEAR(box->bounds().extents.z, 2.0f, 1e-4f);

    auto* cap = Object("Capsule", Vec3(10, 0, 0))->AddComponent<eng::CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(3.0f);
    // The height includes the round ends: 3 m puts the top at y=1.5. If the caps were added to it,
    // the top would be at 2.
    EXPECT_NEAR(glm::distance(cap->ClosestPoint(Vec3(10, 5, 0)), Vec3(10, 1.5f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(eng::Physics::ClosestPointOnCollider(Vec3(10, 5, 0), *cap), cap->ClosestPoint(Vec3(10, 5, 0)));
    EXPECT_NEAR(glm::distance(cap->ClosestPoint(Vec3(12, 0.3f, 0)), Vec3(10.5f, 0.3f, 0)), 0.0f, 1e-5f);

    auto quad = std::make_shared<eng::MeshData>();
    quad->positions = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1)};
    // Two triangles that share the diagonal from corner 0 to corner 2. The points used below, at
    // local (0.5, 0.5), lie exactly on that edge, so neither the closest point nor the ray may
    // slip between the triangles.
    quad->submeshes = {{0, 1, 2, 0, 2, 3}};
    auto* mesh = Object("Quad", Vec3(0, 0, 20))->AddComponent<eng::MeshCollider>();
    mesh->SetMesh(quad);
    EXPECT_NEAR(glm::distance(mesh->ClosestPoint(Vec3(0.5f, 3, 20.5f)), Vec3(0.5f, 0, 20.5f)), 0.0f, 1e-5f);
    // The position and rotation passed in replace the object's own, but its scale still counts.
    // Without the 90 degree turn the 4 m lie along X again, from 0 to 4, so x=5 clamps to 4.
    EXPECT_NEAR(glm::distance(eng::Physics::ClosestPoint(Vec3(5, 0, 0), *box, Vec3(2, 0, 0), eng::kIdentity),
                              Vec3(4, 0, 0)),
                0.0f, 1e-4f)
        << "box of 4 along X placed at x=2";
    auto hit = physics.Raycast(Vec3(0.5f, 5, 20.5f), eng::kDown, 10);
    ASSERT_TRUE(hit) << "static triangle mesh is hit";
    EXPECT_EQ(hit->collider, mesh);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, OverlapsListEachColliderOnceInCreationOrder) {
    StaticBox("A", Vec3(0.5f, 0, 0), Vec3(0.5f));
    StaticBox("B", Vec3(-0.5f, 0, 0), Vec3(0.5f));
    eng::GameObject* body = DynamicBox("C", Vec3(0, 0.6f, 0), Vec3(0.3f));
    eng::GameObject* part = world().CreateGameObject("D", &body->transform());
    part->AddComponent<eng::SphereCollider>()->SetRadius(0.1f);
    StaticBox("Far", Vec3(0, 0, 3), Vec3(0.5f));
    const auto found = physics.OverlapSphere(Vec3(0), 1.0f);
    std::vector<std::string> names;
    for (auto* c : found) names.push_back(c->gameObject().name());
    // A and B are equally near and C and D share one body, so neither distance nor grouping by
    // body is enough: each collider is listed by itself, in the order it was made.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
    // Far begins at z=2.75. This sphere reaches 2.8 and touches it, while the next one stops at
    // 2.2.
    EXPECT_TRUE(physics.CheckSphere(Vec3(0, 0, 2.6f), 0.2f));
    EXPECT_FALSE(physics.CheckSphere(Vec3(0, 0, 2.0f), 0.2f));
}

TEST_F(PhysicsTest, QueriesSeeStaticObjectsMovedByGameCodeAfterTheNextStepOrASync) {
    eng::GameObject* wall = StaticBox("Wall", Vec3(0, 0, 5), Vec3(1));
    ASSERT_TRUE(physics.Raycast(Vec3(0), eng::kForward, 10));
    wall->transform().SetPosition(Vec3(0, 10, 5));
    // No step runs between this move and the query, so the sync alone has to carry the new
    // position over. The second move is left to the step instead.
    physics.SyncTransforms();
    EXPECT_FALSE(physics.Raycast(Vec3(0), eng::kForward, 10));
    wall->transform().SetPosition(Vec3(0, 0, 7));
    Steps(1);
    auto h = physics.Raycast(Vec3(0), eng::kForward, 10);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->distance, 6.5f, 1e-3f);
}

TEST_F(PhysicsTest, ZeroDirectionIsReportedAndHitsNothing) {
    StaticBox("Wall", Vec3(0, 0, 5), Vec3(1));
    eng::log::Capture capture;
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0), 10));
    EXPECT_TRUE(physics.SphereCastAll(Vec3(0), 0.2f, Vec3(0), 10).empty());
    // One warning for each of the two calls; the capture is opened before them so that it sees
    // both.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

std::shared_ptr<eng::MeshData> CubeMesh(float half) {
    auto m = std::make_shared<eng::MeshData>();
    // The bits of the index choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
    // binary 101, which gives (half, -half, half).
    for (int i = 0; i < 8; ++i)
        m->positions.push_back(
            eng::Vec3((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half));
    // Six faces of two triangles each. The first six indices use corners 0 to 3, the face at
    // z=-half.
    m->submeshes = {{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}};
    return m;
}

TEST_F(PhysicsTest, MeshColliderWithoutAMeshWarnsAndTakesNoPart) {
    eng::log::Capture capture;
    eng::GameObject* g = Object("Empty", eng::Vec3(0, 0, 5));
    g->AddComponent<eng::MeshCollider>();
    Steps(3);
    // Three steps but one warning: the missing mesh is reported once, not on every step.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Empty"));
    EXPECT_FALSE(physics.Raycast(eng::Vec3(0), eng::kForward, 10));
    world().Destroy(g);
    Steps(3);
    EXPECT_EQ(physics.stats().bodies, 0);
}

TEST_F(PhysicsTest, TriangleMeshOnADynamicBodyFallsAsItsHull) {
    StaticBox("Floor", eng::Vec3(0, -0.5f, 0), eng::Vec3(10, 1, 10));
    eng::GameObject* g = Object("Crate", eng::Vec3(0, 2, 0));
    g->AddComponent<eng::MeshCollider>()->SetMesh(CubeMesh(0.25f));
    g->AddComponent<eng::Rigidbody>();
    // Opened after the mesh and body are added, so the warning has to come while the steps run.
    eng::log::Capture capture;
    Steps(100);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "convex hull"));
    // The floor's top is at y=0, so a cube with a half size of 0.25 comes to rest with its centre
    // at 0.25.
    EXPECT_NEAR(g->transform().position().y, 0.25f, 0.05f) << "rests on the floor like a 0.5 m box";
}

}  // namespace
}  // namespace physics_test
