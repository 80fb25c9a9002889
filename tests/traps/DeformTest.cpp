// The deformable planes: what a dent does to the vertices in the mesh's own space however the plane is
// placed, that one touch makes one dent, that a mesh shared with other floors is never edited, that fillers
// stay bounded and join up, what bad data does, and the shipped sand and snow patches taking the prints of
// a falling body.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Database.h"
#include "core/RegisterCoreTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "shooting/UserInput.h"
#include "support/EngineTest.h"
#include "traps/DeformContacts.h"
#include "traps/DeformFiller.h"
#include "traps/DeformManager.h"
#include "traps/DeformZone.h"
#include "traps/PlaneDeformer.h"
#include "traps/RegisterTrapTypes.h"

namespace {

// Dents flat planes and compares their vertices, normals, fillers and log output with worked-out
// values. The Deform fixture builds planes and a small filler template in code, while ShippedPatch
// loads the real project settings and templates. A dent goes from a world point through
// PlaneDeformer::Deform into the mesh's own space, and the first one swaps the plane's shared mesh
// for a private copy, so a mesh pointer taken earlier no longer shows what is drawn. Layer names,
// Database::instance and the UserInput hooks are shared by the whole process, so the fixtures set
// what they need before building and put it back in TearDown.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

// A filler as the templates make one: three segments in a row along its x axis.
const char* kFillerJson = R"({"name": "Filler", "components": [
    {"type": "DeformFiller", "fillerSegments": [{"ref": "A"}, {"ref": "B"}, {"ref": "C"}]}],
  "children": [{"name": "A", "position": [-0.6, 0, 0]}, {"name": "B"}, {"name": "C", "position": [0.6, 0, 0]}]})";

// One placement of a plane. The euler angles are in degrees, and the name labels the case in
// failure messages and, once cleaned up, in the test's name.
struct Pose {
    const char* name;
    eng::Vec3 position;
    eng::Vec3 euler;
    eng::Vec3 scale;
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const Pose& p, std::ostream* os) {
    *os << p.name;
}

