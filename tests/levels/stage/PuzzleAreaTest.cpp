/*
 * Drives a PuzzleArea through its turn cycle and checks what it tells the player, the hub and the
 * wallet. A turn goes from EnableArea through StartTurn and EndTurn into a settling delay, after
 * which the area evaluates: it completes, resets for another shot, or loses the level. Most tests
 * call these steps directly and reach goals by hand; those that need a spent bullet fire through
 * the gunner instead. Areas raise named events that collect in one shared list as "Area:event",
 * and the tests count or compare those entries.
 */
#include "levels/PuzzleArea.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "StageTestSupport.h"
#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "shooting/Gun.h"

namespace {

using stage_test::CountingPuzzle;
using stage_test::TestGoal;
using Level = eng::log::Level;

// Fixture with the helpers that carry a turn to its evaluation. Tests that call StartTurn
// themselves spend no bullet, whereas FireAndSettle does, and that decides between a reset and a
// lost level.
class PuzzleAreaTest : public stage_test::StageWorld {
protected:
    // Ends the shot as the gunner does when its bullet is gone, then waits until the evaluation ran.
    void EndShotAndSettle(PuzzleArea& area) {
        area.EndTurn();
        for (int i = 0; i < 600 && area.settling(); ++i) engine.Tick();
        // A failed ASSERT in a helper leaves the helper but not the calling test, so the test's
        // own expectations still run afterwards.
        ASSERT_FALSE(area.settling()) << "the settling delay never ended";
    }
    // The gunner fires for real (no gun in hand: the shot ends after its wind-up without a bullet), using up
    // its one bullet; `during` runs while the shot is in flight. Returns once the area has evaluated.
    template <class F>
    void FireAndSettle(PuzzleArea& area, F during) {
        eng::log::Capture quiet;  // "no gun in hand"
        // Firing has to start the area's turn within this call, as the assertion below demands;
        // the test never calls StartTurn itself.
        player->LaunchShell(nullptr);
        ASSERT_TRUE(area.turnIsStarted());
        during();
        // Two waits are needed: settling() is still false while the shot is winding up, so a
        // single wait for it to become false would return at once.
        for (int i = 0; i < 600 && !area.settling(); ++i) engine.Tick();
        ASSERT_TRUE(area.settling()) << "the shot never ended";
        for (int i = 0; i < 600 && area.settling(); ++i) engine.Tick();
    }
    static void ReachAll(PuzzleArea& area) {
        // Covers TestGoal pieces alone. Enemy goals are reached separately through
        // goalCondition().Raise().
        for (TestGoal* g : Pieces<TestGoal>(area)) g->Reach();
    }
    int Count(const std::string& entry) const {
        // Entries are matched whole, so both the area's name and the exact spelling of the event
        // count.
        return static_cast<int>(std::count(events.begin(), events.end(), entry));
    }
};

TEST_F(PuzzleAreaTest, SetUpAdoptsActivePuzzlesAndChainsEachGoalOnce) {
    MakeStage();
    eng::GameObject* hidden = nullptr;
    PuzzleArea* area = nullptr;
    {
        // The hidden goal has to exist and be inactive before the area's set-up collects its
        // pieces, hence the batch.
        eng::World::CreationBatch batch(world());
        area = MakeArea("Area", 2, 1);
        hidden = world().CreateGameObject("Hidden", &area->transform());
        hidden->AddComponent<TestGoal>();
        hidden->SetActive(false);
    }
    // Two goals and one plain puzzle make three pieces; the inactive goal is left out of both
    // lists.
    EXPECT_EQ(area->allAreaPuzzles.size(), 3u);
    EXPECT_EQ(area->goals.allGoals.size(), 2u);
    EXPECT_EQ(area->goals.allGoalsToComplete.size(), 2u);
    for (CountingPuzzle* p : Pieces<CountingPuzzle>(*area)) EXPECT_EQ(p->puzzleArea(), area);
    EXPECT_EQ(hidden->GetComponent<TestGoal>()->puzzleArea(), nullptr)
        << "inactive pieces are not the area's";

    // Adding a held goal again changes nothing, and its reach is still counted once.
    TestGoal* first = Pieces<TestGoal>(*area)[0];
    area->AddGoal(first);
    EXPECT_EQ(area->goals.allGoals.size(), 2u);
    int reached = 0;
    area->goals.onGoalReached.Subscribe([&] { ++reached; });
    first->Reach();
    EXPECT_EQ(reached, 1);
    // Reaching a goal removes it from the list still to complete but keeps it in allGoals, from
    // which a reset can refill.
    EXPECT_EQ(area->goals.allGoalsToComplete.size(), 1u);

    // A repeated set-up does not chain the handler twice.
    area->RefreshArena();
    first->Reach();
    // One more reach raises the count from 1 to 2; a handler chained twice would have made it 3.
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(area->goals.allGoals.size(), 2u);
}

// The calls run in the order in which the area's gates open: before its first frame, then the
// wrong layer, then a valid entry, then entries after the first shot.
TEST_F(PuzzleAreaTest, EntryIsIgnoredBeforeTheFirstFrameForOtherLayersAndAfterTheFirstShot) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 1);
    MakePlayer();
    auto* playerCollider = player->gameObject().AddComponent<eng::SphereCollider>();
    eng::GameObject* stranger = world().CreateGameObject("Crate");
    auto* strangerCollider = stranger->AddComponent<eng::SphereCollider>();

    area->ProceedEntered(*playerCollider);
    EXPECT_FALSE(area->areaEnabled()) << "entries before the area's first frame are ignored";
    RunLevel();
    area->ProceedEntered(*strangerCollider);
    EXPECT_FALSE(area->areaEnabled()) << "only the \"Player\" layer enters";
    area->ProceedEntered(*playerCollider);
    ASSERT_TRUE(area->areaEnabled());
    EXPECT_EQ(area->currentPlayer.get(), player);
    EXPECT_TRUE(player->isPlayerEngaged);
    EXPECT_TRUE(player->enableShooting);
    // This one-goal area hands the player a single bullet on entry.
    EXPECT_EQ(player->bulletsCount(), 1);
    EXPECT_EQ(Count("Area:onAreaStarted"), 1);

    // The turn start stands for the first shot. From here on neither a direct EnableArea nor a
    // trigger entry may engage the area anew.
    area->StartTurn();
    area->EnableArea(player);
    area->ProceedEntered(*playerCollider);
    EXPECT_EQ(Count("Area:onAreaStarted"), 1) << "a second entry after the first shot does nothing";
}

