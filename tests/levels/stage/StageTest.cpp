/*
 * Takes a small level built in code through collecting its areas, completing them, crediting its
 * earnings and winning, then loads a level from JSON to check that its enemies are swapped for
 * skinned ones. A typical test of the first group creates the stage, the areas under it and the
 * player, steps into the running level with RunLevel, and reads the outcome from the stage, hub
 * and wallet. The second group writes its level and skin into a temporary directory and looks at
 * the scene one frame after instantiating it. Both groups share the hub, wallet and settings of
 * their base fixture.
 */
#include "levels/Stage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "StageTestSupport.h"
#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/MovementBehaviour.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "levels/Finish.h"
#include "levels/Kiosk.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "levels/ShopStage.h"

namespace {

using stage_test::TestGoal;

class StageTest : public stage_test::StageWorld {
protected:
    // Completes an area the quick way: entered, one shot reaching every goal, settled.
    void Complete(PuzzleArea& area) {
        // The goals are raised while the turn is open, and the area's result is read only after
        // EndTurn and the settling that may follow it.
        area.EnableArea(player);
        area.StartTurn();
        for (TestGoal* g : Pieces<TestGoal>(area)) g->Reach();
        area.EndTurn();
        // Settling takes frames, so the engine is ticked until it ends. The cap of 600 frames, 10
        // seconds at 60 frames a second, keeps an area that never settles from hanging the test;
        // the caller's checks then fail instead.
        for (int i = 0; i < 600 && area.settling(); ++i) engine.Tick();
    }
};

TEST_F(StageTest, CollectsItsAreasOnTheFirstFrameAndIsCompleteWhenAllAre) {
    MakeStage();
    EXPECT_EQ(Stage::actualStage.get(), stage);
    PuzzleArea* a = MakeArea("A", 1);
    PuzzleArea* b = MakeArea("B", 1);
    MakeArea("C", 1);
    MakePlayer();
    EXPECT_TRUE(stage->isStageComplete()) << "no goal collected yet: nothing is incomplete";
    RunLevel();
    EXPECT_EQ(stage->allStageGoals.size(), 3u);
    EXPECT_EQ(stage->PuzzleAreaCount(), 3);
    EXPECT_EQ(stage->CompletedPuzzleAreaCount(), 0);
    EXPECT_FALSE(stage->isStageComplete());
    // Two of the three areas are completed, so the one left over must hold back both the stage's
    // completion and the hub's win.
    Complete(*a);
    Complete(*b);
    EXPECT_EQ(stage->CompletedPuzzleAreaCount(), 2);
    EXPECT_FALSE(stage->isStageComplete());
    EXPECT_FALSE(hub->gameWinned());
}

TEST_F(StageTest, RunStageWithoutTheLogoPlacesThePlayerAndRunsTheLevelAtOnce) {
    MakeStage();
    eng::GameObject* spawn = world().CreateGameObject("Spawn", &stage->transform());
    // A yaw of 90 degrees turns the forward axis from +z to +x, which is why the check at the end
    // expects forward.x to be 1.
    spawn->transform().SetPositionAndRotation({3.0f, 0.0f, -2.0f}, eng::Euler({0.0f, 90.0f, 0.0f}));
    stage->spawnPoint = &spawn->transform();
    MakeArea("A", 1);
    MakePlayer();
    // Only a frame is stepped here. RunLevel would also set the hub's run flag, and the test could
    // no longer tell that RunStage is what starts the level.
    Frames(1);
    EXPECT_FALSE(hub->gameIsRunning());
    {
        eng::log::Capture quiet;  // no waypoint route in this scene
        stage->RunStage(false);
    }
    EXPECT_TRUE(hub->gameIsRunning()) << "the level runs in the same call";
    EXPECT_TRUE(player->isPlayerEngaged) << "the player stands at the spawn point until an area releases it";
    const eng::Vec3 p = player->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.z, -2.0f, 1e-5f);
    const eng::Vec3 forward = player->transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f) << "turned like the spawn point";
}

