// Attacking enemies: the 60 s countdown on real time (slow motion does not slow it; pause and replays freeze
// it; a turn end refills it), the end-of-walk shot after the anger icon, and facing the target.
#include <gtest/gtest.h>

#include "characters/CharacterIcons.h"
#include "characters/IKHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

using enemies_test::EnemySetup;
using Mode = AttackBehaviour::AttackMode;

class AttackTest : public enemies_test::Level {
protected:
    PuzzleArea* area = nullptr;
    Enemy* enemy = nullptr;
    Hostage* hostage = nullptr;
    AttackBehaviour* attack = nullptr;

    // An armed enemy aiming at a hostage 5 units to its right.
    void Build(EnemySetup setup) {
        area = MakeArea([&](eng::Transform& root) {
            hostage = AddHostage(root, "Hostage", {5.0f, 0.0f, 0.0f});
            setup.attackEnabled = true;
            setup.attackTarget = hostage;
            setup.attackHostage = true;
            enemy = AddEnemy(root, setup);
        });
        attack = enemy->attackBehaviour.get();
        Frames(1);
    }
    // The player enters: the game runs, the area starts and its turn sequence is running.
    void StartArea() {
        user->RunGame();
        area->onAreaStarted.Raise();
        area->ResetArea();  // with the game running: the turn sequence runs
        ASSERT_TRUE(area->turnIsRunning());
    }
};

TEST_F(AttackTest, InitialisationReplacesTheEditorTimeWithSixtySeconds) {
    EnemySetup setup;
    setup.attackTime = 30.0f;
    Build(setup);
    EXPECT_FLOAT_EQ(attack->attackTime, 60.0f);
    EXPECT_TRUE(attack->attackHostage);
    EXPECT_EQ(attack->attackTarget.get(), hostage);
}

TEST_F(AttackTest, CountdownRunsOnRealTimeThroughSlowMotionAndFiresAtSixtySeconds) {
    Build({});
    eng::log::Capture quiet;  // no bullet template in this rig
    StartArea();
    time().SetTimeScale(0.2f);
    RealSeconds(59.0);  // would be under 12 s of game time
    EXPECT_FALSE(enemy->isShooted);
    EXPECT_NEAR(attack->attackTimeCurrent, 1.0f, 0.1f);
    RealSeconds(1.2);
    EXPECT_TRUE(enemy->isShooted);
}

TEST_F(AttackTest, PauseAndReplayFreezeTheCountdownAndATurnEndRefillsIt) {
    Build({});
    StartArea();
    RealSeconds(10.0);
    EXPECT_NEAR(attack->attackTimeCurrent, 50.0f, 0.1f);

    user->PauseGame();
    RealSeconds(5.0);
    EXPECT_NEAR(attack->attackTimeCurrent, 50.0f, 0.1f);
    user->ResumeGame();
    RealSeconds(2.0);
    EXPECT_NEAR(attack->attackTimeCurrent, 48.0f, 0.1f);

    area->onAreaTurnEnd.Raise();
    EXPECT_FLOAT_EQ(attack->attackTimeCurrent, 60.0f);

    area->ReplayArea();
    ASSERT_TRUE(area->turnIsReplaying());
    RealSeconds(5.0);
    EXPECT_NEAR(attack->attackTimeCurrent, 60.0f, 1e-3f);
    EXPECT_FALSE(enemy->isShooted);
}

TEST_F(AttackTest, DeathSwitchesTheCountdownOff) {
    Build({});
    StartArea();
    ASSERT_TRUE(attack->attackStarted);
    eng::log::Capture quiet;
    HitWith(*enemy, *MakePlayerShell());
    EXPECT_FALSE(attack->attackStarted);
    EXPECT_FALSE(attack->fightState);
}

