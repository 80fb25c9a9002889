#pragma once
// The two ways the level tests meet a shipped level: created in a scratch game engine shared by a suite (to
// read what it is built of), or played in the game scene by the autoplay bot.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "app/OneLevel.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "levels/IdleStage.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "ui/UIShop.h"

namespace level_tests {

// A test fixture (on `Base`, ::testing::Test or a TestWithParam) whose suite shares one scratch game engine;
// each test creates one level in it, and the level goes again after the test.
template <class Base>
class ScratchLevelEngine : public Base {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir();
        app::AppOptions o;
        o.headless = true;
        o.storePath = (dir_->path() / "store.db").string();
        engine_ = app::CreateGameEngine(o).release();
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
        app_tests::ForgetGame();
        delete dir_;
        dir_ = nullptr;
    }
    void TearDown() override {
        if (root) engine_->world().DestroyImmediate(root);
        root = nullptr;
    }

    // Creates the level of `key`; the log's errors fail the test.
    eng::GameObject* Create(const std::string& key) {
        eng::log::Capture capture;
        eng::Assets* assets = engine_->GetModule<eng::Assets>();
        if (!assets) {
            ADD_FAILURE() << "no assets module";
            return nullptr;
        }
        root = assets->Instantiate(key);
        for (const auto& line : capture.lines())
            if (line.level == eng::log::Level::Error) ADD_FAILURE() << key << ": " << line.text;
        EXPECT_NE(root, nullptr) << key;
        return root;
    }

    static inline testing_support::TempDir* dir_ = nullptr;
    static inline eng::Engine* engine_ = nullptr;
    eng::GameObject* root = nullptr;
};

// One level in the game scene of a fresh headless game, played by the autoplay bot, its event log kept.
class BotPlayedLevel {
public:
    void Start(const std::string& key) {
        engine = app_tests::CreateHeadlessGame(dir / "store.db");
        session = &engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
        engine->AddModule<app::OneLevel>(*engine, key);
        engine->scenes().LoadScene(User::kGameSceneIndex);
        engine->RunFrames(2);
        GivePlayerWithoutShop();
        engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                            app::AutoplayBot::Aim::Win);
    }
    // The event log joins a failed test's report; the game goes as a process's would.
    void Finish(bool failed) {
        if (failed) ADD_FAILURE() << "event log:\n" << events.str();
        engine.reset();
        app_tests::ForgetGame();
    }

    // Lines of the event log with this event name.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::istringstream in(events.str());
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("event", "") == name) out.push_back(std::move(j));
        }
        return out;
    }
    int Count(const std::string& name) const { return static_cast<int>(Events(name).size()); }

    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream events;
    app::HeadlessSession* session = nullptr;

private:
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
};

}  // namespace level_tests
