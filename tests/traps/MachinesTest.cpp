// The crane, the barrel rack and the scaffold, built from their shipped templates on the game's own layers
// and collision matrix: what each does when it fires, on which clock, what it kills, that it fires once
// until the area resets it, and that the reset puts every piece back, even in the middle of a move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "characters/Enemy.h"
#include "characters/Ragdoll.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/ContentRegistration.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "levels/PuzzleArea.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterGunnerTypes.h"
#include "shooting/RegisterShootingTypes.h"
#include "support/EngineTest.h"
#include "traps/BarrelsHolder.h"
#include "traps/Crane.h"
#include "traps/RegisterTrapTypes.h"
#include "traps/Scaffolding.h"

namespace {

// Loads machines and soldiers from the game's assets into a world that holds only a floor, fires
// the machines through ActivateTrap and steps frames until something has moved or died. Machines
// sets up layers, types and engine modules before any template is loaded, and its Area helper
// builds a level area around the placed pieces. CraneTest adds two soldiers, one under each end of
// the boom's turn. EachMachine runs one cycle of fire, reset and fire over all three machines and
// compares every recorded object's pose with the one it had at the start.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

class Machines : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    eng::Assets* assets = nullptr;
    // Set by Area(), so it is null until a test has built its level.
    PuzzleArea* area = nullptr;
    // A member, not a local, so that it already exists when SetUp runs.
    eng::log::Capture quiet;

    void SetUp() override {
        std::ifstream in(kAssets / "project.json");
        // The last two arguments make a malformed file throw and let the file contain comments.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
        // JSON keys are strings, so the layer number is parsed from the key. The names must be in
        // place before the floor below asks for its layer by name.
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
            eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
        eng::RegisterEngineTypes(registry);
        RegisterCoreTypes(registry);
        RegisterLevelsTypes(registry);
        RegisterWaypointTypes(registry);
        RegisterStageTypes(registry);
        RegisterShootingTypes(registry);
        RegisterBulletTypes(registry);
        RegisterGunnerTypes(registry);
        RegisterCharacterTypes(registry);
        RegisterEnemyTypes(registry);
        RegisterTrapTypes(registry);
        RegisterParticleEffects(kAssets, registry);
        engine.AddModule<eng::TweenManager>(&engine);
        // Uses the game's own physics settings, so layers collide here as they do in play.
        engine.AddModule<eng::PhysicsWorld>(
            eng::PhysicsSettings::LoadFromFile(kAssets / "settings/physics.json"));
        engine.AddModule<eng::AnimationSystem>(engine);
        assets = &engine.AddModule<eng::Assets>(kAssets, registry);
        eng::GameObject* floor = world().CreateGameObject("Floor");
        floor->SetLayer(eng::Layers::NameToLayer("Floor"));
        // The box is 1 thick and centred at -0.5, which puts its top at y = 0, the height at which
        // soldiers' feet are placed.
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
    }
    // Layer names are global and would otherwise carry over into later tests in the same process.
    void TearDown() override { eng::Layers::ResetToDefaults(); }