class Deform : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    std::shared_ptr<eng::Template> fillerTemplate;
    // Built from a name and an already compiled template, so the tests can pass a filler although
    // this fixture adds no Assets module.
    eng::AssetRef<eng::Template> filler;

    void SetUp() override {
        // Named before any object is made, because the planes and masks look their layers up by
        // name.
        eng::Layers::SetName(2, "Ignore Raycast");
        eng::Layers::SetName(12, "Floor");
        eng::Layers::SetName(13, "Wall");
        eng::Layers::SetName(18, "Trigger");
        engine.AddModule<eng::PhysicsWorld>();
        eng::RegisterEngineTypes(registry);
        RegisterTrapTypes(registry);
        eng::ParseContext ctx("filler", registry, nullptr, false);
        fillerTemplate = eng::Template::Compile("filler", nlohmann::json::parse(kFillerJson), ctx, nullptr);
        ASSERT_NE(fillerTemplate, nullptr);
        filler = eng::AssetRef<eng::Template>("filler", fillerTemplate);
    }
    void TearDown() override {
        Database::instance = nullptr;
        // A test may have set a camera hook that captures a pointer into its own world. Left in
        // place, the next test would call it with a dead camera.
        UserInput::ResetHooks();
        eng::Layers::ResetToDefaults();
    }

    // Equal descriptions share one mesh, and the sharing tests rely on it. Vertices lie size /
    // subdivisions apart: the defaults of MakePlane, 4 and 16, give 0.25.
    static eng::PrimitiveDesc PlaneDesc(float size, int subdivisions) {
        eng::PrimitiveDesc d;
        d.primitive = eng::PrimitiveType::Plane;
        d.size = {size, 0.0f, size};
        d.subdivisions = subdivisions;
        return d;
    }
    // A plane as the patch templates build one: its box below the surface on "Floor", the mesh on a child,
    // an anchor pushing down the plane's own down axis.
    PlaneDeformer* MakePlane(const std::string& name, const Pose& pose, float size = 4.0f,
                             int subdivisions = 16) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->SetLayer(eng::Layers::NameToLayer("Floor"));
        g->transform().SetPosition(pose.position);
        g->transform().SetEulerAngles(pose.euler);
        g->transform().SetLocalScale(pose.scale);
        auto* box = g->AddComponent<eng::BoxCollider>();
        box->SetSize({size, 0.4f, size});
        // The box is 0.4 high and centred at -0.2, so its top lies at -0.2 + 0.2 = 0, level with
        // the mesh.
        box->SetCenter({0.0f, -0.2f, 0.0f});
        eng::GameObject* surface = world().CreateGameObject("Surface", &g->transform());
        auto* mf = surface->AddComponent<eng::MeshFilter>();
        mf->mesh = eng::BuildPrimitive(PlaneDesc(size, subdivisions));
        eng::GameObject* anchor = world().CreateGameObject("Anchor", &g->transform());
        // A quarter turn about x makes the anchor look along the plane's down axis. As a child of
        // the plane it follows every pose.
        anchor->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        auto* d = g->AddComponent<PlaneDeformer>();
        d->meshFilter = mf;
        d->planeBounds = box;
        d->deformAnchor = &anchor->transform();
        return d;
    }
    // Asks the deformer for its mesh on each call, so the result is right both before the first
    // dent and after it has replaced the mesh. The positions are copies that later dents do not
    // change.
    static std::vector<eng::Vec3> WorldVertices(const PlaneDeformer& d) {
        const eng::Transform& node = d.meshFilter.get()->transform();
        std::vector<eng::Vec3> out;
        for (const eng::Vec3& v : d.mesh()->positions) out.push_back(node.TransformPoint(v));
        return out;
    }
    // Compares index by index, which works because a dent moves vertices without adding, dropping
    // or reordering them.
    static int MovedVertices(const std::vector<eng::Vec3>& before, const std::vector<eng::Vec3>& after) {
        int n = 0;
        for (size_t i = 0; i < before.size(); ++i)
            if (glm::length(after[i] - before[i]) > 1e-5f) ++n;
        return n;
    }
    // Counts the real child objects under the surface and not the entries of d.fillers, so an
    // object dropped from the list but left in the world would still be noticed.
    int FillersUnder(const PlaneDeformer& d) {
        int n = 0;
        for (eng::Transform* c : d.meshFilter.get()->transform().children())
            if (c->gameObject().GetComponent<DeformFiller>()) ++n;
        return n;
    }
};

// ---- the dent in the mesh's own space ----

class DentOnPlacedPlane : public Deform, public ::testing::WithParamInterface<Pose> {};

// Works out the expected place of each vertex in world space. With the scale {2, 1, 0.5}, a world
// radius of 0.5 is an ellipse in the mesh, reaching 0.25 along x and 1.0 along z, so a radius
// compared in mesh space would pick the wrong vertices.
TEST_P(DentOnPlacedPlane, MovesExactlyTheVerticesInsideTheWorldRadiusByTheWorldPush) {
    const Pose pose = GetParam();
    PlaneDeformer* d = MakePlane("Sand", pose, 4.0f, 20);
    const eng::Transform& node = d->meshFilter.get()->transform();
    // Chosen in mesh space and then transformed, so the point lies on the surface in every pose.
    const eng::Vec3 point = node.TransformPoint({0.3f, 0.0f, -0.2f});
    const eng::Vec3 push = -node.up();  // the anchor looks down the plane's own down axis
    const std::vector<eng::Vec3> before = WorldVertices(*d);
    const float radius = 0.5f, strength = 0.1f;

    ASSERT_TRUE(d->Deform(point, nullptr, radius, strength));

    const std::vector<eng::Vec3> after = WorldVertices(*d);
    int inside = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // The comparison is strict: a vertex exactly one radius away stays put.
        const bool in = glm::length(before[i] - point) < radius;
        inside += in ? 1 : 0;
        const eng::Vec3 expected = in ? before[i] + push * strength : before[i];
        // ASSERT stops at the first wrong vertex, where EXPECT could print hundreds of
        // near-identical failures.
        ASSERT_LT(glm::length(after[i] - expected), 1e-4f)
            << pose.name << ": vertex " << i << (in ? " inside" : " outside") << " the dent";
    }
    EXPECT_GT(inside, 3) << "the dent caught a few vertices";
}

