// Whole areas played headless through the scripted pointer: the shot, the settling delay, the evaluation,
// the replay and what the area pays. The shots are straight taps (the test levels line their targets up
// with the gunner's muzzle) or a drag that dives the bullet into the floor.
#include <gtest/gtest.h>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;                  // a minute and a half of play at most
constexpr const char* kCompleted = "onAreaСompleted";  // with the Cyrillic Es, as the game logs it

class AreaShot : public PlayedLevel {
protected:
    bool LevelEnded() const { return Happened("onGameFinished") || Happened("onGameFailed"); }
    // The "hit" lines of one class, live or replayed.
    int Hits(const std::string& cls, bool replay) const {
        int n = 0;
        for (auto& e : Events("hit"))
            if (e.at("class") == cls && e.at("replay").get<bool>() == replay) ++n;
        return n;
    }
    std::vector<Enemy*> Enemies() const { return engine->world().FindObjectsOfType<Enemy>(true); }
};

TEST_F(AreaShot, AShotThatKillsEveryEnemyCompletesTheAreaAfterTheSettlingDelayAndPays35PerKill) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames)) << "the level never ended";
    ASSERT_TRUE(Happened("onGameFinished")) << "the straight shot kills both enemies";
    EXPECT_EQ(Events(kCompleted).size(), 1u);

    ASSERT_EQ(Enemies().size(), 2u);
    for (Enemy* e : Enemies()) EXPECT_TRUE(e->isDead) << e->name();
    // The evaluation comes after the settling delay of game time from the end of the shot.
    const auto shotEnded = Events("onAreaTurnEndEarly");
    const auto completed = Events(kCompleted);
    ASSERT_FALSE(shotEnded.empty());
    EXPECT_GE(completed.front().at("time").get<double>() - shotEnded.front().at("time").get<double>(),
              0.3 - 1e-3);
    ASSERT_NE(UserData::instance, nullptr);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 2 * PuzzleArea::kMoneysPerKill) << "35 x 2 kills, once";
    EXPECT_EQ(UserData::instance->moneys, 2 * PuzzleArea::kMoneysPerKill)
        << "the level's earnings reach the wallet when the last area ends";
}

TEST_F(AreaShot, AMissWithAnArmedEnemyFailsTheLevelThroughThePlayersDeath) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    Drag({0.0f, -200.0f}, 10);  // nose down into the floor, far short of the enemies
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames)) << "the level never ended";
    ASSERT_TRUE(Happened("onGameFailed"));
    EXPECT_FALSE(Happened(kCompleted));
    for (Enemy* e : Enemies()) EXPECT_FALSE(e->isDead) << e->name() << ": the bullet went into the floor";
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    EXPECT_TRUE(gunner->isDead) << "the surviving enemies shot the gunner";
    // The failure follows the evaluation (the enemies shoot then), never the shot's own end.
    ASSERT_FALSE(Events("onAreaTurnEnd").empty());
    EXPECT_GE(Events("onGameFailed").front().at("frame").get<int>(),
              Events("onAreaTurnEnd").front().at("frame").get<int>());
}

TEST_F(AreaShot, AShotThatKillsTheHostageFailsAtTheEvaluation) {
    if (!HasTemplate("characters/hostage")) GTEST_SKIP() << "no hostage template in the shipped assets yet";
    Load("hostage_area");
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames)) << "the level never ended";
    ASSERT_TRUE(Happened("onGameFailed"));
    EXPECT_FALSE(Happened(kCompleted));
    auto* hostage = engine->world().FindObjectOfType<Hostage>(true);
    ASSERT_NE(hostage, nullptr);
    EXPECT_TRUE(hostage->isDead);
    ASSERT_EQ(Enemies().size(), 1u);
    EXPECT_TRUE(Enemies()[0]->isDead) << "the enemy beside the hostage fell to the same shot";
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    EXPECT_FALSE(gunner->isDead) << "nobody was left to shoot back: the area failed the level itself";
    // At the evaluation itself, after the settling delay.
    const auto evaluated = Events("onAreaTurnEnd");
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(Events("onGameFailed").front().at("frame"), evaluated.front().at("frame"));
    EXPECT_GE(evaluated.front().at("time").get<double>() -
                  Events("onAreaTurnEndEarly").front().at("time").get<double>(),
              0.3 - 1e-3);
}