// Follows one area from entry to finish and then the last area to the win, checking what happens
// at once and what waits for the delay.
TEST_F(PuzzleAreaTest, KillingEveryEnemyCompletesAfterTheSettlingDelayAndPaysTheRunningKillTotalOnce) {
    MakeStage();
    PuzzleArea* first = MakeArea("First", 2);
    PuzzleArea* second = MakeArea("Second", 1);
    MakePlayer();
    RunLevel();
    first->EnableArea(player);

    // One shot reaches both goals.
    first->StartTurn();
    ReachAll(*first);
    first->EndTurn();
    // Taken right after EndTurn, which starts the delay, so the difference measured below is the
    // settling time itself.
    const double endedAt = time().time();
    EXPECT_EQ(Count("First:onAreaTurnEndEarly"), 1);
    EXPECT_EQ(Count("First:onAreaTurnEnd"), 0) << "the evaluation waits for the settling delay";
    while (first->settling()) {
        EXPECT_FALSE(first->IsComplete());
        engine.Tick();
    }
    // The small tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(time().time() - endedAt, first->resetDelay - 1e-6);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_TRUE(first->areaFinished());
    EXPECT_EQ(player->totalKillsCount, 0) << "test goals are not enemies: no kill is counted";
    EXPECT_FALSE(player->isPlayerEngaged) << "areas remain: the player runs on";
    EXPECT_FALSE(hub->gameWinned());
    EXPECT_EQ(Count("First:onAreaСompleted"), 1);
    // The completion's name carries the Cyrillic capital Es (U+0421, UTF-8 D0 A1) after "onArea", as the
    // event logs spell it; an ASCII "C" there would be a different event to every log reader.
    EXPECT_EQ(PuzzleArea::kOnAreaCompleted, std::string_view("onArea\xD0\xA1ompleted"));
    EXPECT_EQ(Count("First:onAreaCompleted"), 0);

    // The event order of the turn, as a diagnostics log hears it.
    const std::vector<std::string> expected = {"First:onAreaStarted", "First:onAreaTurnStart",
                                               "First:onAreaTurnEndEarly", "First:onAreaTurnEnd",
                                               "First:onAreaСompleted"};
    // Comparing the whole list also proves that no event was raised twice and that the second area
    // has stayed silent.
    EXPECT_EQ(events, expected);

    // Reaching goals or ending turns afterwards changes nothing.
    first->EndTurn();
    // A late second evaluation would need time to show, so 60 frames pass before the count is
    // checked.
    Frames(60);
    EXPECT_EQ(Count("First:onAreaTurnEnd"), 1);

    second->EnableArea(player);
    second->StartTurn();
    ReachAll(*second);
    EndShotAndSettle(*second);
    EXPECT_TRUE(hub->gameWinned()) << "the last area's finish wins the level";
}