TEST_P(DentOnPlacedPlane, RecomputesNormalsAndBoundsAndMarksTheMeshChangedOnce) {
    PlaneDeformer* d = MakePlane("Sand", GetParam(), 4.0f, 20);
    const eng::Transform& node = d->meshFilter.get()->transform();
    ASSERT_TRUE(d->Deform(node.TransformPoint({0.0f, 0.0f, 0.0f}), nullptr, 0.6f, 0.1f));
    // Fetched after the first dent, when the plane already has its own copy. The missed dent below
    // must leave that copy's version alone.
    const eng::MeshData* m = d->mesh();
    const uint64_t version = m->version;
    int tilted = 0;
    // Normals are in mesh space, where flat means y = 1 in every pose, so the same limit also
    // holds for the plane turned upside down.
    for (const eng::Vec3& n : m->normals)
        if (n.y < 0.999f) ++tilted;
    EXPECT_GT(tilted, 4) << "the dent's slopes face away from straight up";
    EXPECT_LT(m->bounds.min().y, -1e-3f) << "the bounds reach down into the dent";
    // A dent far off the plane moves nothing and leaves the mesh as it was (no upload).
    EXPECT_FALSE(d->Deform(node.TransformPoint({0.0f, 5.0f, 0.0f}), nullptr, 0.6f, 0.1f));
    EXPECT_EQ(m->version, version);
}