TEST_F(AreaShot, TheReplayReappliesEachRecordedHitOnceAndHurtsNoHostage) {
    if (!HasTemplate("characters/hostage")) GTEST_SKIP() << "no hostage template in the shipped assets yet";
    Load("replay_area");
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    ASSERT_TRUE(RunUntil([&] { return Happened(kCompleted); }, kLevelFrames))
        << "the shot did not complete the area";
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    PuzzleArea* area = gunner->currentArea.get();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->turnIsReplaying()) << "the winning shot is replayed";
    EXPECT_EQ(Hits("Enemy", false), 2);
    // The replay has set the enemies up again before its bullet flies.
    for (Enemy* e : Enemies()) EXPECT_FALSE(e->isDead) << e->name() << " stands again for the replay";

    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames)) << "the level never ended";
    ASSERT_TRUE(Happened("onGameFinished"));
    EXPECT_EQ(Hits("Enemy", true), 2) << "each recorded hit is applied once in the replay";
    EXPECT_EQ(Hits("Hostage", false) + Hits("Hostage", true), 0);
    for (Enemy* e : Enemies()) EXPECT_TRUE(e->isDead) << e->name() << " falls again in the replay";
    auto* hostage = engine->world().FindObjectOfType<Hostage>(true);
    ASSERT_NE(hostage, nullptr);
    EXPECT_FALSE(hostage->isDead);
    EXPECT_EQ(Events(kCompleted).size(), 1u) << "the replay completes nothing a second time";
    EXPECT_EQ(Events("onAreaTurnStart").size(), 2u) << "the shot and its replay";
    ASSERT_NE(UserData::instance, nullptr);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 2 * PuzzleArea::kMoneysPerKill)
        << "paid once, after the replay";
}

TEST_F(AreaShot, ABulletSteeredOutOfTheLevelEndsItsFlightAndTheTurnIsEvaluated) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    ASSERT_TRUE(bullet->playSpace().has_value()) << "the live bullet knows the level's space";
    const float top = bullet->playSpace()->max().y;
    eng::WeakRef<SmartBullet> live(bullet);
    Drag({0.0f, 400.0f}, 10);  // nose up, over the back wall and into the sky
    ASSERT_TRUE(RunUntil([&] { return !live || live->endRequested(); }, 60 * 30))
        << "a bullet in the sky would fly for ever and the turn would never end";
    ASSERT_TRUE(live);
    EXPECT_GT(live->transform().position().y, top - 0.5f) << "it ended where it left the level's space";
    EXPECT_LT(live->transform().position().y, top + 0.5f);
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames)) << "the turn was never evaluated";
    EXPECT_TRUE(Happened("onGameFailed")) << "a miss with armed enemies left";
    EXPECT_EQ(Events("onAreaTurnEnd").size(), 1u);
}

TEST_F(AreaShot, AShotBackThatNeverReachesTheGunnerStillEndsTheLostLevel) {
    Load("blocked_shot");
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    // The gunner's shot ends on the cover; the armed enemy behind it shoots back into the same cover.
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, 60 * 20)) << "the lost level never ended";
    EXPECT_TRUE(Happened("onGameFailed"));
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    EXPECT_FALSE(gunner->isDead) << "the cover took the enemy's shot";
    ASSERT_EQ(Enemies().size(), 1u);
    EXPECT_FALSE(Enemies()[0]->isDead);
    EXPECT_TRUE(Enemies()[0]->isShooted) << "the enemy did shoot back";
}

}  // namespace
}  // namespace integration
