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
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "ui/UIShop.h"

namespace {

using app::OneLevel;

class ShippedLevelPlayed : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        engine = app_tests::CreateHeadlessGame((dir / "store.db"));
        session = &engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
        engine->AddModule<OneLevel>(*engine, GetParam());
        engine->scenes().LoadScene(User::kGameSceneIndex);
        engine->RunFrames(2);
        GivePlayerWithoutShop();
        engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                            app::AutoplayBot::Aim::Win);
    }
    void TearDown() override {
        if (HasFailure()) ADD_FAILURE() << "event log:\n" << events.str();
        engine.reset();
        app_tests::ForgetGame();
    }

    // The skin shop's saved selection spawns the idle player; a scene without the shop gets the default
    // character and gun through the idle stage, so the level is played either way.
    void GivePlayerWithoutShop() {
        if (Player::instance || engine->world().FindObjectOfType<UIShop>(true)) return;
        IdleStage* idle = engine->world().FindObjectOfType<IdleStage>();
        eng::Assets* assets = engine->GetModule<eng::Assets>();
        ASSERT_NE(idle, nullptr);
        auto character = assets->Load<eng::Template>("player/gunner_default");
        ASSERT_NE(character, nullptr);
        PlayerGunner* gunner = idle->SpawnPlayer(*character);
        ASSERT_NE(gunner, nullptr);
        eng::GameObject* gunObject = assets->Instantiate("player/gun_pistol");
        Gun* gun = gunObject ? gunObject->GetComponentInChildren<Gun>(true) : nullptr;
        ASSERT_NE(gun, nullptr);
        gunner->WearGun(gun);
    }

    // Lines of the event log with this event name.
    int Count(const std::string& name) const {
        std::istringstream in(events.str());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (nlohmann::json::parse(line).value("event", "") == name) ++n;
        return n;
    }

    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream events;
    app::HeadlessSession* session = nullptr;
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