// The poses separate the possible mistakes: uneven scale without a turn, a turn without scale,
// both with a slope, and a plane whose down axis points up in the world.
INSTANTIATE_TEST_SUITE_P(
    Poses, DentOnPlacedPlane,
    ::testing::Values(Pose{"level", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                      Pose{"moved and scaled", {3, 1, -2}, {0, 0, 0}, {2.0f, 1.0f, 0.5f}},
                      Pose{"turned", {0, 0, 0}, {0, 37, 0}, {1, 1, 1}},
                      Pose{"sloped, turned and scaled", {-1, 2, 4}, {20, 30, 0}, {1.5f, 1.5f, 1.5f}},
                      Pose{"upside down, squashed", {0, 3, 0}, {180, 0, 0}, {0.8f, 2.0f, 1.2f}}),
    [](const auto& p) {
        std::string n = p.param.name;
        // GoogleTest allows only letters, digits and underscores in a test name, so "moved and
        // scaled" becomes "moved_and_scaled". The cast matters because isalnum has undefined
        // behaviour for a negative char.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(Deform, VerticesExactlyOneRadiusAwayStayAndRepeatedDentsStopAtTheRadius) {
    // Four cells of 0.5: vertices every half unit.
    PlaneDeformer* d = MakePlane("Sand", {"level", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 4.0f, 8);
    const std::vector<eng::Vec3> before = WorldVertices(*d);
    // Size 4 over 8 subdivisions puts the nearest neighbours exactly 0.5 away. That value is exact
    // in binary, so rounding cannot slip them inside the strict limit.
    ASSERT_TRUE(d->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.5f, 0.1f));
    EXPECT_EQ(MovedVertices(before, WorldVertices(*d)), 1) << "only the centre: its neighbours are 0.5 away";
    for (int i = 0; i < 20; ++i) d->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.5f, 0.1f);
    float lowest = 0.0f;
    for (const eng::Vec3& v : WorldVertices(*d)) lowest = std::min(lowest, v.y);
    // The dents share one point at y = 0. The centre vertex sinks by 0.1 a time, and at 0.4 deep
    // it is still inside the radius and goes to about 0.5. If rounding leaves it a hair inside,
    // one more push takes it to 0.6, which is the slack allowed here. Without the stop, 21 dents
    // would reach 2.1.
    EXPECT_GT(lowest, -0.5f - 0.1f - 1e-4f) << "a vertex stops once it is a radius below the point";
    EXPECT_LT(lowest, -0.35f);
}

// ---- shared meshes ----

TEST_F(Deform, ADentCopiesTheSharedMeshAndLeavesEveryOtherFloorFlat) {
    PlaneDeformer* a = MakePlane("Sand A", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    PlaneDeformer* b = MakePlane("Sand B", {"b", {10, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    // A second owner of the original mesh, so it stays alive and can be examined after plane A has
    // moved to its copy.
    const eng::MeshPtr shared = b->meshFilter.get()->mesh;
    ASSERT_EQ(a->meshFilter.get()->mesh, shared) << "identical descriptions share one mesh";
    const std::vector<eng::Vec3> original = shared->positions;
    // An unchanged version shows that the shared mesh was not even marked as changed, which would
    // have cost the other floors a fresh upload.
    const uint64_t version = shared->version;

    ASSERT_TRUE(a->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.6f, 0.2f));

    EXPECT_NE(a->meshFilter.get()->mesh, shared) << "the dented plane draws its own copy";
    EXPECT_EQ(b->meshFilter.get()->mesh, shared);
    EXPECT_EQ(shared->positions, original) << "the other floor's mesh is untouched";
    EXPECT_EQ(shared->version, version);
    // A floor made later from the same description is flat too.
    EXPECT_EQ(eng::BuildPrimitive(PlaneDesc(4.0f, 16))->positions, original);
    // The copy is the one kept: a second dent deepens it, it is not copied again.
    const eng::MeshData* copy = a->mesh();
    ASSERT_TRUE(a->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.6f, 0.2f));
    EXPECT_EQ(a->mesh(), copy);
}

TEST_F(Deform, AMeshNobodyElseHoldsIsStillCopiedSoALaterFloorCannotShareTheDents) {
    // Size 3 with 12 subdivisions differs from the default plane, so no other floor in this test
    // holds the same mesh.
    PlaneDeformer* a = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 3.0f, 12);
    // A count of one means that the plane's mesh filter is the sole owner. Copying only when the
    // count is higher would therefore edit this mesh in place.
    ASSERT_EQ(a->meshFilter.get()->mesh.use_count(), 1);
    ASSERT_TRUE(a->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.6f, 0.2f));
    // Built from the same description after the dent. Had the original been edited, this call
    // could hand the dented mesh to a new floor.
    const eng::MeshPtr later = eng::BuildPrimitive(PlaneDesc(3.0f, 12));
    EXPECT_NE(later.get(), a->mesh());
    for (const eng::Vec3& v : later->positions) ASSERT_EQ(v.y, 0.0f);
}

// ---- one dent per plane and per touch ----

TEST_F(Deform, APlaneWithTwoShapesInReachIsDentedAndAnnouncedOnce) {
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    // A second shape on the plane, overlapping the first at the dent.
    auto* extra = d->gameObject().AddComponent<eng::BoxCollider>();
    extra->SetSize({1.0f, 0.4f, 1.0f});
    extra->SetCenter({0.0f, -0.2f, 0.0f});
    Frames(1);
    auto* manager = world().CreateGameObject("Deform")->AddComponent<DeformManager>();
    manager->inputLayerMask = eng::LayerMask::Layer(eng::Layers::NameToLayer("Floor"));
    manager->deformRadius = 0.5f;
    manager->deformStrenght = 0.1f;
    int announced = 0;
    manager->onDeform.Subscribe([&](PlaneDeformer&) { ++announced; });

    EXPECT_EQ(manager->OnHit({0.0f, 0.0f, 0.0f}), 1);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(d->dentCount(), 1);
    float lowest = 0.0f;
    // The centre vertex is the deepest. One push of 0.1 leaves it at -0.1, while a push for each
    // of the two shapes would leave it at -0.2.
    for (const eng::Vec3& v : d->mesh()->positions) lowest = std::min(lowest, v.y);
    EXPECT_NEAR(lowest, -0.1f, 1e-5f) << "pushed by one strength, not one per shape";
}

TEST_F(Deform, AHeldFingerDentsOnceUntilItMovesThreePixelsOrTouchesAgain) {
    auto& input = engine.AddModule<eng::Input>();
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 8.0f, 32);
    eng::GameObject* camObject = world().CreateGameObject("Camera");
    camObject->transform().SetPosition({0.0f, 8.0f, -6.0f});
    camObject->transform().LookAt(eng::Vec3(0.0f));
    auto* cam = camObject->AddComponent<eng::Camera>();
    // Points the touch code at this test's camera. TearDown clears the hook, since the captured
    // pointer is good only as long as this world.
    UserInput::mainCameraSource = [cam] { return cam; };
    auto* manager = world().CreateGameObject("Deform")->AddComponent<DeformManager>();
    manager->inputLayerMask = eng::LayerMask::Layer(eng::Layers::NameToLayer("Floor"));
    manager->deformRadius = 0.4f;
    manager->deformStrenght = 0.05f;
    Frames(2);
    // Projects a point on the sand to the screen, so the touch lands on the plane whatever the
    // window's size or the camera's angle.
    const eng::Vec3 s = cam->WorldToScreenPoint({0.5f, 0.0f, 0.5f});
    const eng::Vec2 at{s.x, s.y};

    input.PushPointerDown(at);
    Frames(20);
    EXPECT_EQ(d->dentCount(), 1) << "a finger held still makes one dent, not one per step";
    input.PushPointerMove(at + eng::Vec2(2.0f, 0.0f));
    Frames(10);
    EXPECT_EQ(d->dentCount(), 1) << "two pixels are not a move";
    // The pointer has now gone 40 pixels from the touch and 38 from its last place, so it is past
    // the three-pixel limit whichever of the two is measured.
    input.PushPointerMove(at + eng::Vec2(40.0f, 0.0f));
    Frames(10);
    EXPECT_EQ(d->dentCount(), 2);
    input.PushPointerUp(at + eng::Vec2(40.0f, 0.0f));
    Frames(10);
    EXPECT_EQ(d->dentCount(), 2) << "a lifted finger carves nothing";
    // Same pixel as the last dent, so the distance rule alone would refuse it. Lifting the finger
    // has to clear the remembered place.
    input.PushPointerDown(at + eng::Vec2(40.0f, 0.0f));
    Frames(10);
    EXPECT_EQ(d->dentCount(), 3) << "a new touch on the same pixel dents again";
}

