// The level props: one-pass and forbidden zones, dead trigger, keys, kiosk, idle stage, roulette treasures
// and the trigger wiring of templates.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "StageTestSupport.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "levels/DeadTrigger.h"
#include "levels/ForbiddenArea.h"
#include "levels/IdleStage.h"
#include "levels/Key.h"
#include "levels/Kiosk.h"
#include "levels/OnTriggerHandler.h"
#include "levels/OnePassArea.h"
#include "levels/RegisterStageTypes.h"
#include "levels/Treasure.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"
#include "shooting/SmartBullet.h"
#include "ui/UIKeys.h"

namespace {

using Level = eng::log::Level;

// Fixture for the prop tests: the world, hub, stage and player come from StageWorld, and this
// class adds hand-made bullets. Most tests pass such a bullet straight to a prop's Hit, so no
// flight or collision is needed to reach the code under test.
class PropsTest : public stage_test::StageWorld {
protected:
    // A kinematic shell with a small trigger-less sphere on the "Shell" layer (or `layer`).
    template <class Shell = ShellBase>
    Shell* MakeShell(const eng::Vec3& at, int layer = -1) {
        eng::GameObject* g = world().CreateGameObject("Shell");
        // -1 is the marker for "look up the Shell layer". 0 is a real layer index, so the test has
        // to be >= 0, not > 0.
        g->SetLayer(layer >= 0 ? layer : eng::Layers::NameToLayer("Shell"));
        g->transform().SetPosition(at);
        auto* body = g->AddComponent<eng::Rigidbody>();
        // A kinematic body is not moved by gravity or contacts, so the shell stays where the test
        // puts it.
        body->SetKinematic(true);
        auto* sphere = g->AddComponent<eng::SphereCollider>();
        sphere->SetRadius(0.1f);
        Shell* shell = g->AddComponent<Shell>();
        shell->rg = body;  // as the bullet templates wire it
        shell->currentCollider = sphere;
        return shell;
    }
    static BulletHitInfo Preset() { return BulletHitInfo{}; }
    // The slot given to the "Trigger" layer when no layer has that name yet; an existing name
    // keeps its own index.
    static constexpr int kTriggerLayer = 18;
};

// Walks the zone through open, closed and open again. Hit closes it and swaps the material, and
// only the area's reset after a failed turn undoes both.
TEST_F(PropsTest, OnePassZoneLetsOneBulletThroughPerShotAndTheAreaResetClearsIt) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 1);
    OnePassArea* zone = nullptr;
    eng::MeshRenderer* renderer = nullptr;
    {
        // The batch holds back the set-up of new components until the scope closes, so the zone
        // first sees its mesh and both materials already assigned.
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("OnePass", &area->transform());
        renderer = g->AddComponent<eng::MeshRenderer>();
        zone = g->AddComponent<OnePassArea>();
        zone->mesh = renderer;
        zone->readyMaterial.color = eng::Color{0.0f, 1.0f, 0.0f, 1.0f};
        zone->unpassableMaterial.color = eng::Color{1.0f, 0.0f, 0.0f, 1.0f};
        area->RefreshArena();  // the zone joined after the area's own set-up
    }
    EXPECT_EQ(zone->puzzleArea(), area);
    // The material checks need equal descriptions to build equal MaterialPtr values; these two
    // serve as the reference for what the renderer should show.
    const eng::MaterialPtr ready = eng::BuildMaterial(zone->readyMaterial);
    const eng::MaterialPtr closed = eng::BuildMaterial(zone->unpassableMaterial);
    EXPECT_EQ(renderer->sharedMaterial(), ready);

    ShellBase* shell = MakeShell({0, 0, 0});
    BulletHitInfo first = Preset();
    zone->Hit(*shell, first);
    EXPECT_FALSE(first.destroyBullet) << "the first bullet passes";
    EXPECT_FALSE(first.reflectBullet);
    EXPECT_FALSE(first.hittedComponent);
    EXPECT_TRUE(zone->isUnpassable);
    EXPECT_EQ(renderer->sharedMaterial(), closed);

    BulletHitInfo second = Preset();
    // Cleared by hand, so the true expected below can only have been set by Hit.
    second.destroyBullet = false;
    zone->Hit(*shell, second);
    EXPECT_TRUE(second.destroyBullet) << "the second bullet through the zone is destroyed";

    MakePlayer();
    RunLevel();
    area->EnableArea(player);
    // The turn is started directly, without firing, so the player's bullet is not spent. With the
    // goal unreached and a bullet left, the evaluation resets the area instead of finishing it or
    // failing the level.
    area->StartTurn();
    area->EndTurn();
    // The tick limit turns a delay that never ends into failed expectations instead of a hanging
    // test.
    for (int i = 0; i < 600 && area->settling(); ++i) engine.Tick();
    EXPECT_FALSE(zone->isUnpassable) << "the area's reset for another shot opens the zone again";
    EXPECT_EQ(renderer->sharedMaterial(), ready);
    BulletHitInfo third = Preset();
    zone->Hit(*shell, third);
    EXPECT_FALSE(third.destroyBullet);
}