TEST_F(AttackTest, AttackerWithoutAHostageTargetFallsBackToThePlayer) {
    EnemySetup setup;
    Build(setup);
    attack->attackHostage = true;  // as the editor might leave it, but without a target:
    EnemySetup none;
    Enemy* lonely = nullptr;
    PuzzleArea* other = MakeArea([&](eng::Transform& root) {
        none.attackEnabled = true;
        none.attackHostage = true;
        lonely = AddEnemy(root, none);
    });
    Frames(1);
    EXPECT_FALSE(lonely->attackBehaviour->attackHostage);
    other->onAreaStarted.Raise();
    EXPECT_EQ(lonely->attackBehaviour->attackTarget.get(), nullptr);  // no player in this rig: none
}

// Which modes keep turning to the target every frame.
struct FacingCase {
    const char* name;
    Mode mode;
    bool followsTarget;
};

class AttackFacingTest : public AttackTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(AttackFacingTest, OnlyAttackAndStayKeepsFacingItsTarget) {
    EnemySetup setup;
    setup.attackMode = GetParam().mode;
    Build(setup);
    auto* ik = enemy->gameObject().AddComponent<IKHandler>();
    attack->ikHandler = ik;
    StartArea();
    Frames(1);
    // The area's start turns a hostage attacker towards its target at once, whatever the mode.
    EXPECT_NEAR(glm::dot(enemy->transform().forward(), eng::Vec3(1, 0, 0)), 1.0f, 1e-3f);
    EXPECT_EQ(ik->ikTargetPosition, hostage->transform().position());

    // Through its body: a kinematic body's pose wins over a bare transform write at the next step.
    hostage->rg->SetPosition({0.0f, 0.0f, -5.0f});
    Frames(2);
    const eng::Vec3 expected = GetParam().followsTarget ? eng::Vec3(0, 0, -1) : eng::Vec3(1, 0, 0);
    EXPECT_NEAR(glm::dot(enemy->transform().forward(), expected), 1.0f, 1e-3f);
    EXPECT_EQ(ik->ikTargetPosition, hostage->transform().position());  // the aim follows in every mode
}

INSTANTIATE_TEST_SUITE_P(Modes, AttackFacingTest,
                         testing::Values(FacingCase{"AttackAndStay", Mode::AttackAndStay, true},
                                         FacingCase{"AttackWhileMove", Mode::AttackWhileMove, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AttackTest, EndOfWalkAttackerGetsAngryWhenItStartsAndFiresHalfAGameSecondAfterTheEnd) {
    EnemySetup setup;
    setup.attackMode = Mode::AttackOnMovementEnd;
    setup.movementEnabled = true;
    setup.movementLooped = true;  // overridden: the walk must end
    setup.waitOnPoint = 2.0f;     // overridden: no pauses
    setup.startMoveOnPlayerAttack = true;
    setup.route = {{0, 0, 0}, {0, 0, 2}};
    Build(setup);
    MovementBehaviour* walk = enemy->movementBehaviour.get();
    EXPECT_FALSE(walk->movementLooped);
    EXPECT_FLOAT_EQ(walk->waitOnPoint, 0.0f);
    EXPECT_TRUE(attack->fightState);
    int ends = 0;
    walk->onEndPath.Subscribe([&] { ++ends; });

    eng::log::Capture quiet;
    StartArea();
    // Only the anger icons count: the hostage it aims at calls for help meanwhile.
    const int icons = CharacterIcons::requestedCount("angry");
    RealSeconds(1.0);
    EXPECT_EQ(CharacterIcons::requestedCount("angry"), icons);  // waits for the player's shot
    area->StartTurn();
    Frames(1);
    EXPECT_EQ(CharacterIcons::requestedCount("angry"), icons + 1);

    time().SetTimeScale(0.5f);
    for (int i = 0; i < 600 && ends == 0; ++i) Frames(1);
    ASSERT_EQ(ends, 1);
    RealSeconds(0.9);  // 0.45 s of game time
    EXPECT_FALSE(enemy->isShooted);
    RealSeconds(0.2);
    EXPECT_TRUE(enemy->isShooted);
    // The countdown was stopped by the walk's start: nothing else fires later.
}

}  // namespace
