// Contact enter/stay/exit and the layer collision matrix.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"

namespace physics_test {
namespace {

using eng::Vec3;

// Drops boxes onto static slabs to check that both objects get one Enter, a run of Stays and an
// Exit, and that the layer matrix decides whether a contact happens at all. The matrix tests load
// the settings first, publish their layer names, hand them to the physics module, and then judge a
// fall by the box's final height and its recorded contacts. Later tests leave the simulation out:
// they feed good and broken settings to the loader and compare the values, warnings and problems
// that come back. Layer names are shared beyond one engine, so the matrix fixture must reset them.
TEST_F(PhysicsTest, FallingBoxTouchesTheFloorStaysAndLeavesWhenLifted) {
    eng::GameObject* floor = StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    auto* floorLog = floor->AddComponent<Recorder>();
    eng::GameObject* box = DynamicBox("Box", Vec3(0, 2, 0), Vec3(0.5f));
    auto* boxLog = box->AddComponent<Recorder>();

    // At 0.02 s a step, 25 steps are 0.5 s, a fall of about 1.2 m. The box's centre is then near y
    // = 0.8 and its bottom near 0.5, clear of the floor's top at y = 0.
    Steps(25);
    EXPECT_EQ(boxLog->Sequence(false), "") << "still falling";
    EXPECT_LT(box->transform().position().y, 2.0f) << "gravity pulls the box down";
    Steps(60);
    // An ASSERT, because the lines below read log.front(), which needs a recorded event.
    ASSERT_EQ(boxLog->Sequence(false), "Enter Stay+");
    EXPECT_EQ(floorLog->Sequence(false), "Enter Stay+");
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.03f) << "resting on the floor";

    const auto& enter = boxLog->log.front();
    EXPECT_EQ(enter.other, "Floor");
    ASSERT_GT(enter.collision.contactCount(), 0);
    // Each side gets the normal pointing towards itself: up for the box here, down for the floor
    // below.
    EXPECT_GT(enter.collision.contacts[0].normal.y, 0.9f) << "normal points from the floor to the box";
    // Falling 1.75 m gives about 5.9 m/s at impact, so 3.0 leaves a wide margin. The sign is
    // positive although the box moves down.
    EXPECT_GT(enter.collision.relativeVelocity.y, 3.0f) << "the closing speed of the impact";
    EXPECT_EQ(enter.collision.gameObject, floor);
    EXPECT_EQ(floorLog->log.front().other, "Box");
    EXPECT_LT(floorLog->log.front().collision.contacts[0].normal.y, -0.9f);
    EXPECT_EQ(floorLog->log.front().collision.rigidbody, box->GetComponent<eng::Rigidbody>());

    // The jump to y = 5 separates the pair without any upward motion. Two steps of falling cover
    // about a centimetre, so the box can't land again and add a second Enter.
    box->GetComponent<eng::Rigidbody>()->SetPosition(Vec3(0, 5, 0));
    Steps(2);
    EXPECT_EQ(boxLog->Sequence(false), "Enter Stay+ Exit");
    EXPECT_EQ(floorLog->Sequence(false), "Enter Stay+ Exit");
    EXPECT_EQ(boxLog->Count("Exit", false), 1);
}

// The shipped settings asset, with its layer names applied for the test and the defaults restored after.
class LayerMatrixTest : public testing_support::EngineTest {
protected:
    // Static, since it runs while the fixture's members are still being initialised. The names
    // have to be applied before a test calls NameToLayer, which looks them up globally rather than
    // in the returned settings.
    static eng::PhysicsSettings Loaded() {
        auto s = eng::PhysicsSettings::LoadFromFile(eng::PhysicsSettings::DefaultPath());
        s.ApplyLayerNames();
        return s;
    }
    // Initialised after the EngineTest base, so `engine` already exists here, and before the test
    // body creates its first collider.
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>(Loaded());
    // Without this reset the asset's names would still be in force for tests that run later in the
    // same process.
    ~LayerMatrixTest() override { eng::Layers::ResetToDefaults(); }

    // Drops a box on the given layer onto a slab on the other; true when it lands on it.
    bool Lands(const char* boxLayer, const char* slabLayer) {
        // The slab stays at the origin with its top at y = 0.25, so a box that lands rests with
        // its centre at 0.5.
        eng::GameObject* slab = world().CreateGameObject("Slab");
        slab->SetLayer(eng::Layers::NameToLayer(slabLayer));
        slab->AddComponent<eng::BoxCollider>()->SetSize(Vec3(4, 0.5f, 4));
        eng::GameObject* box = world().CreateGameObject("Box");
        box->SetLayer(eng::Layers::NameToLayer(boxLayer));
        box->transform().SetPosition(Vec3(0, 1, 0));
        box->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.5f));
        box->AddComponent<eng::Rigidbody>();
        auto* log = box->AddComponent<Recorder>();
        // Landing takes about 0.3 s. In 1.5 s an unstopped box falls some 11 m, to about y = -10,
        // so testing against 0 separates the two outcomes clearly.
        RealSeconds(1.5);
        const bool landed = box->transform().position().y > 0.0f;
        // A pair filtered out by the matrix must also stay silent: a box that falls through may
        // not report an Enter, and one that lands reports exactly one.
        EXPECT_EQ(landed, log->Count("Enter", false) == 1) << "contact hooks agree with the simulation";
        return landed;
    }
};

