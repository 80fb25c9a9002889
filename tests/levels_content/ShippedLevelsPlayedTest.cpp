// Each shipped level played headless in the game scene by the autoplay bot, which plays as a player does,
// through the pointer only: it must win the level with one bullet per area, completing every area and
// sparing every hostage.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "app/OneLevel.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "levels/IdleStage.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "levels_content/LevelFixtures.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "ui/UIShop.h"

namespace {

using app::OneLevel;

class ShippedLevelPlayed : public testing::TestWithParam<const char*>, protected level_tests::BotPlayedLevel {
protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Finish(HasFailure()); }
};

TEST_P(ShippedLevelPlayed, TheBotWinsItWithOneBulletPerArea) {
    // Ten simulated minutes at most: a level takes well under one.
    constexpr int kMaxFrames = 36000;
    int frames = 0;
    while (frames < kMaxFrames &&
           !(User::instance && (User::instance->gameWinned() || User::instance->gameFailed()))) {
        engine->Tick();
        ++frames;
    }
    ASSERT_NE(User::instance, nullptr);
    // Looked at before the win screen can restart the scene.
    int enemies = 0, standing = 0, hostagesDead = 0;
    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true)) {
        ++enemies;
        if (!e->isDead) ++standing;
    }
    for (Hostage* h : engine->world().FindObjectsOfType<Hostage>(true))
        if (h->isDead) ++hostagesDead;
    EXPECT_TRUE(User::instance->gameWinned()) << "after " << frames << " frames";
    EXPECT_FALSE(User::instance->gameFailed());
    const int areas = static_cast<int>(engine->world().FindObjectsOfType<PuzzleArea>(true).size());
    EXPECT_GE(areas, 1);
    EXPECT_EQ(Count(std::string(PuzzleArea::kOnAreaCompleted)), areas);
    EXPECT_GE(enemies, areas);
    EXPECT_EQ(standing, 0) << "every enemy of the level is dead";
    EXPECT_EQ(hostagesDead, 0);
}

std::string Name(const testing::TestParamInfo<const char*>& info) {
    const std::string key = info.param;
    return key.substr(key.rfind('/') + 1);
}

INSTANTIATE_TEST_SUITE_P(Pack, ShippedLevelPlayed,
                         testing::Values("levels/level_01", "levels/level_02", "levels/level_03",
                                         "levels/level_04", "levels/level_05", "levels/level_06",
                                         "levels/level_07", "levels/level_08", "levels/level_09",
                                         "levels/level_10", "levels/level_11", "levels/level_12",
                                         "levels/level_20"),
                         Name);

}  // namespace