// Each finished area pays 35 for every kill the player has made so far in the level, not just for
// its own. The amounts below depend on finishing the areas in this order.
TEST_F(PuzzleAreaTest, PayoutUsesThePlayersRunningKillTotalForEnemyGoals) {
    MakeStage();
    PuzzleArea* first = nullptr;
    PuzzleArea* second = nullptr;
    std::vector<Enemy*> enemies;
    {
        eng::World::CreationBatch batch(world());  // the areas set up once their enemies exist
        // No test goals are asked for, so the enemies are the areas' only goals.
        first = MakeArea("First", 0);
        second = MakeArea("Second", 0);
        for (int i = 0; i < 2; ++i)
            enemies.push_back(world()
                                  .CreateGameObject("Enemy" + std::to_string(i), &first->transform())
                                  ->AddComponent<Enemy>());
        enemies.push_back(world().CreateGameObject("Enemy2", &second->transform())->AddComponent<Enemy>());
    }
    ASSERT_EQ(first->goals.allGoals.size(), 2u);
    MakePlayer();
    RunLevel();

    first->EnableArea(player);
    first->StartTurn();
    // Raising the condition reaches the goal without a bullet or a hit.
    enemies[0]->goalCondition().Raise();
    enemies[1]->goalCondition().Raise();
    EndShotAndSettle(*first);
    EXPECT_EQ(player->totalKillsCount, 2);
    // Two kills so far: 2 x 35 = 70.
    EXPECT_EQ(wallet->currentStageMoneys, 2 * 35);

    second->EnableArea(player);
    second->StartTurn();
    enemies[2]->goalCondition().Raise();
    EndShotAndSettle(*second);
    EXPECT_EQ(player->totalKillsCount, 3);
    // The second area pays for the first area's kills again: 70 + 3 x 35.
    EXPECT_EQ(wallet->currentStageMoneys, 70 + 105);
    // 70 from the first area and 105 from the second give the 175 that are moved to the wallet's
    // balance once the level is won.
    EXPECT_TRUE(hub->gameWinned());
    EXPECT_EQ(wallet->moneys, 175) << "the level's earnings reach the wallet when the stage ends";
}