// One cell of the matrix: `mover` is the layer of the falling box, `slab` the layer beneath it.
struct MatrixRow {
    const char* mover;
    const char* slab;
    bool lands;
};

// WithParamInterface rather than TestWithParam, because LayerMatrixTest already derives from the
// test base and a second copy of it would be ambiguous.
class LayerMatrixTable : public LayerMatrixTest, public ::testing::WithParamInterface<MatrixRow> {};

TEST_P(LayerMatrixTable, ContactsFollowTheProjectMatrix) {
    const MatrixRow& row = GetParam();
    // A name that resolves to a negative index stops the row here. Otherwise a "does not land" row
    // could pass for the wrong reason.
    ASSERT_GE(eng::Layers::NameToLayer(row.mover), 0);
    ASSERT_GE(eng::Layers::NameToLayer(row.slab), 0);
    EXPECT_EQ(Lands(row.mover, row.slab), row.lands);
}

// The restricted movers appear with both outcomes, such as OnlyWall landing on Floor and Wall but
// not on Default or Enemy, so a filter that blocks or admits everything fails. The generator joins
// the two layers, as in "OnlyWall_on_Floor"; a repeated pair would give a duplicate test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayerMatrixTable,
    ::testing::Values(MatrixRow{"Default", "Default", true}, MatrixRow{"OnlyWall", "Floor", true},
                      MatrixRow{"OnlyWall", "Wall", true}, MatrixRow{"OnlyWall", "Default", false},
                      MatrixRow{"OnlyWall", "Enemy", false}, MatrixRow{"IgnorePlayer", "Player", false},
                      MatrixRow{"IgnorePlayer", "Floor", true}, MatrixRow{"Ragdoll", "Floor", true},
                      MatrixRow{"Ragdoll", "Player", false}, MatrixRow{"Ragdoll", "Ragdoll", true},
                      MatrixRow{"UI", "Default", false}, MatrixRow{"Enemy", "Floor", true}),
    [](const auto& p) { return std::string(p.param.mover) + "_on_" + p.param.slab; });

TEST_F(LayerMatrixTest, IgnoringALayerPairAtRunTimeDropsARestingBody) {
    eng::GameObject* slab = world().CreateGameObject("Slab");
    slab->SetLayer(eng::Layers::NameToLayer("Floor"));
    slab->AddComponent<eng::BoxCollider>()->SetSize(Vec3(4, 0.5f, 4));
    // The box is given no layer, so it stays on layer 0, the number passed to IgnoreLayerCollision
    // below.
    eng::GameObject* box = world().CreateGameObject("Box");
    box->transform().SetPosition(Vec3(0, 1, 0));
    box->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.5f));
    box->AddComponent<eng::Rigidbody>();
    RealSeconds(1.0);
    // The box must be resting at about y = 0.5 first, or falling through afterwards would prove
    // nothing.
    ASSERT_GT(box->transform().position().y, 0.4f);
    // The pair is already touching, so the change has to reach existing contacts and a body that
    // may have come to rest. One second of free fall from 0.5 ends near y = -4.4.
    eng::Physics::IgnoreLayerCollision(0, eng::Layers::NameToLayer("Floor"));
    EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(0, eng::Layers::NameToLayer("Floor")));
    RealSeconds(1.0);
    EXPECT_LT(box->transform().position().y, 0.0f) << "the box fell through once the pair was ignored";
}

TEST_F(LayerMatrixTest, ChangingAnObjectsLayerAtRunTimeRefiltersItsBody) {
    eng::GameObject* slab = world().CreateGameObject("Slab");
    slab->SetLayer(eng::Layers::NameToLayer("Floor"));
    slab->AddComponent<eng::BoxCollider>()->SetSize(Vec3(4, 0.5f, 4));
    eng::GameObject* box = world().CreateGameObject("Box");
    box->transform().SetPosition(Vec3(0, 1, 0));
    box->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.5f));
    box->AddComponent<eng::Rigidbody>();
    RealSeconds(1.0);
    ASSERT_GT(box->transform().position().y, 0.4f);
    // Just the slab changes, to a layer that collides with itself alone. The box on layer 0 is not
    // touched, yet it has to lose its support.
    slab->SetLayer(eng::Layers::NameToLayer("UI"));
    RealSeconds(1.0);
    EXPECT_LT(box->transform().position().y, 0.0f);
}