    // Places `key` at `at` under `parent`; a template that logs while loading fails the test.
    eng::GameObject* Place(const std::string& key, eng::Transform& parent, eng::Vec3 at) {
        std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
        EXPECT_NE(tpl, nullptr) << key;
        // The failure is already recorded; returning null lets the caller stop with its own check
        // instead of crashing here.
        if (!tpl) return nullptr;
        EXPECT_TRUE(tpl->errors().empty())
            << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
        // The identity rotation: w comes first.
        return tpl->Instantiate(world(), &parent, at, eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    }
    // An area holding what `build` places, made in one creation batch as a level makes it.
    void Area(const std::function<void(eng::Transform&)>& build) {
        // Lives until the function returns, so the area and all that `build` places belong to one
        // batch.
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Area");
        area = root->AddComponent<PuzzleArea>();
        build(root->transform());
    }
    // Null when the template did not load and also when its root object has no T.
    template <class T>
    T* PlaceMachine(const std::string& key, eng::Transform& parent, eng::Vec3 at = eng::Vec3(0.0f)) {
        eng::GameObject* g = Place(key, parent, at);
        return g ? g->GetComponent<T>() : nullptr;
    }
    Enemy* PlaceEnemy(eng::Transform& parent, eng::Vec3 at) {
        eng::GameObject* g = Place("characters/enemy_soldier", parent, at);
        return g ? g->GetComponent<Enemy>() : nullptr;
    }
    // Resets the pieces directly, without waiting for the area's resetDelay. Null entries are
    // skipped.
    void ResetArea() {
        for (auto& p : area->allAreaPuzzles)
            if (IPuzzle* piece = p.get()) piece->ResetPuzzle();
    }
    // Steps until `done` or `frames` have run.
    bool FramesUntil(const std::function<bool()>& done, int frames) {
        // The condition is tested before each step, so one that already holds costs no frame; the
        // test after the loop lets the last frame count too.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

// --- The crane ---

class CraneTest : public Machines {
protected:
    Crane* crane = nullptr;
    Enemy* underStart = nullptr;  // below where the load hangs before the turn
    Enemy* underTurn = nullptr;   // below where the turn takes it

    // The turn is switched on or off inside the batch, before the crane has run a frame. The two
    // frames afterwards let it start, which the resetDelay check in the first crane test depends
    // on.
    void Build(bool rotate) {
        Area([&](eng::Transform& root) {
            crane = PlaceMachine<Crane>("traps/crane", root);
            underStart = PlaceEnemy(root, {5.5f, 0.0f, 0.0f});
            underTurn = PlaceEnemy(root, {0.0f, 0.0f, 5.5f});
            crane->enableRotation = rotate;
        });
        Frames(2);
        ASSERT_NE(crane->weight.get(), nullptr);
        ASSERT_NE(crane->lightAnchor.get(), nullptr);
    }
    // Follows the crane's own reference, so it finds the block both while it hangs and after it
    // has left the boom.
    eng::Transform& load() { return *crane->weight; }
    float rope() const { return crane->ropeOne->GetBlendShapeWeight(0); }
};

// No frame is stepped between firing and the release checks, so the drop must happen inside
// ActivateTrap itself.
TEST_F(CraneTest, WithoutTheTurnTheLoadDropsAtOnceAndKillsTheEnemyUnderIt) {
    Build(false);
    EXPECT_GE(area->resetDelay, Crane::kResetDelay) << "asked as soon as the crane starts";
    EXPECT_FALSE(crane->lightAnchor->gameObject().activeSelf()) << "the beacon is dark until it fires";
    crane->ActivateTrap();
    EXPECT_TRUE(crane->loadReleased());
    // Without a parent the block falls as a body of its own and no longer follows the boom.
    EXPECT_EQ(load().parent(), nullptr);
    eng::Rigidbody* body = load().gameObject().GetComponent<eng::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), Crane::kLoadMass);
    EXPECT_FLOAT_EQ(rope(), Crane::kRopeReleased);
    EXPECT_TRUE(FramesUntil([&] { return underStart->isDead; }, 120)) << "the block lands on the soldier";
    // Stands where the load would have come down after a turn, so it shows that no turn took
    // place.
    EXPECT_FALSE(underTurn->isDead);
}

TEST_F(CraneTest, TheBoomTurnsOnRealTimeInBulletTimeAndDropsTheLoadWhereTheTurnEnds) {
    Build(true);
    // At this scale 110 frames are 1.83 s of real time but only 0.37 s of game time, so a turn on
    // game time would still be under way at the later check.
    time().SetTimeScale(0.2f);
    const eng::Vec3 startForward = crane->crane->forward();
    crane->ActivateTrap();
    EXPECT_FALSE(crane->loadReleased());
    Frames(90);  // 1.5 s of real time, a fifth of that of game time
    EXPECT_TRUE(crane->turning());
    EXPECT_FALSE(crane->loadReleased());
    Frames(20);
    EXPECT_FALSE(crane->turning());
    ASSERT_TRUE(crane->loadReleased());
    // A quarter turn about the vertical: the boom's forward axis now lies where its right-hand axis was.
    EXPECT_NEAR(glm::dot(crane->crane->forward(), startForward), 0.0f, 1e-3f);
    // A quarter turn takes the load from (5.5, 0) to (0, 5.5) in x and z. Height is left out
    // because the block may already be falling.
    EXPECT_NEAR(load().position().x, 0.0f, 0.05f);
    EXPECT_NEAR(load().position().z, 5.5f, 0.05f);
    // The fall runs on game time: 600 frames at a fifth of the speed are 2 s, the same limit as
    // 120 frames at full speed.
    EXPECT_TRUE(FramesUntil([&] { return underTurn->isDead; }, 600));
    EXPECT_FALSE(underStart->isDead) << "the block hung above the first soldier's head before the turn";
}

TEST_F(CraneTest, AResetInTheMiddleOfTheTurnStopsItAndTheLoadIsNeverDroppedLater) {
    Build(true);
    const eng::Vec3 loadAt = load().position();
    const eng::Quat boomAt = crane->crane->rotation();
    eng::Transform* boom = crane->crane.get();
    crane->ActivateTrap();
    // About 0.67 s, well inside a turn that the test above finds still running at 1.5 s.
    Frames(40);
    ASSERT_TRUE(crane->turning());
    ResetArea();
    EXPECT_FALSE(crane->turning());
    EXPECT_NEAR(glm::length(load().position() - loadAt), 0.0f, 1e-3f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is 1 when
    // the two agree.
    EXPECT_NEAR(std::fabs(glm::dot(crane->crane->rotation(), boomAt)), 1.0f, 1e-5f);
    // Four seconds, longer than the whole turn, so a drop left pending would show up here.
    Frames(240);
    EXPECT_FALSE(crane->loadReleased());
    EXPECT_EQ(load().parent(), boom) << "the block still hangs from the boom";
    EXPECT_EQ(load().gameObject().GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_NEAR(glm::length(load().position() - loadAt), 0.0f, 1e-3f);
    EXPECT_FALSE(underStart->isDead);
    EXPECT_FALSE(underTurn->isDead);
}

TEST_F(CraneTest, TheBeaconSpinsSixSecondsOfGameTimeAndAResetDuringTheSpinHidesItAtOnce) {
    Build(false);
    eng::GameObject& light = crane->lightAnchor->gameObject();
    const eng::Quat rest = crane->lightAnchor->localRotation();
    crane->ActivateTrap();
    EXPECT_TRUE(light.activeSelf());
    Frames(15);  // a quarter second: a quarter turn about the beacon's x axis
    // The dot product of two unit quaternions is the cosine of half the angle between them: 90
    // degrees gives cos 45, about 0.71.
    EXPECT_NEAR(std::fabs(glm::dot(crane->lightAnchor->localRotation(), rest)), std::cos(glm::radians(45.0f)),
                0.05f);
    // 315 frames on top of the first 15 make 330, or 5.5 s; the 45 after them make 6.25 s, so the
    // end of the spin is caught between the two.
    Frames(5 * 60 + 15);  // 5.5 s
    EXPECT_TRUE(light.activeSelf());
    Frames(45);  // 6.25 s
    EXPECT_FALSE(light.activeSelf());
    EXPECT_FALSE(crane->lightSpinning());

    // The reset also arms the crane again; without it the next ActivateTrap would do nothing.
    ResetArea();
    crane->ActivateTrap();
    // At one turn a second, 100 frames leave the beacon well away from its rest angle, so the
    // check after the reset cannot pass by chance.
    Frames(100);
    ASSERT_TRUE(crane->lightSpinning());
    ResetArea();
    EXPECT_FALSE(light.activeSelf()) << "hidden at once";
    EXPECT_FALSE(crane->lightSpinning());
    EXPECT_NEAR(std::fabs(glm::dot(crane->lightAnchor->localRotation(), rest)), 1.0f, 1e-5f);
    Frames(30);
    EXPECT_NEAR(std::fabs(glm::dot(crane->lightAnchor->localRotation(), rest)), 1.0f, 1e-5f)
        << "nothing turns the hidden beacon any more";
}

// --- The barrel rack ---

TEST_F(Machines, TheRackHoldsItsBarrelsUntilItFiresThenTheRollingBarrelsKillTheEnemyDownTheRamp) {
    BarrelsHolder* rack = nullptr;
    Enemy* below = nullptr;
    Area([&](eng::Transform& root) {
        rack = PlaceMachine<BarrelsHolder>("traps/barrel_rack", root);
        below = PlaceEnemy(root, {0.3f, 0.0f, 5.0f});
    });
    ASSERT_NE(rack, nullptr);
    // Fatal, because front() below needs at least one barrel.
    ASSERT_EQ(rack->barrels.size(), 6u);
    Frames(60);
    for (auto& b : rack->barrels) EXPECT_TRUE(b->isKinematic()) << "held";
    const eng::Vec3 before = rack->barrels.front()->transform().position();
    EXPECT_NEAR(glm::length(rack->barrels.front()->transform().position() - before), 0.0f, 1e-4f);
    rack->ActivateTrap();
    EXPECT_GE(area->resetDelay, BarrelsHolder::kResetDelay);
    // Checked before any frame is stepped: the barrels must be let go within ActivateTrap.
    for (auto& b : rack->barrels) EXPECT_FALSE(b->isKinematic());
    Frames(3);
    const eng::Vec3 moved = rack->barrels.front()->transform().position() - before;
    // Three frames are 0.05 s, in which a free fall from rest covers only about 0.012, so this
    // distance needs a push and not just a release.
    EXPECT_GT(moved.z, 0.05f) << "pushed down the slope";
    EXPECT_TRUE(FramesUntil([&] { return below->isDead; }, 240)) << "a rolling barrel strikes the soldier";
}

// --- The scaffold ---

TEST_F(Machines, TheCollapsingScaffoldKillsTheEnemyUnderItsDeck) {
    Scaffolding* scaffold = nullptr;
    Enemy* under = nullptr;
    Enemy* aside = nullptr;
    Area([&](eng::Transform& root) {
        scaffold = PlaceMachine<Scaffolding>("traps/scaffold", root);
        under = PlaceEnemy(root, {0.5f, 0.0f, 0.0f});
        aside = PlaceEnemy(root, {9.0f, 0.0f, 0.0f});
    });
    ASSERT_NE(scaffold, nullptr);
    // Half a second under the standing scaffold leaves the soldier alive, so his later death comes
    // from the collapse.
    Frames(30);
    EXPECT_FALSE(under->isDead);
    scaffold->ActivateTrap();
    EXPECT_GE(area->resetDelay, Scaffolding::kResetDelay);
    EXPECT_FALSE(scaffold->bigPart->isKinematic());
    for (auto& p : scaffold->parts) EXPECT_FALSE(p->isKinematic());
    EXPECT_TRUE(FramesUntil([&] { return under->isDead; }, 120)) << "the deck comes down on the soldier";
    EXPECT_FALSE(aside->isDead);
}

// A sleeping body is not simulated until something wakes it, and taking its support away need not
// do so. With both bodies asleep on the deck, they fall only if the collapse wakes them.
TEST_F(Machines, BodiesAsleepOnTheScaffoldsDeckFallWithIt) {
    Scaffolding* scaffold = nullptr;
    Enemy* onDeck = nullptr;
    eng::Rigidbody* crate = nullptr;
    Area([&](eng::Transform& root) {
        scaffold = PlaceMachine<Scaffolding>("traps/scaffold", root);
        onDeck = PlaceEnemy(root, {-0.8f, 3.07f, 0.2f});
        eng::GameObject* box = world().CreateGameObject("Loose Crate", &root);
        box->SetLayer(eng::Layers::NameToLayer("Destructible"));
        // Half the box's height is 0.25, so its underside starts at 3.15 and it drops a little way
        // onto the deck.
        box->transform().SetPosition({1.2f, 3.4f, 0.0f});
        box->AddComponent<eng::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        crate = box->AddComponent<eng::Rigidbody>();
        crate->SetMass(5.0f);
    });
    ASSERT_NE(scaffold, nullptr);
    Frames(2);
    onDeck->Dead();  // shot earlier in the turn: its body lies on the deck
    Ragdoll* body = onDeck->ragdoll.get();
    ASSERT_NE(body, nullptr);
    eng::Rigidbody* hip = body->ragdollHip.get();
    ASSERT_NE(hip, nullptr);
    // The body settles and puts its bones to sleep; the crate comes to rest beside it.
    ASSERT_TRUE(
        FramesUntil([&] { return body->bodyAtRest() && glm::length(crate->velocity()) < 1e-3f; }, 900))
        << "both come to rest on the deck";
    Frames(90);
    // Put to sleep by hand, so the test does not depend on when the physics engine would do it.
    crate->Sleep();
    // Still up on the deck, so the low height checked at the end comes from the collapse and not
    // from an earlier slide off the edge.
    EXPECT_GT(hip->position().y, 3.0f);
    scaffold->ActivateTrap();
    Frames(90);
    EXPECT_LT(crate->position().y, 1.5f) << "the crate fell with the deck";
    EXPECT_LT(hip->position().y, 1.5f) << "the body fell with the deck";
}

// --- What the three have in common ---

struct MachineCase {
    // Both the template to load and the source of the test's name.
    const char* key;
    // Finds the machine's own component and returns it as the shared base, so one test body can
    // drive all of them; null when the object lacks it.
    std::function<TrapBase*(eng::GameObject&)> trap;
};

class EachMachine : public Machines, public ::testing::WithParamInterface<MachineCase> {
protected:
    // World pose of every object of the machine, by path, and whether its body is kinematic.
    struct Pose {
        eng::Vec3 position;
        eng::Quat rotation;
        bool active = true;
        int body = -1;  // -1: none, 0: dynamic, 1: kinematic
    };
    // Adds t and everything below it to `out`. The path is built from object names, so siblings
    // need different names to get entries of their own.
    static void Collect(eng::Transform& t, const std::string& path, std::map<std::string, Pose>& out) {
        const eng::Rigidbody* b = t.gameObject().GetComponent<eng::Rigidbody>();
        out[path] = {t.position(), t.rotation(), t.gameObject().activeSelf(),
                     b ? (b->isKinematic() ? 1 : 0) : -1};
        for (eng::Transform* c : t.children()) Collect(*c, path + "/" + c->gameObject().name(), out);
    }
};

TEST_P(EachMachine, FiresOnceUntilTheResetWhichPutsEveryPieceBackWhereItStarted) {
    eng::GameObject* root = nullptr;
    Area([&](eng::Transform& r) { root = Place(GetParam().key, r, {1.0f, 0.0f, -2.0f}); });
    ASSERT_NE(root, nullptr);
    TrapBase* trap = GetParam().trap(*root);
    ASSERT_NE(trap, nullptr);
    Frames(2);
    // Pieces that leave the machine (a released load) are looked up by the same paths from the start list.
    std::map<std::string, eng::Transform*> objects;
    // A std::function because the lambda calls itself, which it can only do through a named
    // variable.
    std::function<void(eng::Transform&, const std::string&)> walk = [&](eng::Transform& t,
                                                                        const std::string& p) {
        objects[p] = &t;
        for (eng::Transform* c : t.children()) walk(*c, p + "/" + c->gameObject().name());
    };
    // The root's path is empty and its children's begin with a slash, as in "/Name".
    walk(root->transform(), "");
    std::map<std::string, Pose> start;
    for (auto& [path, t] : objects) {
        std::map<std::string, Pose> one;
        // Collect also descends into the children, but only the entry for this object is kept.
        // Going through the saved pointers still reaches a load that no longer hangs below the
        // root.
        Collect(*t, path, one);
        start[path] = one[path];
    }
    int fired = 0;
    eng::ScopedConnection c = trap->onTrapActivated.Subscribe([&] { ++fired; });
    trap->ActivateTrap();
    // Fired again at once, with no reset between, so the second call has to be ignored.
    trap->ActivateTrap();
    EXPECT_EQ(fired, 1) << "once until the reset";
    // 2.5 s, enough for the crane to finish its turn and let go of the load.
    Frames(150);
    int moved = 0;
    // Each comparison adds 0 or 1, so this counts the objects that are more than 0.05 from their
    // start.
    for (auto& [path, t] : objects) moved += glm::length(t->position() - start[path].position) > 0.05f;
    EXPECT_GT(moved, 0) << "something fell or rolled";

    // The poses are compared with no frame in between, so the reset must put everything back at
    // once and not ease it into place.
    ResetArea();
    for (auto& [path, t] : objects) {
        std::map<std::string, Pose> one;
        Collect(*t, path, one);
        const Pose& now = one[path];
        const Pose& was = start[path];
        EXPECT_NEAR(glm::length(now.position - was.position), 0.0f, 1e-3f) << path;
        EXPECT_NEAR(std::fabs(glm::dot(now.rotation, was.rotation)), 1.0f, 1e-4f) << path;
        EXPECT_EQ(now.active, was.active) << path;
        // Catches a body that stayed dynamic, and also one that was added by firing and not
        // removed.
        EXPECT_EQ(now.body, was.body) << path;
    }
    // Another second shows that no leftover motion or pending move disturbs the restored pieces.
    Frames(60);
    for (auto& [path, t] : objects)
        EXPECT_NEAR(glm::length(t->position() - start[path].position), 0.0f, 1e-3f) << path << " stays put";
    trap->ActivateTrap();
    EXPECT_EQ(fired, 2) << "armed again";
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, EachMachine,
    ::testing::Values(
        MachineCase{"traps/crane", [](eng::GameObject& g) -> TrapBase* { return g.GetComponent<Crane>(); }},
        MachineCase{"traps/barrel_rack",
                    [](eng::GameObject& g) -> TrapBase* { return g.GetComponent<BarrelsHolder>(); }},
        MachineCase{"traps/scaffold",
                    [](eng::GameObject& g) -> TrapBase* { return g.GetComponent<Scaffolding>(); }}),
    [](const auto& p) {
        // Test names may not contain a slash, so the folder is cut off and the underscores are
        // dropped: "traps/barrel_rack" becomes "barrelrack".
        std::string n = p.param.key;
        n = n.substr(n.find('/') + 1);
        std::erase(n, '_');
        return n;
    });

}  // namespace