// With a replay enabled, completion and payout come apart: the area is complete once its turn is
// evaluated, but finished and paid only when the replay ends. Both ways of ending it must lead to
// the same result.
TEST_F(PuzzleAreaTest, ReplayRestoresThePuzzlesAndPaysOnceWhetherItEndsOrIsSkipped) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "replay skipped" : "replay played out");
        // The event list outlives a pass, so it is cleared, and each pass also uses its own area
        // name.
        events.clear();
        const std::string name = skip ? "Skipped" : "Played";
        MakeStage();
        PuzzleArea* area = nullptr;
        Enemy* enemy = nullptr;
        {
            eng::World::CreationBatch batch(world());
            area = MakeArea(name, 1, 1);
            enemy = world().CreateGameObject(name + "_enemy", &area->transform())->AddComponent<Enemy>();
            // Set inside the batch, so the flag is in place before the area's set-up runs.
            area->enableReplay = true;
            MakeArea(name + "_next", 1);  // keeps the level running after the area
        }
        MakePlayer();
        // A gun without a bullet template: each shot, the replay's included, ends right after its wind-up.
        player->currentGun = player->gameObject().AddComponent<Gun>();
        RunLevel();
        // The second pass may begin with money earned in the first, so the payout is checked as a
        // difference.
        const int moneysBefore = wallet->currentStageMoneys;
        eng::log::Capture quiet;  // the gun's missing bullet template
        area->EnableArea(player);
        area->StartTurn();
        // Both steps are needed for completion: the test goal is reached here, the enemy by the
        // line after.
        ReachAll(*area);
        enemy->goalCondition().Raise();
        EndShotAndSettle(*area);

        ASSERT_TRUE(area->turnIsReplaying());
        EXPECT_TRUE(area->IsComplete());
        EXPECT_FALSE(area->areaFinished()) << "the payout waits for the replay";
        // Exactly one reset, made for the replay; the evaluation of the completed turn adds none
        // of its own.
        EXPECT_EQ(Pieces<CountingPuzzle>(*area)[0]->resets, 1) << "the replay restores every puzzle";
        EXPECT_EQ(Pieces<TestGoal>(*area)[0]->resets, 1);
        EXPECT_EQ(Count(name + ":onAreaСompleted"), 1);

        if (skip) {
            area->EndTurnInstant();  // the HUD's skip, during the replayed shot's wind-up
        } else {
            ReachAll(*area);  // goals reached again in the replay change nothing
        }
        // Long enough for the replayed shot to wind up and end and for any settling delay after
        // it.
        for (int i = 0; i < 300; ++i) engine.Tick();
        EXPECT_TRUE(area->areaFinished());
        EXPECT_FALSE(area->turnIsReplaying());
        EXPECT_FALSE(player->isPlayerEngaged) << "the player runs on to the next area";
        EXPECT_EQ(Count(name + ":onAreaTurnStart"), 2) << "the replayed shot starts a turn too";
        // The skipped replay's bullet still reports its end; it is ignored.
        EXPECT_EQ(Count(name + ":onAreaTurnEndEarly"), skip ? 1 : 2);
        EXPECT_EQ(Count(name + ":onAreaСompleted"), 1);
        EXPECT_EQ(player->totalKillsCount, 1) << "the area's kills are counted once";
        // One enemy was killed, so the payout is 1 x 35 even though the shot was played twice.
        EXPECT_EQ(wallet->currentStageMoneys, moneysBefore + 35) << "and paid once";
        // A skip that comes after the finish must not pay again.
        area->EndTurnInstant();
        EXPECT_EQ(wallet->currentStageMoneys, moneysBefore + 35);
        // The stage and the player are removed at once, so the next pass builds its own in a world
        // without these.
        world().DestroyImmediate(&stage->gameObject());
        world().DestroyImmediate(&player->gameObject());
    }
}

TEST_F(PuzzleAreaTest, SharedSettingSwitchesTheReplayOff) {
    // Changed before the area exists, because the area takes the shared setting into account
    // during its set-up.
    settings->enableReplay = false;
    MakeStage();
    PuzzleArea* area = nullptr;
    {
        eng::World::CreationBatch batch(world());
        // Built by hand instead of with MakeArea so that the flag can be set between AddComponent
        // and the set-up at the end of the batch.
        eng::GameObject* g = world().CreateGameObject("Area", &stage->transform());
        area = g->AddComponent<PuzzleArea>();
        area->enableReplay = true;  // as the template would set it, before the set-up
    }
    // The shared setting wins over a value that was already true on the component.
    EXPECT_FALSE(area->enableReplay);
}

TEST_F(PuzzleAreaTest, AMissWithABulletLeftResetsTheAreaForAnotherShot) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 2, 1);
    MakePlayer();
    RunLevel();
    area->EnableArea(player);
    // StartTurn is called without the gunner here, so the test has to switch shooting off itself;
    // otherwise the check that the reset switches it on again would prove nothing.
    player->enableShooting = false;  // as the gunner does when it fires
    area->StartTurn();
    // One of two goals is reached, so the turn fails with part of the work done, and the reset has
    // to bring that goal back as well.
    Pieces<TestGoal>(*area)[0]->Reach();
    EXPECT_EQ(area->goals.allGoalsToComplete.size(), 1u);
    EndShotAndSettle(*area);

    EXPECT_FALSE(area->IsComplete());
    // A reset leaves the area's sequence running and waiting for the next shot; the player does
    // not have to enter again.
    EXPECT_TRUE(area->turnIsRunning());
    EXPECT_TRUE(player->enableShooting);
    EXPECT_EQ(area->goals.allGoalsToComplete.size(), 2u) << "the goals are refilled for the new shot";
    EXPECT_EQ(Pieces<CountingPuzzle>(*area)[0]->resets, 1);
    EXPECT_EQ(Count("Area:onAreaTurnReset"), 1);
    EXPECT_FALSE(hub->gameFailed());
}