TEST_F(Deform, AZoneDentsThePlanesAroundItOnceAtItsFootOnEachPlane) {
    // The zone comes first, so it starts before the plane does.
    eng::GameObject* z = world().CreateGameObject("Zone");
    z->transform().SetPosition({0.5f, 1.3f, 0.5f});  // a little above the surface
    auto* zone = z->AddComponent<DeformZone>();
    zone->inputLayerMask = eng::LayerMask::Layer(eng::Layers::NameToLayer("Floor"));
    zone->deformRadius = 0.5f;
    zone->deformStrenght = 0.1f;
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 1, 0}, {0, 45, 0}, {2, 1, 2}});
    // Taken before any frame has run, since the zone makes its dent by itself once frames pass.
    const std::vector<eng::Vec3> before = WorldVertices(*d);
    Frames(3);
    EXPECT_EQ(d->dentCount(), 1);
    const std::vector<eng::Vec3> after = WorldVertices(*d);
    for (size_t i = 0; i < before.size(); ++i) {
        const bool in = glm::length(before[i] - eng::Vec3(0.5f, 1.0f, 0.5f)) < 0.5f;
        ASSERT_NEAR(after[i].y, before[i].y - (in ? 0.1f : 0.0f), 1e-4f) << i;
    }
}

// ---- fillers ----

TEST_F(Deform, FillersStopAtTheCapAndTheOldestMovesToTheNewDent) {
    // Twenty dents run along x from -3.0 to 2.7 in steps of 0.3. With a cap of five, the last
    // fifteen have to reuse a filler.
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 8.0f, 32);
    d->maxFillers = 5;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(d->Deform({-3.0f + 0.3f * static_cast<float>(i), 0.0f, 0.0f}, &filler, 0.4f, 0.05f));
    Frames(1);
    EXPECT_EQ(d->fillers.size(), 5u);
    EXPECT_EQ(FillersUnder(*d), 5) << "no filler object beyond the cap";
    // The list runs from oldest to newest, so a reused filler has to move to the back or the wrong
    // one would be taken next.
    DeformFiller* newest = d->fillers.back().get();
    ASSERT_NE(newest, nullptr);
    EXPECT_NEAR(newest->transform().position().x, -3.0f + 0.3f * 19.0f, 1e-4f);
    // Segments lie 0.24 either side of a dent here, and the next dent, 0.3 away with radius 0.4,
    // covers the middle one and the one on its side. A filler taken over therefore comes with
    // hidden segments that must be shown again.
    EXPECT_EQ(newest->visibleSegmentCount(), 3) << "a reused filler shows whole at its new dent";
}

