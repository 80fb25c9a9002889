// Enemies: the goal is reached only by a death before firing, the death drops the gun and the reset puts
// everything back (but never the fact that it fired), the electric hit, and the fear icon on real time.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "characters/CharacterIcons.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

using enemies_test::EnemySetup;

class EnemyTest : public enemies_test::Level {
protected:
    PuzzleArea* area = nullptr;
    Enemy* enemy = nullptr;
    Hostage* hostage = nullptr;
    int goalsRaised = 0;

    void Build(const EnemySetup& setup = {}) {
        area = MakeArea([&](eng::Transform& root) {
            enemy = AddEnemy(root, setup);
            hostage = AddHostage(root, "Hostage", {4.0f, 0.0f, 0.0f});
        });
        enemy->goalCondition().Subscribe([this] { ++goalsRaised; });
        Frames(1);  // first activation: Initialize
    }
};

// Whether the enemy had fired before it was killed decides whether its goal is reached; a reset in between
// does not make it forget.
struct GoalCase {
    const char* name;
    bool firedBefore;
    bool resetBetween;
    bool goalReached;
};

class EnemyGoalTest : public EnemyTest, public testing::WithParamInterface<GoalCase> {};

TEST_P(EnemyGoalTest, KilledEnemyReachesItsGoalOnlyIfItNeverFired) {
    const GoalCase& c = GetParam();
    Build();
    ASSERT_TRUE(Contains(area->goals.allGoalsToComplete, enemy));
    if (c.firedBefore) {
        eng::log::Capture quiet;  // no bullet template in this rig: one warning
        enemy->Shoot(hostage);
        EXPECT_TRUE(quiet.Contains(eng::log::Level::Warning, "enemy bullet"));
    }
    if (c.resetBetween) enemy->ResetPuzzle();

    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    const BulletHitInfo info = HitWith(*enemy, *shell);
    EXPECT_FALSE(info.destroyBullet);  // the player's bullet flies on
    EXPECT_EQ(info.hittedComponent.get(), enemy);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_FALSE(enemy->gameObject().activeSelf());
    EXPECT_EQ(goalsRaised, c.goalReached ? 1 : 0);
    EXPECT_EQ(Contains(area->goals.allGoalsToComplete, enemy), !c.goalReached);

    // A second death call changes nothing.
    enemy->Dead();
    EXPECT_EQ(goalsRaised, c.goalReached ? 1 : 0);

    // Revived and killed again: the fired flag survives resets.
    enemy->ResetPuzzle();
    EXPECT_FALSE(enemy->isDead);
    EXPECT_EQ(enemy->isShooted, c.firedBefore);
    HitWith(*enemy, *shell);
    EXPECT_EQ(goalsRaised, c.goalReached ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyGoalTest,
                         testing::Values(GoalCase{"NeverFired", false, false, true},
                                         GoalCase{"Fired", true, false, false},
                                         GoalCase{"FiredThenReset", true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Enemies and hostages die through the one character death: once, deactivated, onDead before onAnyDead. A
// stopped character does not die, except an enemy, which dies whatever its state. Parameters: whether the
// victim is the enemy (else the hostage), whether it is stopped.
class CharacterDeathTest : public EnemyTest, public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(CharacterDeathTest, DiesOnceThroughTheCharacterDeath) {
    const auto [isEnemy, stopped] = GetParam();
    const bool dies = isEnemy || !stopped;
    Build();
    Character* victim = isEnemy ? static_cast<Character*>(enemy) : hostage;
    if (stopped) victim->SetMovementState(Character::MovementState::stopped);
    std::vector<std::string> heard;
    victim->onDead.Subscribe([&] { heard.push_back("onDead"); });
    const eng::ScopedConnection any = Character::onAnyDead.Subscribe([&](Character& who) {
        if (&who == victim) heard.push_back("onAnyDead");
    });

    eng::log::Capture quiet;
    victim->Dead();
    victim->Dead();
    const std::vector<std::string> once{"onDead", "onAnyDead"};
    EXPECT_EQ(heard, dies ? once : std::vector<std::string>{});
    EXPECT_EQ(victim->isDead, dies);
    EXPECT_EQ(victim->gameObject().activeSelf(), !dies);
    if (isEnemy) {
        EXPECT_EQ(goalsRaised, dies ? 1 : 0);
        EXPECT_EQ(enemy->gun->parent() == nullptr, dies) << "the gun drops with the enemy's death";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CharacterDeathTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<1>(row.param) ? "Stopped" : "Running") +
                                    (std::get<0>(row.param) ? "Enemy" : "Hostage");
                         });

TEST_F(EnemyTest, DeathDropsTheGunAsABodyAndTheResetPutsItBackInTheHand) {
    Build();
    eng::Transform* gun = enemy->gun.get();
    eng::Transform* hand = enemy->gunHolder.get();
    const eng::Vec3 localPosition = gun->localPosition();
    const eng::Quat localRotation = gun->localRotation();
    const eng::Vec3 worldPosition = gun->position();

    eng::log::Capture quiet;
    HitWith(*enemy, *MakePlayerShell());
    ASSERT_TRUE(enemy->isDead);
    EXPECT_EQ(gun->parent(), nullptr);
    EXPECT_NEAR(glm::distance(gun->position(), worldPosition), 0.0f, 1e-4f);
    ASSERT_NE(gun->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_TRUE(gun->gameObject().GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_NEAR(glm::distance(enemy->gunSavedTrf.savedPosition, localPosition), 0.0f, 1e-5f);

    Frames(30);  // the gun falls on its own
    EXPECT_LT(gun->position().y, worldPosition.y - 0.05f);

    enemy->ResetPuzzle();
    EXPECT_TRUE(enemy->gameObject().activeSelf());
    EXPECT_FALSE(enemy->isDead);
    EXPECT_FLOAT_EQ(enemy->currentHealth, 1.0f);
    EXPECT_EQ(gun->parent(), hand);
    EXPECT_EQ(gun->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_FALSE(gun->gameObject().GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_NEAR(glm::distance(gun->localPosition(), localPosition), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(gun->localRotation(), localRotation)), 1.0f, 1e-5f);
    const float y = gun->position().y;
    Frames(30);  // back in the hand: no longer falls
    EXPECT_NEAR(gun->position().y, y, 1e-4f);
}

TEST_F(EnemyTest, ElectricHitLeavesTheEnemyAliveAndMakesTheAreaWaitLonger) {
    Build();
    eng::log::Capture quiet;
    const BulletHitInfo info = HitWith(*enemy, *MakePlayerShell(/*electric*/ true));
    EXPECT_FALSE(info.destroyBullet);
    EXPECT_FALSE(enemy->isDead);
    EXPECT_EQ(goalsRaised, 0);
    EXPECT_GE(area->resetDelay, 1.5f);
    // The shock's end kills it; a death that happens through the shock still counts.
    for (int i = 0; i < 90 && !enemy->isDead; ++i) Frames(1);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(goalsRaised, 1);
}

TEST_F(EnemyTest, FearShowsOneIconPerFrightAndLapsesAfterOneSecondOfRealTime) {
    Build();
    time().SetTimeScale(0.2f);  // slow motion must not stretch the fright
    const int icons = CharacterIcons::requestedCount();
    enemy->PlayFearEmotion();
    Frames(1);
    enemy->PlayFearEmotion();  // still afraid: only refreshes the timer
    EXPECT_EQ(CharacterIcons::requestedCount(), icons + 1);
    EXPECT_EQ(enemy->lastEmotionTextID, Enemy::kFearEmotion);
    EXPECT_EQ(enemy->currentEmotion(), Enemy::kFearEmotion);

    RealSeconds(0.9);
    EXPECT_EQ(enemy->currentEmotion(), Enemy::kFearEmotion);
    RealSeconds(0.2);  // 1 s of real time after the last call: the fright is over
    EXPECT_EQ(enemy->currentEmotion(), enemy->currentIdleEmotion);
    EXPECT_FALSE(enemy->fearTextShowed);

    enemy->PlayFearEmotion();  // a new fright, a new icon
    EXPECT_EQ(CharacterIcons::requestedCount(), icons + 2);
}

}  // namespace

namespace {

// The grey tint of a dead enemy: "_Grayscale" 3 on each body renderer's own material instance, 1 after the
// reset (the shaders read 1 as the character's own colours), and no shared material is touched.
TEST_F(EnemyTest, DeathTurnsEveryBodyGreyAndTheResetGivesTheColoursBack) {
    area = MakeArea([&](eng::Transform& root) {
        enemy = AddEnemy(root, {});
        for (const char* part : {"Body", "Face"}) {
            auto* r =
                world().CreateGameObject(part, &enemy->transform())->AddComponent<eng::SkinnedMeshRenderer>();
            r->SetSharedMaterials({std::make_shared<eng::Material>("Slowshot/Lit")});
            enemy->allRenders.emplace_back(r);
        }
    });
    Frames(1);
    const eng::MaterialPtr shared = enemy->allRenders[0]->sharedMaterials()[0];
    eng::log::Capture quiet;
    HitWith(*enemy, *MakePlayerShell());
    ASSERT_TRUE(enemy->isDead);
    for (auto& r : enemy->allRenders) EXPECT_FLOAT_EQ(r->materials()[0]->GetFloat("_Grayscale"), 3.0f);
    EXPECT_NE(enemy->allRenders[0]->sharedMaterials()[0], shared) << "an instance of its own";
    EXPECT_FLOAT_EQ(shared->GetFloat("_Grayscale"), 0.0f);

    enemy->ResetPuzzle();
    ASSERT_FALSE(enemy->isDead);
    for (auto& r : enemy->allRenders) EXPECT_FLOAT_EQ(r->materials()[0]->GetFloat("_Grayscale"), 1.0f);
}

}  // namespace