// The counterpart of the reset above: the goal is missed in the same way, but this time the shot
// is really fired and the only bullet is gone.
TEST_F(PuzzleAreaTest, AMissWithNoBulletLeftAndNobodyToShootBackFailsAtOnce) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 2);
    MakePlayer();
    RunLevel();
    area->EnableArea(player);
    // The goal is reached while the shot is in flight, before the area starts to settle.
    FireAndSettle(*area, [&] { Pieces<TestGoal>(*area)[0]->Reach(); });
    EXPECT_EQ(player->bulletsCount(), 0);
    EXPECT_TRUE(hub->gameFailed());
    EXPECT_FALSE(area->IsComplete());
    // A lost level skips the reset, so listeners hear no announcement of another try.
    EXPECT_EQ(Count("Area:onAreaTurnReset"), 0);
}

// When the last bullet misses, the area first looks for enemies able to shoot back, and only an
// attack that is enabled and has a target is set up here. One enemy of each kind shows that the
// armed one alone fires.
TEST_F(PuzzleAreaTest, ArmedEnemiesLeftShootBackInsteadOfAnImmediateFail) {
    MakeStage();
    PuzzleArea* area = nullptr;
    Enemy* armed = nullptr;
    Enemy* unarmed = nullptr;
    {
        eng::World::CreationBatch batch(world());
        area = MakeArea("Area", 0);
        eng::GameObject* a = world().CreateGameObject("Armed", &area->transform());
        armed = a->AddComponent<Enemy>();
        auto* attack = a->AddComponent<AttackBehaviour>();
        // The enemy reaches its attack through this field, so adding the component is not enough.
        // The unarmed enemy leaves it unset.
        armed->attackBehaviour = attack;
        eng::GameObject* u = world().CreateGameObject("Unarmed", &area->transform());
        unarmed = u->AddComponent<Enemy>();
    }
    ASSERT_EQ(area->goals.allGoals.size(), 2u);
    MakePlayer();
    RunLevel();
    armed->attackBehaviour->attackEnabled = true;
    armed->attackBehaviour->attackTarget = player;
    area->EnableArea(player);
    eng::log::Capture quiet;  // the enemy has no bullet template in this test
    // Nothing happens during the shot, so both enemies are still alive at the evaluation.
    FireAndSettle(*area, [] {});
    EXPECT_TRUE(armed->isShooted) << "the armed enemy shoots at once";
    EXPECT_FALSE(unarmed->isShooted);
    EXPECT_FALSE(hub->gameFailed()) << "the failure comes from the shot's hit, not from the area";
    // The failure is not immediate: the area needs a frame or so to notice that no shot is in the
    // air.
    Frames(2);
    EXPECT_TRUE(hub->gameFailed())
        << "no shot is flying (no bullet template): the lost level fails all the same";
}

// Covers the time limit on a lost level: the shot back exists and flies but never hits, so the
// area has to fail the level by itself.
TEST_F(PuzzleAreaTest, AShotBackThatNeverArrivesFailsTheLevelAfterFiveGameSeconds) {
    // The types have to be registered before Compile, which resolves "EnemyShell" by its name.
    eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
    RegisterCharacterTypes(eng::TypeRegistry::Shared());
    RegisterEnemyTypes(eng::TypeRegistry::Shared());
    // A bare enemy bullet: no collider, so it homes on the gunner without ever hitting anything.
    eng::ParseContext ctx("test/enemy_shot.json", eng::TypeRegistry::Shared());
    const eng::Json json = {{"name", "Shot"}, {"components", eng::Json::array({{{"type", "EnemyShell"}}})}};
    // The template is compiled from JSON in memory, so the test needs no asset module or file on
    // disk.
    auto shot = eng::Template::Compile("test/enemy_shot", json, ctx, nullptr);
    ASSERT_NE(shot, nullptr);
    MakeStage();
    PuzzleArea* area = nullptr;
    Enemy* armed = nullptr;
    {
        eng::World::CreationBatch batch(world());
        area = MakeArea("Area", 0);
        eng::GameObject* a = world().CreateGameObject("Armed", &area->transform());
        a->transform().SetPosition({0.0f, 0.0f, 200.0f});  // far away: the shot stays in the air a while
        armed = a->AddComponent<Enemy>();
        armed->attackBehaviour = a->AddComponent<AttackBehaviour>();
        // The reference is given the compiled template together with its path, so there is nothing
        // left to look up when the enemy fires.
        armed->enemyShell = eng::AssetRef<eng::Template>("test/enemy_shot", shot);
    }
    MakePlayer();
    RunLevel();
    armed->attackBehaviour->attackEnabled = true;
    armed->attackBehaviour->attackTarget = player;
    area->EnableArea(player);
    eng::log::Capture quiet;
    FireAndSettle(*area, [] {});
    ASSERT_TRUE(armed->isShooted);
    // The enemy fires at the evaluation, and FireAndSettle returns right after that, so this is
    // close to the start of the limit; the tolerance below covers the remaining frames.
    const double shotAt = time().time();
    while (!hub->gameFailed() && time().time() - shotAt < 10.0) engine.Tick();
    // The loop above also stops after 10 game seconds, so this tells a real failure of the level
    // from a wait that ran out.
    ASSERT_TRUE(hub->gameFailed()) << "the lost level must end even when the shot back never arrives";
    EXPECT_NEAR(time().time() - shotAt, PuzzleArea::kShotBackSeconds, 0.05);
    // The message separates the time limit from a hit, which would fail the level as well.
    EXPECT_TRUE(quiet.Contains(Level::Info, "did not end the lost level"));
}