TEST_F(Deform, AFillerAtTheEdgeShowsOnlyTheSegmentsOverThePlane) {
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 4.0f, 16);
    // The filler's x axis runs along the world's -x here (it looks down, its up hint is the plane's forward),
    // so a dent 0.1 from the +x edge with radius 1 puts one end segment 0.5 past the edge.
    ASSERT_TRUE(d->Deform({1.9f, 0.0f, 0.0f}, &filler, 1.0f, 0.05f));
    ASSERT_EQ(d->fillers.size(), 1u);
    DeformFiller* f = d->fillers[0].get();
    // The segments stand at x = 1.3, 1.9 and 2.5, and the plane ends at x = 2.0, so only the last
    // is hidden.
    EXPECT_EQ(f->visibleSegmentCount(), 2);
    for (auto& s : f->fillerSegments)
        EXPECT_EQ(s.get()->gameObject().activeSelf(), s.get()->position().x < 2.0f) << s.get()->position().x;
    // The filler spans the radius in the world whatever the plane's scale.
    EXPECT_NEAR(glm::length(f->fillerSegments[2].get()->position() - f->fillerSegments[0].get()->position()),
                1.2f, 1e-4f);
}

TEST_F(Deform, ANewDentHidesTheOlderFillersSegmentsItCoversAndKeepsItsOwn) {
    // The plane is scaled by 3, so a filler laid out in the plane's own units would have its
    // segments 0.9 apart and not 0.3, and the counts below would fail.
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {3, 1, 3}}, 4.0f, 32);
    ASSERT_TRUE(d->Deform({0.0f, 0.0f, 0.0f}, &filler, 0.5f, 0.05f));
    ASSERT_TRUE(d->Deform({0.6f, 0.0f, 0.0f}, &filler, 0.5f, 0.05f));
    ASSERT_EQ(d->fillers.size(), 2u);
    DeformFiller* older = d->fillers[0].get();
    // The list order is the order of the dents, so index 1 is the filler of the dent at x = 0.6.
    DeformFiller* newer = d->fillers[1].get();
    // Both fillers' segments lie along x, 0.3 apart (0.6 x the radius): the older one's at x = -0.3, 0, 0.3
    // are 0.9, 0.6 and 0.3 from the new dent, so only the last is covered.
    EXPECT_EQ(newer->visibleSegmentCount(), 3) << "the new filler keeps its own segments";
    EXPECT_EQ(older->visibleSegmentCount(), 2);
    for (auto& s : older->fillerSegments) {
        const float x = s.get()->position().x;
        EXPECT_EQ(s.get()->gameObject().activeSelf(), x < 0.2f) << x;
    }
}

TEST_F(Deform, ABlockingVolumeOnThePlaneKeepsTheFillersOutOfIt) {
    eng::GameObject* rock = world().CreateGameObject("Rock");
    rock->SetLayer(eng::Layers::NameToLayer("Wall"));
    rock->SetTag("fillerTrigger");
    rock->transform().SetPosition({0.6f, 0.0f, 0.0f});
    // Half a unit wide around x = 0.6, the rock covers 0.35 to 0.85. With radius 1 the segments
    // are at -0.6, 0 and 0.6, so just one of them lies under it.
    rock->AddComponent<eng::BoxCollider>()->SetSize({0.5f, 1.0f, 0.5f});
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    Frames(2);
    ASSERT_TRUE(d->Deform({0.0f, 0.0f, 0.0f}, &filler, 1.0f, 0.05f));
    DeformFiller* f = d->fillers.at(0).get();
    for (auto& s : f->fillerSegments) {
        const bool underRock = std::abs(s.get()->position().x - 0.6f) < 0.25f;
        EXPECT_EQ(s.get()->gameObject().activeSelf(), !underRock) << s.get()->position().x;
    }
}

// ---- bad data ----