TEST_F(StageTest, LastAreaCreditsTheEarningsOnceAndWinsWhenTheKioskHasNothingToDo) {
    // Both passes must end with the same win and the same credit, whether the shop stage is absent
    // or present with a kiosk that has nothing to offer.
    for (const bool withShop : {false, true}) {
        SCOPED_TRACE(withShop ? "shop stage without a gun shop" : "no shop stage");
        MakeStage();
        ShopStage* shop = nullptr;
        if (withShop) {
            eng::World::CreationBatch batch(world());
            eng::GameObject* g = world().CreateGameObject("ShopStage");
            shop = g->AddComponent<ShopStage>();
            shop->kiosk = world().CreateGameObject("Kiosk", &g->transform())->AddComponent<Kiosk>();
        }
        PuzzleArea* a = MakeArea("A", 1);
        MakePlayer();
        RunLevel();
        // In the first pass shop is null, so this also checks that the stage holds no shop stage
        // when the scene has none.
        EXPECT_EQ(stage->shopStage.get(), shop);
        wallet->currentStageMoneys = 120;
        // The wallet outlives both passes, so the credit is measured against the balance at this
        // point: a first pass going from 0 to 120 makes the second go from 120 to 240.
        const int before = wallet->moneys;
        Complete(*a);
        EXPECT_TRUE(hub->gameWinned()) << "the gun shop is not available: the kiosk counts as complete";
        EXPECT_EQ(wallet->moneys, before + 120);
        if (shop) {
            EXPECT_FALSE(shop->transitStarted());
        }

        // A finish line touched afterwards neither credits again nor wins twice.
        auto* finish = world().CreateGameObject("Finish")->AddComponent<Finish>();
        // The first touch is accepted although the level is already won, and the second is
        // refused; the balance has to stay the same through both.
        EXPECT_TRUE(finish->Interact(&player->gameObject()));
        EXPECT_EQ(wallet->moneys, before + 120);
        EXPECT_FALSE(finish->Interact(&player->gameObject()));

        // Everything this pass built is destroyed at once, so the next pass does not find a second
        // stage, player or shop in the same world. The stage and player members dangle until
        // MakeStage and MakePlayer set them again.
        world().DestroyImmediate(&stage->gameObject());
        world().DestroyImmediate(&player->gameObject());
        if (shop) world().DestroyImmediate(&shop->gameObject());
        world().DestroyImmediate(&finish->gameObject());
        // The next level is a fresh scene with a fresh hub.
        hub->gameObject().SetName("old hub");
        world().DestroyImmediate(&hub->gameObject());
        // The old hub has already recorded a win, which would make the next pass's check
        // meaningless. The new one needs its settings assigned again, as in SetUp, and the member
        // must point to it because RunLevel goes through hub.
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        hub->settings = eng::AssetRef<Settings>("test/settings", settings);
    }
}

TEST_F(StageTest, FinishLineCreditsTheLevelsEarningsWhileTheLevelRunsThenWins) {
    MakeStage();
    MakeArea("A", 1);
    MakePlayer();
    RunLevel();
    // The area is left uncompleted, so the 70 can reach the wallet only through the finish line.
    wallet->currentStageMoneys = 70;
    auto* finish = world().CreateGameObject("Finish")->AddComponent<Finish>();
    EXPECT_TRUE(finish->Interact(&player->gameObject()));
    EXPECT_TRUE(hub->gameWinned());
    EXPECT_EQ(wallet->moneys, 70);
    EXPECT_TRUE(finish->isDone());
    // Interact answers a repeated touch with false, but calling onInteract directly on a finished
    // line is an error and throws.
    EXPECT_THROW(finish->onInteract(), std::logic_error);
}

TEST_F(StageTest, AFailedLevelsFinishLineCreditsNothing) {
    MakeStage();
    MakePlayer();
    RunLevel();
    wallet->currentStageMoneys = 70;
    // The failure comes before the touch, so the 70 earned in the level must stay out of the
    // wallet.
    hub->Fail();
    auto* finish = world().CreateGameObject("Finish")->AddComponent<Finish>();
    finish->Interact(&player->gameObject());
    EXPECT_EQ(wallet->moneys, 0);
    EXPECT_FALSE(hub->gameWinned());
}

// The level's enemies are replaced by skinned variants before the areas collect their goals.
class EnemySkinsTest : public stage_test::StageWorld {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        // The base set-up gives the hub the same shared settings object that is edited at the end
        // of this method, so the preset reaches the hub without being assigned again.
        StageWorld::SetUp();
        // The JSON names its components by type, so the types are registered before a test
        // instantiates the level.
        auto& r = eng::TypeRegistry::Shared();
        eng::RegisterEngineTypes(r);
        RegisterCharacterTypes(r);
        RegisterEnemyTypes(r);
        RegisterWaypointTypes(r);
        RegisterStageTypes(r);
        std::filesystem::create_directories(dir / "characters");
        std::filesystem::create_directories(dir / "levels");
        // The skin differs from the level's enemy in each value checked later: speed 9 against 2,
        // attack off against on, another attack mode, and one waypoint against two. A setting that
        // was not copied therefore shows up.
        std::ofstream(dir / "characters" / "skin.json") << R"({
            "name": "Skin",
            "components": [
                {"type": "Enemy", "movementBehaviour": {"ref": ""}, "attackBehaviour": {"ref": ""}},
                {"type": "MovementBehaviour", "speed": 9, "movementPointsParent": {"ref": "Points"}},
                {"type": "AttackBehaviour", "attackEnabled": false, "attackMode": "AttackAndStay"}
            ],
            "children": [{"name": "Points", "children": [{"name": "p", "components": [{"type": "Waypoint"}]}]}]
        })";
        // References inside the level are paths that start below its root, such as Area/Old/Route
        // without the leading Level. Route is a child of Old, so it has to be moved out before
        // that enemy is removed.
        std::ofstream(dir / "levels" / "level.json") << R"({
            "name": "Level",
            "components": [{"type": "Stage"}],
            "children": [{
                "name": "Area",
                "components": [{"type": "PuzzleArea"}],
                "children": [
                    {"name": "Old", "position": [1, 0, 5],
                     "components": [
                         {"type": "Enemy", "movementBehaviour": {"ref": "Area/Old"}, "attackBehaviour": {"ref": "Area/Old"}},
                         {"type": "MovementBehaviour", "speed": 2, "movementPointsParent": {"ref": "Area/Old/Route"}},
                         {"type": "AttackBehaviour", "attackEnabled": true, "attackMode": "AttackWhileMove"}
                     ],
                     "children": [{"name": "Route", "children": [
                         {"name": "a", "position": [0, 0, 1], "components": [{"type": "Waypoint"}]},
                         {"name": "b", "position": [0, 0, 2], "components": [{"type": "Waypoint"}]}
                     ]}]}
                ]
            }]
        })";
        engine.AddModule<eng::Assets>(dir.path());
        // One preset with a single prefab leaves no choice of skin, so the tests can expect this
        // one by name.
        Settings::LevelSettings preset;
        preset.enemyPrefabs = {"characters/skin"};
        settings->levelSettings = {preset};
    }
};