// `turned` says whether the zone should redirect a bullet on the chosen layer.
struct ForbiddenCase {
    const char* name;
    bool onShellLayer;
    bool turned;
};

class ForbiddenZoneTest : public PropsTest, public testing::WithParamInterface<ForbiddenCase> {};

// Uses real overlap detection: the shell sits still inside the trigger volume, and the zone has to
// find it and turn it within a few frames.
TEST_P(ForbiddenZoneTest, ABulletInsideLeavesAlongTheZonesForward) {
    const ForbiddenCase& c = GetParam();
    eng::GameObject* zone = world().CreateGameObject("Forbidden");
    // On a layer the bullet does not stop on, as level templates place their zones.
    if (eng::Layers::NameToLayer("Trigger") < 0) eng::Layers::SetName(kTriggerLayer, "Trigger");
    zone->SetLayer(eng::Layers::NameToLayer("Trigger"));
    zone->transform().SetRotation(eng::Euler({0.0f, 90.0f, 0.0f}));  // forward is +x
    auto* box = zone->AddComponent<eng::BoxCollider>();
    // The box reaches 2 units to each side, so a shell at x = 0.5 starts inside it and does not
    // have to cross an edge.
    box->SetSize({4.0f, 4.0f, 4.0f});
    box->SetTrigger(true);
    zone->AddComponent<ForbiddenArea>();
    // -1 selects the "Shell" layer, while 0 puts an otherwise identical bullet on layer 0. The
    // layer is thus the one difference between the two cases.
    ShellBase* shell = MakeShell({0.5f, 0.0f, 0.0f}, c.onShellLayer ? -1 : 0);
    const eng::Vec3 before = shell->transform().forward();
    Frames(6);
    const eng::Vec3 f = shell->transform().forward();
    if (c.turned) {
        EXPECT_NEAR(f.x, 1.0f, 1e-4f);
        EXPECT_NEAR(f.z, 0.0f, 1e-4f);
        EXPECT_NEAR(shell->transform().up().y, 1.0f, 1e-4f) << "the zone's up is the bullet's up";
    } else {
        // The dot product of two unit vectors is 1 only when they point the same way, so this
        // checks that the direction was left alone.
        EXPECT_NEAR(glm::dot(f, before), 1.0f, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, ForbiddenZoneTest,
                         testing::Values(ForbiddenCase{"ShellLayer", true, true},
                                         ForbiddenCase{"OtherLayer", false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct DeadCase {
    const char* name;
    const char* layer;
    bool fails;
};

class DeadTriggerTest : public PropsTest, public testing::WithParamInterface<DeadCase> {};

TEST_P(DeadTriggerTest, OnlyThePlayerLayerFailsTheLevel) {
    RunLevel();
    eng::GameObject* body = world().CreateGameObject("Body");
    body->SetLayer(eng::Layers::NameToLayer(GetParam().layer));
    auto* collider = body->AddComponent<eng::SphereCollider>();
    // The handler is called directly with the collider, so the outcome depends on its layer check
    // and not on a physics overlap.
    world().CreateGameObject("Pit")->AddComponent<DeadTrigger>()->PlayerEnterCatch(*collider);
    EXPECT_EQ(hub->gameFailed(), GetParam().fails);
}

INSTANTIATE_TEST_SUITE_P(Layers, DeadTriggerTest,
                         testing::Values(DeadCase{"Player", "Player", true},
                                         DeadCase{"Shell", "Shell", false},
                                         DeadCase{"Default", "Default", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PropsTest, KeyIsPickedUpOnceByTheGunnerOrThePlayersBullet) {
    auto* counter = world().CreateGameObject("Keys")->AddComponent<UIKeys>();
    // Both passes share one world and one counter, so the second starts with a key already
    // counted. The expectations therefore compare with `before`, not with 1.
    for (const bool byBullet : {false, true}) {
        SCOPED_TRACE(byBullet ? "bullet" : "gunner");
        const int before = counter->temporalKeys;
        eng::GameObject* keyObject = world().CreateGameObject("Key");
        eng::GameObject* fxObject = world().CreateGameObject("PickupFx", &keyObject->transform());
        auto* fx = fxObject->AddComponent<eng::ParticleSystem>();
        auto* key = keyObject->AddComponent<Key>();
        key->pickupSfx = fx;
        Frames(1);

        if (byBullet) {
            // A SmartBullet, not the plain ShellBase that MakeShell creates by default, because
            // this pass stands for the player's own bullet.
            SmartBullet* bullet = MakeShell<SmartBullet>({0, 0, 0});
            BulletHitInfo info = Preset();
            key->Hit(*bullet, info);
            EXPECT_FALSE(info.destroyBullet) << "the bullet flies on through the key";
        } else {
            eng::GameObject* gunner = world().CreateGameObject("Gunner");
            gunner->AddComponent<PlayerGunner>();
            auto* collider = gunner->AddComponent<eng::SphereCollider>();
            // The key is given just a collider and has to find the PlayerGunner through it; the
            // crate in the next test lacks that component.
            key->InteractKey(*collider);
        }
        EXPECT_FALSE(keyObject->activeSelf());
        EXPECT_EQ(counter->temporalKeys, before + 1);
        // The effect was created as a child of the key object, which has just been deactivated.
        // Detaching it lets it go on playing without its key.
        EXPECT_EQ(fx->transform().parent(), nullptr) << "the pickup effect stays behind at the scene root";
        EXPECT_TRUE(fx->isPlaying());
        EXPECT_FALSE(key->Interact(keyObject)) << "a key counts once";
        EXPECT_EQ(counter->temporalKeys, before + 1);
        // A key answers neither of these queries: both throw, even after the pickup.
        EXPECT_THROW(key->isDone(), std::logic_error);
        EXPECT_THROW(key->onInteract(), std::logic_error);
    }
}

TEST_F(PropsTest, KeyIgnoresTouchesOfAnythingButThePlayer) {
    auto* counter = world().CreateGameObject("Keys")->AddComponent<UIKeys>();
    auto* key = world().CreateGameObject("Key")->AddComponent<Key>();
    auto* crate = world().CreateGameObject("Crate")->AddComponent<eng::SphereCollider>();
    key->InteractKey(*crate);
    EXPECT_TRUE(key->gameObject().activeSelf());
    EXPECT_EQ(counter->temporalKeys, 0);
}

// With no shop to show, activating the kiosk finishes the game inside the call itself, and isDone
// is set.
TEST_F(PropsTest, KioskWithoutAGunShopWinsAtOnceAndOnlyOnce) {
    RunLevel();
    auto* kiosk = world().CreateGameObject("Kiosk")->AddComponent<Kiosk>();
    EXPECT_TRUE(kiosk->IsComplete()) << "the gun shop is not available: nothing to do";
    int finished = 0;
    // Subscribed before the activation, because the event is raised during ActivateKiosk and a
    // later listener would miss it.
    hub->onGameFinished.Subscribe([&] { ++finished; });
    kiosk->ActivateKiosk();
    EXPECT_TRUE(kiosk->isDone);
    EXPECT_EQ(finished, 1);
    kiosk->ActivateKiosk();
    // The wait would reveal a second finish that was merely delayed by the repeated activation.
    RealSeconds(2.0);
    EXPECT_EQ(finished, 1);
}

TEST_F(PropsTest, IdleStageWithoutALevelIgnoresTheStartControl) {
    auto* idle = world().CreateGameObject("IdleStage")->AddComponent<IdleStage>();
    Frames(1);
    eng::log::Capture log;
    idle->TransitionToStage();
    EXPECT_TRUE(log.Contains(Level::Warning, "no level to start"));
    EXPECT_FALSE(idle->transitioned());
    // Longer than the second after which a started level hides its idle stage, so a hide scheduled
    // by mistake would show up here.
    RealSeconds(1.5);
    EXPECT_TRUE(idle->gameObject().activeSelf());
    EXPECT_FALSE(hub->gameIsRunning());
}

TEST_F(PropsTest, RetriedLevelStartsAtOnceWithoutTheLogoAndHidesTheIdleStageASecondLater) {
    MakeStage();
    MakeArea("Area", 1);
    MakePlayer();
    auto* idle = world().CreateGameObject("IdleStage")->AddComponent<IdleStage>();
    Frames(1);
    // A static flag shared by every IdleStage. It is put back right after the call so that later
    // tests do not start in retry mode.
    IdleStage::skipIdleStage = true;
    {
        eng::log::Capture quiet;  // no route in this scene
        idle->TransitionToStage();
    }
    IdleStage::skipIdleStage = false;
    EXPECT_TRUE(hub->gameIsRunning()) << "no transition screen is waited for";
    RealSeconds(0.9);
    EXPECT_TRUE(idle->gameObject().activeSelf());
    // 0.9 s and then 0.2 s more bracket the hiding time: still active at 0.9, inactive by 1.1.
    RealSeconds(0.2);
    EXPECT_FALSE(idle->gameObject().activeSelf());
}

// A chance acts as a number of entries in the draw. Coins give 3, gems 1 and "never" none, while
// "banned" would swamp them with 50 if the exclusion failed.
TEST(TreasureDraw, ChanceGivesWholeEntriesAndBannedNamesAreNeverDrawn) {
    auto make = [](const std::string& name, float chance) {
        auto t = std::make_shared<Treasure>();
        t->name = name;
        t->chance = chance;
        return std::shared_ptr<const Treasure>(t);
    };
    const std::vector<std::shared_ptr<const Treasure>> list = {make("coins", 3.0f), make("gems", 1.0f),
                                                               make("never", 0.0f), make("banned", 50.0f)};
    std::map<std::string, int> drawn;
    // The result is dereferenced unchecked, which works because coins and gems are still drawable.
    // Over 400 draws, three entries against one give about 300 coins and 100 gems.
    for (int i = 0; i < 400; ++i) ++drawn[Treasure::Draw(list, {"banned"})->name];
    // count() looks a name up without inserting it, unlike operator[], which would add a zero
    // entry.
    EXPECT_EQ(drawn.count("banned"), 0u);
    EXPECT_EQ(drawn.count("never"), 0u) << "no whole unit below a chance of 0";
    EXPECT_GT(drawn["coins"], drawn["gems"]) << "three entries against one";
    EXPECT_GT(drawn["gems"], 0);
    // Only "never" is left, and it has no entry, so there is nothing to draw and the result is
    // null.
    EXPECT_EQ(Treasure::Draw(list, {"coins", "gems", "banned"}), nullptr);
}

TEST(TreasureDraw, AmountIsDrawnFromTheLowerBoundUpToButNotIncludingTheUpper) {
    Treasure t;
    t.count = {2.0f, 5.0f};
    std::map<int, int> seen;
    // Bounds 2 and 5 allow 2, 3 and 4; 300 rolls make it very unlikely that one of them is missed.
    for (int i = 0; i < 300; ++i) ++seen[t.RollCount()];
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.begin()->first, 2);
    EXPECT_EQ(seen.rbegin()->first, 4);
    // Equal bounds would make an empty range, yet the roll has to return the bound itself.
    t.count = {7.0f, 7.0f};
    EXPECT_EQ(t.RollCount(), 7);
}

// A level template wires its entry volume to the area by name; the gunner running in engages it.
class TriggerWiringTest : public PropsTest {
protected:
    testing_support::TempDir dir;
    void SetUp() override {
        // The base set-up comes first because the engine it provides receives the asset module
        // below.
        PropsTest::SetUp();
        // The template names its components by type string, so the types have to be registered
        // before the file is instantiated.
        auto& r = eng::TypeRegistry::Shared();
        eng::RegisterEngineTypes(r);
        RegisterStageTypes(r);
        std::filesystem::create_directories(dir / "levels");
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the asset module can read it. The second call in the list names an unknown
        // method on purpose.
        std::ofstream(dir / "levels" / "wired.json") << R"({
            "name": "Level",
            "components": [{"type": "Stage"}],
            "children": [
                {"name": "Area", "components": [{"type": "PuzzleArea"}]},
                {"name": "Entry", "position": [0, 0, 10],
                 "components": [
                     {"type": "BoxCollider", "size": [6, 4, 2], "isTrigger": true},
                     {"type": "OnTriggerHandler",
                      "onTriggerEnter": {"calls": [{"target": {"ref": "Area"}, "method": "PuzzleArea.ProceedEntered"},
                                                   {"target": {"ref": "Area"}, "method": "Nobody.Knows"}]}}
                 ]}
            ]
        })";
        engine.AddModule<eng::Assets>(dir.path());
    }
};

TEST_F(TriggerWiringTest, EntryVolumeEngagesTheAreaAndAnUnknownReceiverIsReportedOnce) {
    // Starts before the template is instantiated, so a report made while loading counts as well as
    // one made when the trigger fires.
    eng::log::Capture log;
    ASSERT_NE(eng::Assets::Current().Instantiate("levels/wired"), nullptr);
    auto* area = world().Find("Level/Area")->GetComponent<PuzzleArea>();
    MakePlayer();
    // The player needs a body and a collider for the physics to notice it entering the volume.
    auto* body = player->gameObject().AddComponent<eng::Rigidbody>();
    body->SetKinematic(true);
    player->gameObject().AddComponent<eng::SphereCollider>()->SetRadius(0.4f);
    RunLevel();
    EXPECT_FALSE(area->areaEnabled());

    // The gunner runs through the entry volume and out again, twice.
    for (int pass = 0; pass < 2; ++pass) {
        // The volume is 2 deep around z = 10, so it spans 9 to 11. Steps of 0.5 land inside it
        // several times and end at 14, clear of it.
        for (float z = 0.0f; z <= 14.0f; z += 0.5f) {
            body->MovePosition({0.0f, 0.0f, z});
            Frames(2);
        }
        // Places the body back at the start instead of moving it there, so the next pass enters
        // from the same side again.
        body->SetPosition({0.0f, 0.0f, 0.0f});
        Frames(2);
    }
    EXPECT_TRUE(area->areaEnabled());
    EXPECT_EQ(area->currentPlayer.get(), player);
    size_t reports = 0;
    for (auto& l : log.lines())
        if (l.text.find("Nobody.Knows") != std::string::npos) ++reports;
    // Two passes enter the volume twice, but the unknown receiver is reported a single time.
    EXPECT_EQ(reports, 1u);
}

}  // namespace