struct BadCase {
    // Also used unchanged as the test's name, so it must keep to letters, digits and underscores.
    const char* name;
    float radius;
    float strength;
    eng::Vec3 scale;
    // Takes the mesh away altogether, whereas emptyMesh leaves a mesh object with no vertices. The
    // two need separate checks.
    bool dropMesh;
    bool emptyMesh;
    // The x of the dent's point, there so that one case can pass NaN. Comparisons such as < are
    // false for NaN, so a plain distance test would find no vertex in reach and give no hint of
    // the bad input.
    float pointX;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadDent : public Deform, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDent, IsSkippedWithOneWarningAndTheMeshKept) {
    const BadCase c = GetParam();
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, c.scale});
    eng::MeshFilter* mf = d->meshFilter.get();
    if (c.dropMesh) mf->mesh = nullptr;
    if (c.emptyMesh) mf->mesh = std::make_shared<eng::MeshData>();
    // Null in the no_mesh case, which is why the positions are read only when a mesh is present.
    // In the other cases the same pointer afterwards proves that a refused dent made no copy.
    const eng::MeshPtr kept = mf->mesh;
    const std::vector<eng::Vec3> positions = kept ? kept->positions : std::vector<eng::Vec3>{};
    eng::log::Capture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(d->Deform({c.pointX, 0.0f, 0.0f}, &filler, c.radius, c.strength));
    // Three refused dents leave one warning. A touch or a resting body can repeat the same bad
    // call many times, and the log must not fill up with it.
    EXPECT_EQ(log.Count(eng::log::Level::Warning), 1u) << c.name;
    EXPECT_EQ(mf->mesh, kept);
    if (kept) {
        EXPECT_EQ(kept->positions, positions);
    }
    EXPECT_TRUE(d->fillers.empty());
    EXPECT_EQ(d->dentCount(), 0);
}