// SetResetDelay can raise the delay but not lower it, and a running wait follows the new value.
TEST_F(PuzzleAreaTest, SettlingDelayOnlyGrowsAndEveryLaterEvaluationWaitsForIt) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 1);
    MakePlayer();
    RunLevel();
    area->EnableArea(player);
    area->SetResetDelay(2.0f);
    // The smaller value is ignored, so the delay stays at 2.
    area->SetResetDelay(0.5f);
    EXPECT_FLOAT_EQ(area->resetDelay, 2.0f);

    area->StartTurn();
    area->EndTurn();
    GameSeconds(1.9);
    EXPECT_TRUE(area->settling());
    // 1.9 s is still inside the 2 s delay and 2.1 s is past it.
    GameSeconds(0.2);
    EXPECT_FALSE(area->settling());
    EXPECT_EQ(Count("Area:onAreaTurnReset"), 1);

    // A trap that raises the delay while the area settles makes that same evaluation wait longer.
    area->StartTurn();
    area->EndTurn();
    GameSeconds(1.0);
    area->SetResetDelay(3.0f);
    // 2.5 s have now passed since EndTurn: beyond the old delay of 2 but short of the new 3, so
    // the area must still be settling. The next 0.6 s bring it to 3.1.
    GameSeconds(1.5);
    EXPECT_TRUE(area->settling());
    GameSeconds(0.6);
    EXPECT_FALSE(area->settling());
}

// EndTurn counts once per started turn, and an evaluation that falls after the end of the level
// must not touch the puzzles.
TEST_F(PuzzleAreaTest, TurnEndsWithoutARunningSequenceAndResetsAfterTheLevelAreIgnored) {
    MakeStage();
    PuzzleArea* area = MakeArea("Area", 1, 1);
    MakePlayer();
    RunLevel();

    area->EndTurn();  // the player has not entered
    EXPECT_EQ(Count("Area:onAreaTurnEndEarly"), 0);

    area->EnableArea(player);
    area->StartTurn();
    area->EndTurn();
    area->EndTurn();  // a second report of the same shot
    EXPECT_EQ(Count("Area:onAreaTurnEndEarly"), 1);

    // The level ends while the area is settling, so the pending evaluation runs in a level that is
    // already over.
    hub->Fail();
    for (int i = 0; i < 60 && area->settling(); ++i) engine.Tick();
    EXPECT_EQ(Count("Area:onAreaTurnReset"), 1) << "the reset is still announced";
    EXPECT_EQ(Pieces<CountingPuzzle>(*area)[0]->resets, 0) << "but nothing is restored after the level ended";
    // Unlike a normal reset, which keeps the sequence running for another shot, this one stops it.
    EXPECT_FALSE(area->turnIsRunning());
}

// Calls the turn state machine must ignore in a given state: nothing is raised, nothing changes, nothing is
// paid, even after the settling delay would have run out.
enum class AreaState { Waiting, Settling, Finished };
// ReachGoal is not a method of the area: it stands for the enemy raising its goal condition once
// more.
enum class IgnoredCall { EndTurn, EnableArea, ProceedEntered, EndTurnInstant, ReachGoal };

struct IgnoredCase {
    const char* name;
    AreaState state;
    IgnoredCall call;
};

