// Whole areas played headless through the scripted pointer: the shot, the settling delay, the evaluation
// and what it pays.
#include <gtest/gtest.h>

#include "characters/Enemy.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/PlayerGunner.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;  // a minute and a half of play at most

class AreaShot : public PlayedLevel {};

TEST_F(AreaShot, AShotThatKillsEveryEnemyCompletesTheAreaAfterTheSettlingDelayAndPays35PerKill) {
    eng::log::Capture quiet;
    Load("one_area");
    AddBot(app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunUntil([&] { return Happened("onAreaСompleted") || Happened("onGameFailed"); }, kLevelFrames))
        << "the area never ended";
    ASSERT_TRUE(Happened("onAreaСompleted")) << "the bot's shot kills both enemies";
    EXPECT_EQ(bot->shotsFired(), 1) << "one bullet was enough";

    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true)) EXPECT_TRUE(e->isDead) << e->name();
    const auto turnEnd = Events("onAreaTurnEnd");
    const auto completed = Events("onAreaСompleted");
    ASSERT_FALSE(turnEnd.empty());
    EXPECT_GE(completed.front().at("time").get<double>() - turnEnd.front().at("time").get<double>(), 0.3 - 1e-6)
        << "the evaluation waits for the settling delay of game time";
    ASSERT_NE(UserData::instance, nullptr);
    EXPECT_EQ(UserData::instance->currentStageMoneys, 2 * PuzzleArea::kMoneysPerKill);
}

TEST_F(AreaShot, AMissWithAnArmedEnemyFailsTheLevelThroughThePlayersDeath) {
    eng::log::Capture quiet;
    Load("one_area");
    AddBot(app::AutoplayBot::Aim::Miss);
    ASSERT_TRUE(RunUntil([&] { return Happened("onGameFailed") || Happened("onGameFinished"); }, kLevelFrames));
    ASSERT_TRUE(Happened("onGameFailed"));
    EXPECT_FALSE(Happened("onAreaСompleted"));
    auto* gunner = dynamic_cast<PlayerGunner*>(Player::instance);
    ASSERT_NE(gunner, nullptr);
    EXPECT_TRUE(gunner->isDead) << "the surviving enemies shot the gunner";
    ASSERT_NE(User::instance, nullptr);
    EXPECT_TRUE(User::instance->gameFailed());
}

}  // namespace
}  // namespace integration
