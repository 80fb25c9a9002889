// Hostages: when a turn's end saves them, what bullets do to them (an enemy bullet fails the level, the
// player's kills, a replayed one passes through), their skins, the help icon and seated idles, and the reset.
#include <gtest/gtest.h>

#include "characters/CharacterIcons.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

using enemies_test::EnemySetup;

class HostageTest : public enemies_test::Level {
protected:
    PuzzleArea* area = nullptr;
    Enemy* enemy = nullptr;
    Hostage* hostage = nullptr;
    int saves = 0;

    void Build(const EnemySetup* hostageWalk = nullptr) {
        area = MakeArea([&](eng::Transform& root) {
            enemy = AddEnemy(root, {});
            hostage = AddHostage(root, "Hostage", {4.0f, 0.0f, 0.0f}, hostageWalk);
        });
        hostage->goalCondition().Subscribe([this] { ++saves; });
        Frames(1);
    }
    void KillEnemy() {
        eng::log::Capture quiet;
        HitWith(*enemy, *MakePlayerShell());
    }
};

// Which turn ends save the hostage.
struct SaveCase {
    const char* name;
    bool enemyKilled;  // the area's only enemy goal was reached
    bool hostageDead;
    bool early;  // the early turn end (else the full one)
    bool saved;
};

class HostageSaveTest : public HostageTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(HostageSaveTest, TurnEndSavesTheHostageOnlyWithoutAnOpenEnemyGoal) {
    const SaveCase& c = GetParam();
    Build();
    if (c.enemyKilled) KillEnemy();
    if (c.hostageDead) {
        eng::log::Capture quiet;
        HitWith(*hostage, *MakePlayerShell());
        ASSERT_TRUE(hostage->isDead);
    }
    (c.early ? area->onAreaTurnEndEarly : area->onAreaTurnEnd).Raise();
    EXPECT_EQ(hostage->isSaved, c.saved);
    EXPECT_EQ(saves, c.saved ? 1 : 0);
    EXPECT_EQ(Contains(area->goals.allGoalsToComplete, hostage), !c.saved);
    // The other turn end of the same turn does not save it twice.
    (c.early ? area->onAreaTurnEnd : area->onAreaTurnEndEarly).Raise();
    EXPECT_EQ(saves, c.saved ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostageSaveTest,
                         testing::Values(SaveCase{"EnemyAliveEarly", false, false, true, false},
                                         SaveCase{"EnemyAliveEnd", false, false, false, false},
                                         SaveCase{"EnemyKilledEarly", true, false, true, true},
                                         SaveCase{"EnemyKilledEnd", true, false, false, true},
                                         SaveCase{"HostageDead", true, true, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HostageTest, EnemyBulletKillsTheHostageFailsTheLevelAndEndsTheBullet) {
    Build();
    user->RunGame();
    eng::log::Capture quiet;
    const BulletHitInfo info = HitWith(*hostage, *MakeEnemyShell());
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_EQ(info.hittedComponent.get(), hostage);
    EXPECT_TRUE(hostage->isDead);
    EXPECT_EQ(hostage->currentEmotion(), Hostage::kDeadEmotion);
    EXPECT_TRUE(user->gameFailed());
}

TEST_F(HostageTest, PlayerBulletKillsTheHostageButLetsTheBulletFlyOn) {
    Build();
    user->RunGame();
    eng::log::Capture quiet;
    const BulletHitInfo info = HitWith(*hostage, *MakePlayerShell());
    EXPECT_FALSE(info.destroyBullet);
    EXPECT_TRUE(hostage->isDead);
    EXPECT_FALSE(hostage->gameObject().activeSelf());
    EXPECT_FALSE(user->gameFailed());  // the failure comes from the area's evaluation, not the hit
}

TEST_F(HostageTest, WhileTheAreaReplaysBulletsPassThroughWithoutEffect) {
    Build();
    user->RunGame();
    area->ReplayArea();  // no player in this rig: the area only enters its replay
    ASSERT_TRUE(area->turnIsReplaying());
    for (ShellBase* shell : {static_cast<ShellBase*>(MakeEnemyShell()), MakePlayerShell()}) {
        const BulletHitInfo info = HitWith(*hostage, *shell);
        EXPECT_FALSE(info.destroyBullet);
        EXPECT_EQ(info.hittedComponent.get(), hostage);
    }
    EXPECT_FALSE(hostage->isDead);
    EXPECT_FLOAT_EQ(hostage->currentHealth, 1.0f);
    EXPECT_FALSE(user->gameFailed());
}

TEST_F(HostageTest, ResetRevivesAndUnsavesTheHostage) {
    Build();
    KillEnemy();
    area->onAreaTurnEnd.Raise();
    ASSERT_TRUE(hostage->isSaved);
    {
        eng::log::Capture quiet;
        HitWith(*hostage, *MakePlayerShell());
    }
    ASSERT_TRUE(hostage->isDead);
    hostage->ResetPuzzle();
    EXPECT_FALSE(hostage->isDead);
    EXPECT_FALSE(hostage->isSaved);
    EXPECT_TRUE(hostage->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(hostage->currentHealth, 1.0f);
    EXPECT_EQ(hostage->currentEmotion(), Hostage::kResetEmotion);
    // Saved again by the next turn end: the goal is raised again (the area decides whether it counts).
    area->onAreaTurnEnd.Raise();
    EXPECT_TRUE(hostage->isSaved);
    EXPECT_EQ(saves, 2);
}

TEST_F(HostageTest, WaitingHostageCallsForHelpAfterHalfASecondOfRealTimeAndThenOnGameTime) {
    Build();
    time().SetTimeScale(0.2f);
    const int before = CharacterIcons::requestedCount();
    area->onAreaStarted.Raise();
    RealSeconds(0.45);
    EXPECT_EQ(CharacterIcons::requestedCount(), before);
    RealSeconds(0.1);  // 0.5 s of real time, though only 0.1 s of game time
    EXPECT_EQ(CharacterIcons::requestedCount(), before + 1);
    // The seated idle waits 2-4 s of game time between calls: 10-20 s of real time at this time scale.
    RealSeconds(9.0);
    EXPECT_EQ(CharacterIcons::requestedCount(), before + 1);
    time().SetTimeScale(1.0f);
    RealSeconds(4.1);
    EXPECT_GE(CharacterIcons::requestedCount(), before + 2);
    // Saving stops the idle routine for good.
    KillEnemy();
    area->onAreaTurnEnd.Raise();
    const int saved = CharacterIcons::requestedCount();
    RealSeconds(8.0);
    EXPECT_EQ(CharacterIcons::requestedCount(), saved);
}

TEST_F(HostageTest, WalkingHostageGetsNeitherHelpIconNorSeatedIdle) {
    EnemySetup walk;
    walk.movementEnabled = true;
    walk.speed = 2.0f;
    walk.route = {{4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 6.0f}};
    Build(&walk);
    const int before = CharacterIcons::requestedCount();
    area->onAreaStarted.Raise();
    RealSeconds(6.0);
    EXPECT_EQ(CharacterIcons::requestedCount(), before);
    EXPECT_GT(hostage->transform().position().z, 1.0f);  // it walked instead
}

// ChangeSkin shows body variant id and its second part id + 4, hiding the other six.
class HostageSkinTest : public HostageTest, public testing::WithParamInterface<int> {};

TEST_P(HostageSkinTest, OneBodyVariantAndItsSecondPartAreShown) {
    Build();
    for (int i = 0; i < 8; ++i) {
        eng::GameObject* g = world().CreateGameObject("Render " + std::to_string(i), &hostage->transform());
        hostage->allRenders.emplace_back(g->AddComponent<eng::SkinnedMeshRenderer>());
    }
    const int id = GetParam();
    hostage->ChangeSkin(id);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(hostage->allRenders[static_cast<size_t>(i)]->gameObject().activeSelf(),
                  i == id || i == id + 4)
            << "renderer " << i;
}

INSTANTIATE_TEST_SUITE_P(Variants, HostageSkinTest, testing::Values(0, 1, 2, 3));

TEST_F(HostageTest, FirstActivationShowsExactlyOneOfTheFourVariants) {
    Hostage* h = nullptr;
    MakeArea([&](eng::Transform& root) {
        h = AddHostage(root, "Hostage", {});
        for (int i = 0; i < 8; ++i) {
            eng::GameObject* g = world().CreateGameObject("Render " + std::to_string(i), &h->transform());
            h->allRenders.emplace_back(g->AddComponent<eng::SkinnedMeshRenderer>());
        }
    });
    Frames(1);
    ASSERT_GE(h->skinID, 0);
    ASSERT_LT(h->skinID, Hostage::kVariants);
    int shown = 0;
    for (int i = 0; i < 8; ++i)
        shown += h->allRenders[static_cast<size_t>(i)]->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(h->allRenders[static_cast<size_t>(h->skinID + 4)]->gameObject().activeSelf());
}

}  // namespace
