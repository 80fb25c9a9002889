#pragma once
// What a fresh process of the game starts with, for tests that create several game engines one after the
// other in one test process.
//
// The scene singletons keep class-wide raw pointers that the world's teardown does not clear (a process
// of the game has one engine), and a few class-wide values deliberately outlive the game scenes. Each test
// calls ForgetGame() once its engine is gone, so the next engine starts as a new process would.
#include <filesystem>
#include <memory>

#include "ads/AdvertisingAdapter.h"
#include "ads/VokketKit.h"
#include "app/GameEngine.h"
#include "core/AudioHandler.h"
#include "core/Database.h"
#include "core/DifficultyManager.h"
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/User.h"
#include "core/UserData.h"
#include "levels/IdleStage.h"
#include "shooting/CameraMan.h"
#include "shooting/CameraManager.h"
#include "shooting/Player.h"
#include "shooting/TimeManager.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"

namespace app_tests {

// The game's engine as a headless run makes it, saving into `store`.
inline std::unique_ptr<eng::Engine> CreateHeadlessGame(const std::filesystem::path& store) {
    app::AppOptions o;
    o.headless = true;
    o.storePath = store.string();
    return app::CreateGameEngine(o);
}

inline void ForgetGame() {
    User::instance = nullptr;
    User::gameLoaded = false;
    UserData::instance = nullptr;
    GameManager::instance = nullptr;
    Database::instance = nullptr;
    DifficultyManager::instance = nullptr;
    PoolManager::instance = nullptr;
    TimeManager::instance = nullptr;
    TimeManager::isTimeScaleChanged = false;
    TimeManager::previousTimeScale = 1.0f;
    CameraManager::instance = nullptr;
    CameraMan::instance = nullptr;
    Player::instance = nullptr;
    UIManager::instance = nullptr;
    UIEffects::instance = nullptr;
    IdleStage::skipIdleStage = false;
    AudioHandler::ResetClassState();
    // The publisher's kit starts again with the next engine (its interstitial clock included).
    Core::Advertisement::VokketKit::Shared().Reset();
}

}  // namespace app_tests