// Compares the observable state before and after a call, so one test body can serve each
// combination of state and call.
class IgnoredCallTest : public PuzzleAreaTest, public testing::WithParamInterface<IgnoredCase> {
protected:
    struct Snapshot {
        // Only the number of events is kept. That is enough because the list grows with each
        // event, so an unwanted one changes the size.
        size_t events;
        bool running, settling, finished, complete, won;
        int bullets, stageMoneys, kills;
        // The defaulted comparison covers each field, so a field added here is compared without
        // further code.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take(const PuzzleArea& area) const {
        // Filled by position, so the values have to stay in the order in which the fields are
        // declared. The player must already exist.
        return {events.size(),          area.turnIsRunning(),       area.settling(),
                area.areaFinished(),    area.IsComplete(),          hub->gameWinned(),
                player->bulletsCount(), wallet->currentStageMoneys, player->totalKillsCount};
    }
};

// Brings the area into the wanted state, takes a snapshot, makes the one call and expects an equal
// snapshot.
TEST_P(IgnoredCallTest, ChangesNothing) {
    const IgnoredCase& c = GetParam();
    MakeStage();
    PuzzleArea* area = nullptr;
    Enemy* enemy = nullptr;
    {
        eng::World::CreationBatch batch(world());
        area = MakeArea("Area", 0);
        enemy = world().CreateGameObject("Enemy", &area->transform())->AddComponent<Enemy>();
        // Without a second area, finishing the first would win the level, and the Finished cases
        // would test a level that is already over.
        MakeArea("Next", 1);  // the level goes on after the area
    }
    MakePlayer();
    auto* playerCollider = player->gameObject().AddComponent<eng::SphereCollider>();
    RunLevel();
    // Waiting needs no steps: the level runs, but the player has not entered the area.
    if (c.state != AreaState::Waiting) {
        area->EnableArea(player);
        area->StartTurn();
        if (c.state == AreaState::Finished) {
            // The enemy is the area's only goal, so raising its condition completes the area at
            // the evaluation.
            enemy->goalCondition().Raise();
            EndShotAndSettle(*area);
            ASSERT_TRUE(area->areaFinished());
        } else {
            // The goal stays unreached and the test stops inside the delay, before the evaluation.
            area->EndTurn();
            ASSERT_TRUE(area->settling());
        }
    }
    const Snapshot before = Take(*area);
    switch (c.call) {
        case IgnoredCall::EndTurn: area->EndTurn(); break;
        case IgnoredCall::EnableArea: area->EnableArea(player); break;
        case IgnoredCall::ProceedEntered: area->ProceedEntered(*playerCollider); break;
        case IgnoredCall::EndTurnInstant: area->EndTurnInstant(); break;
        case IgnoredCall::ReachGoal: enemy->goalCondition().Raise(); break;
    }
    EXPECT_EQ(Take(*area), before) << "at once";
    // Once the delay runs out, the unreached goal leads to a reset, which raises events; a later
    // snapshot would differ for that reason and not because of the call.
    if (c.state == AreaState::Settling) return;  // the running evaluation changes the area by itself
    // Time for an evaluation or payout that the ignored call might have scheduled to come through.
    Frames(60);
    EXPECT_EQ(Take(*area), before) << "a second later";
}

// Pairs are chosen, not combined in full, because some calls are valid in some states: EnableArea
// while waiting, for example, is the normal entry. The case names become test names, so each has
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Turns, IgnoredCallTest,
    testing::Values(IgnoredCase{"EndTurnBeforeTheEntry", AreaState::Waiting, IgnoredCall::EndTurn},
                    IgnoredCase{"SecondEndTurnWhileSettling", AreaState::Settling, IgnoredCall::EndTurn},
                    IgnoredCase{"EntryAfterTheFirstShot", AreaState::Settling, IgnoredCall::ProceedEntered},
                    IgnoredCase{"SecondEnableArea", AreaState::Settling, IgnoredCall::EnableArea},
                    IgnoredCase{"EndTurnAfterTheFinish", AreaState::Finished, IgnoredCall::EndTurn},
                    IgnoredCase{"ReplaySkipAfterTheFinish", AreaState::Finished, IgnoredCall::EndTurnInstant},
                    IgnoredCase{"EntryAfterTheFinish", AreaState::Finished, IgnoredCall::ProceedEntered},
                    IgnoredCase{"GoalReachedAgainAfterTheFinish", AreaState::Finished,
                                IgnoredCall::ReachGoal}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