TEST_F(EnemySkinsTest, EveryEnemyIsReplacedAndTheReplacementWalksTheOldRoute) {
    eng::GameObject* level = nullptr;
    {
        eng::log::Capture quiet;  // a missing copy opt-in is reported, not fatal
        level = eng::Assets::Current().Instantiate("levels/level");
    }
    ASSERT_NE(level, nullptr);
    Frames(1);
    EXPECT_EQ(world().Find("Old"), nullptr) << "the template's own enemy is gone";
    eng::GameObject* area = world().Find("Level/Area");
    ASSERT_NE(area, nullptr);
    auto enemies = area->GetComponentsInChildren<Enemy>();
    // Exactly one enemy shows that the old one was replaced, not joined by a second.
    ASSERT_EQ(enemies.size(), 1u);
    Enemy* skin = enemies[0];
    EXPECT_EQ(skin->gameObject().name(), "Skin");
    const eng::Vec3 p = skin->transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);

    MovementBehaviour* walk = skin->movementBehaviour.get();
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(walk->movementPointsParent.get(), nullptr);
    EXPECT_EQ(walk->movementPointsParent->gameObject().name(), "Route");
    EXPECT_EQ(walk->movementPointsParent->parent(), nullptr) << "the route is detached to the scene root";
    // Two points are the old route's a and b; the skin's own route would have given one.
    EXPECT_EQ(walk->waypontsPositions.size(), 2u);
    EXPECT_EQ(walk->speed, 2.0f) << "the old enemy's movement settings are copied onto the skin's";
    AttackBehaviour* attack = skin->attackBehaviour.get();
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(&attack->gameObject(), &skin->gameObject()) << "the skin keeps its own attack component";
    EXPECT_TRUE(attack->attackEnabled) << "and takes the old enemy's attack settings";
    EXPECT_EQ(attack->attackMode, AttackBehaviour::AttackMode::AttackWhileMove);
    EXPECT_EQ(world().Find("Points"), nullptr) << "the skin's own route went";

    // The area collected the replacement as its goal, never the old enemy.
    auto* puzzleArea = area->GetComponent<PuzzleArea>();
    ASSERT_EQ(puzzleArea->goals.allGoals.size(), 1u);
    // The area stores goals through the IGoal interface, so the enemy pointer is converted to that
    // base before the two addresses are compared.
    EXPECT_EQ(puzzleArea->goals.allGoals[0].get(), static_cast<IGoal*>(skin));
}

TEST_F(EnemySkinsTest, AMissingSkinTemplateKeepsTheLevelsOwnEnemy) {
    // The preset is changed after SetUp but before the level is instantiated, so the swap already
    // meets the missing name.
    settings->levelSettings[0].enemyPrefabs = {"characters/missing"};
    // The capture has to span both the instantiation and the frame, since its contents are
    // searched for the warning afterwards.
    eng::log::Capture log;
    eng::Assets::Current().Instantiate("levels/level");
    Frames(1);
    EXPECT_NE(world().Find("Level/Area/Old"), nullptr);
    EXPECT_TRUE(log.Contains(eng::log::Level::Warning, "keeps its own look"));
    auto* area = world().Find("Level/Area")->GetComponent<PuzzleArea>();
    // The enemy that was kept still counts as the area's one goal, so a missing skin does not
    // leave the area without anything to complete.
    EXPECT_EQ(area->goals.allGoals.size(), 1u);
}

}  // namespace