TEST(PhysicsSettingsTest, ShippedAssetNamesTheGameLayersAndLimitsTheRestrictedLayers) {
    // The names are read from the loaded object without applying them, so there is nothing global
    // to restore.
    const auto s = eng::PhysicsSettings::LoadFromFile(eng::PhysicsSettings::DefaultPath());
    EXPECT_EQ(s.layerNames[8], "Player");
    EXPECT_EQ(s.layerNames[17], "OnlyWall");
    EXPECT_EQ(s.layerNames[23], "Effects");
    for (int b = 0; b < 32; ++b) {
        EXPECT_EQ(s.Collides(17, b), b == 12 || b == 13) << "OnlyWall with layer " << b;
        EXPECT_EQ(s.Collides(5, b), b == 5)
            << "UI (the lottery's drum and balls) only with itself, not " << b;
        // Collides(17, b) reads one layer's row and Collides(b, 17) the other's, so a loader that
        // fills in one half of a pair is caught.
        EXPECT_EQ(s.Collides(17, b), s.Collides(b, 17)) << "the matrix is symmetric";
    }
    EXPECT_FALSE(s.Collides(16, 8));
    EXPECT_FALSE(s.Collides(11, 8));
    EXPECT_TRUE(s.Collides(11, 12));
    EXPECT_TRUE(s.Collides(0, 9));
}

TEST(PhysicsSettingsTest, BadFilesGiveOneWarningAndEveryLayerColliding) {
    testing_support::TempDir dir;
    {
        // The temporary streams close at the end of their statements, so both files are complete
        // on disk before they are loaded.
        std::ofstream(dir / "broken.json") << "{ not json";
        // Three separate faults: gravity is a string, 40 lies outside the 32 layers, and "Nope"
        // therefore names no layer when the ignore pair refers to it.
        std::ofstream(dir / "odd.json") << R"({"gravity": "down", "layers": {"40": "Nope"},
                                               "collisionMatrix": {"ignore": [["Nope", "Default"]]}})";
    }
    // One capture spans all three loads, so the expected counts add up: 1 for the broken file, 2
    // with the missing one, then 2 + 3 = 5.
    eng::log::Capture capture;
    const auto broken = eng::PhysicsSettings::LoadFromFile(dir / "broken.json");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "broken.json"));
    EXPECT_EQ(broken.collisionMasks, eng::PhysicsSettings::AllCollide());
    const auto missing = eng::PhysicsSettings::LoadFromFile(dir / "missing.json");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);
    EXPECT_EQ(missing.gravity.y, -9.81f);
    const auto odd = eng::PhysicsSettings::LoadFromFile(dir / "odd.json");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 5u) << "gravity, the layer number and the pair";
    EXPECT_EQ(odd.gravity.y, -9.81f);
    EXPECT_EQ(odd.collisionMasks, eng::PhysicsSettings::AllCollide());
}

struct BadPhysicsValue {
    const char* name;
    // A std::string, unlike its neighbours, because the deeply nested row is put together at run
    // time.
    std::string text;
    const char* expected;  // a part of the one problem
};

class PhysicsSettingsProblemTest : public ::testing::TestWithParam<BadPhysicsValue> {};

// Each is one problem naming the file and the key or the place, and the value keeps its default; with a
// list the problem goes there instead of the log.
TEST_P(PhysicsSettingsProblemTest, IsOneProblemNamingTheFileAndTheDefaultIsKept) {
    eng::log::Capture capture;
    // The first load passes this list and must leave the log empty; the second passes none, so the
    // same problem has to appear as a warning.
    std::vector<std::string> problems;
    const auto s = eng::PhysicsSettings::LoadFromText(GetParam().text, "settings/physics.json", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("settings/physics.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(GetParam().expected), std::string::npos) << problems[0];
    // The nested row is over 800 characters long, so a message that quoted the whole value would
    // fail here.
    EXPECT_LT(problems[0].size(), 200u) << problems[0];
    EXPECT_EQ(s.gravity, eng::Vec3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(capture.lines().size(), 0u);
    eng::PhysicsSettings::LoadFromText(GetParam().text, "settings/physics.json");
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, GetParam().expected));
}

// The rows fail at different stages. -1e400 overflows a double while parsing, and its minus sign
// is the 17th character. -5000 parses but is refused as gravity, 400 brackets pass the depth limit
// of 256, and 1e20 doesn't fit a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Values, PhysicsSettingsProblemTest,
    ::testing::Values(
        BadPhysicsValue{"HugeNumber", "{\"gravity\": [0, -1e400, 0]}", "number -1e400 at line 1, column 17"},
        BadPhysicsValue{"GravityTooStrong", "{\"gravity\": [0, -5000, 0]}",
                        "'gravity' [0,-5000,0] is not a finite"},
        BadPhysicsValue{"NotAnObject", "[1, 2]", "array, not a JSON object"},
        BadPhysicsValue{"DeepValue",
                        "{\"layers\": {\"8\": " + std::string(400, '[') + std::string(400, ']') + "}}",
                        "deeper than 256"},
        BadPhysicsValue{"HugeIterationCount", "{\"solverIterations\": 100000000000000000000}",
                        "solverIterations"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace physics_test