// Each case spoils one input and leaves the others at working values, so a failure points to the
// check that is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDent,
    ::testing::Values(BadCase{"zero_radius", 0.0f, 0.1f, {1, 1, 1}, false, false, 0.0f},
                      BadCase{"negative_radius", -1.0f, 0.1f, {1, 1, 1}, false, false, 0.0f},
                      BadCase{"zero_strength", 0.5f, 0.0f, {1, 1, 1}, false, false, 0.0f},
                      BadCase{"flat_scale", 0.5f, 0.1f, {1, 0, 1}, false, false, 0.0f},
                      BadCase{"no_mesh", 0.5f, 0.1f, {1, 1, 1}, true, false, 0.0f},
                      BadCase{"empty_mesh", 0.5f, 0.1f, {1, 1, 1}, false, true, 0.0f},
                      BadCase{"nan_point", 0.5f, 0.1f, {1, 1, 1}, false, false, NAN}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Deform, WithoutAFillerTemplateOrAnchorThePlaneStillDentsAndSaysSoOnce) {
    PlaneDeformer* d = MakePlane("Sand", {"a", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    d->deformAnchor = nullptr;
    // Only a name, with no template behind it and no Assets module in this fixture to load one, so
    // the reference stays unresolved.
    eng::AssetRef<eng::Template> missing("traps/nothing_here");
    eng::log::Capture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(d->Deform({0.3f * static_cast<float>(i), 0.0f, 0.0f}, &missing, 0.5f, 0.05f));
    EXPECT_EQ(log.Count(eng::log::Level::Warning), 2u) << "one for the anchor, one for the filler";
    EXPECT_TRUE(d->fillers.empty());
    // One dent pushes by 0.05 and overlapping ones go deeper, so a lowest point under -0.04 shows
    // that the push went down at full strength.
    float lowest = 0.0f;
    for (const eng::Vec3& v : d->mesh()->positions) lowest = std::min(lowest, v.y);
    EXPECT_LT(lowest, -0.04f) << "without an anchor the dent goes down the plane's down axis";
}

// ---- the shipped patches ----

class ShippedPatch : public testing_support::EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    eng::TypeRegistry registry;
    eng::Assets* assets = nullptr;

    void SetUp() override {
        std::ifstream in(kAssets / "project.json");
        // The last two arguments make the parser throw on a broken file and skip comments, which
        // strict JSON does not allow.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
        // The keys are layer numbers written as strings. The names are set before the physics
        // settings and templates are loaded, so a lookup by name finds the project's own layers.
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
            eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
        // The types have to be registered before a template is loaded, because the template's
        // components are looked up in this registry by name.
        eng::RegisterEngineTypes(registry);
        RegisterCoreTypes(registry);
        RegisterLevelsTypes(registry);
        RegisterStageTypes(registry);
        RegisterTrapTypes(registry);
        engine.AddModule<eng::PhysicsWorld>(
            eng::PhysicsSettings::LoadFromFile(kAssets / "settings/physics.json"));
        assets = &engine.AddModule<eng::Assets>(kAssets, registry);
        // The test never passes a filler to the patch, yet expects fillers in it, so this entry
        // has to be in place before the body lands.
        auto* db = world().CreateGameObject("Database")->AddComponent<Database>();
        db->prefabs["deformFiller"] = eng::AssetRef<eng::Template>(
            "traps/deform_filler", assets->Load<eng::Template>("traps/deform_filler"));
        Database::instance = db;
    }
    void TearDown() override {
        Database::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }
};

TEST_P(ShippedPatch, AFallingBodyLeavesItsPrintWithFillersInTheSurfaceUnderIt) {
    // Opened before the template is loaded, so a warning from loading, starting or landing would
    // fail the last check.
    eng::log::Capture log;
    std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(GetParam());
    ASSERT_NE(tpl, nullptr);
    ASSERT_TRUE(tpl->errors().empty()) << tpl->errors().front();
    // Placed off the origin and turned by 30 degrees, so mixing up world and mesh coordinates
    // would put the print in the wrong place.
    eng::GameObject* patch = tpl->Instantiate(world(), nullptr, eng::Vec3(1.0f, 0.0f, 2.0f),
                                              eng::Quat(glm::radians(eng::Vec3(0.0f, 30.0f, 0.0f))));
    ASSERT_NE(patch, nullptr);
    auto* d = patch->GetComponent<PlaneDeformer>();
    auto* contacts = patch->GetComponent<DeformContacts>();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(contacts, nullptr);
    ASSERT_NE(d->mesh(), nullptr);
    EXPECT_GT(d->mesh()->vertexCount(), 1000u) << "finely divided, so a dent shows";
    // Kept for its address alone, to show later that the patch has moved to its own copy.
    const eng::MeshData* shared = d->mesh();
    Frames(2);

    // A crate-sized body dropped from two metres onto the patch.
    eng::GameObject* body = world().CreateGameObject("Body");
    body->SetLayer(eng::Layers::NameToLayer("Ragdoll"));
    body->transform().SetPosition({1.5f, 2.0f, 2.5f});
    body->AddComponent<eng::SphereCollider>()->SetRadius(0.25f);
    body->AddComponent<eng::Rigidbody>()->SetMass(20.0f);
    // Gives the fall up to two seconds. From 2.0 down to a centre height of 0.25 takes about 0.6
    // s, or 36 frames, under ordinary gravity. Stopping at the first dent keeps the body from
    // rolling on and leaving prints farther out.
    for (int i = 0; i < 120 && contacts->bodyDents() == 0; ++i) Frames(1);

    ASSERT_GT(contacts->bodyDents(), 0) << "the landing dented the patch";
    EXPECT_NE(d->mesh(), shared) << "on its own copy of the mesh";
    const eng::Transform& node = d->meshFilter.get()->transform();
    // Both start at 0, the height of the patch's surface. Each vertex goes into one of them by its
    // horizontal distance from the drop point, with the line drawn at 0.5.
    float lowestNear = 0.0f, lowestFar = 0.0f;
    for (const eng::Vec3& v : d->mesh()->positions) {
        const eng::Vec3 w = node.TransformPoint(v);
        const float across = glm::length(eng::Vec2(w.x - 1.5f, w.z - 2.5f));
        (across < 0.5f ? lowestNear : lowestFar) = std::min(across < 0.5f ? lowestNear : lowestFar, w.y);
    }
    EXPECT_LT(lowestNear, -0.05f) << "a dent under the body";
    // The small tolerance allows for rounding in the transform. Any real push outside the circle
    // would be far larger.
    EXPECT_GT(lowestFar, -1e-4f) << "nothing moved away from it";
    EXPECT_FALSE(d->fillers.empty());
    EXPECT_EQ(log.Count(eng::log::Level::Warning), 0u);
}

// The first six characters, "traps/", are cut off because a slash is not allowed in a test name,
// so the first case is called "sand_patch".
INSTANTIATE_TEST_SUITE_P(Patches, ShippedPatch, ::testing::Values("traps/sand_patch", "traps/snow_patch"),
                         [](const auto& p) { return std::string(p.param).substr(6); });

}  // namespace
