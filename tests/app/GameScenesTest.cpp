// The shipped start and game scenes, played headless through the game's own engine.
#include <gtest/gtest.h>

#include "ads/AdvertisingAdapter.h"
#include "app/GameEngine.h"
#include "core/AudioHandler.h"
#include "core/Loading.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/ui/Slider.h"
#include "levels/StageManager.h"
#include "app/GameProcess.h"
#include "support/EngineTest.h"

namespace {

class ShippedScenes : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;

    void SetUp() override {
        app::AppOptions o;
        o.headless = true;
        o.storePath = (dir / "store.db").string();
        engine = app::CreateGameEngine(o);
    }
    void TearDown() override {
        engine.reset();
        app_tests::ForgetGame();
    }
};

TEST_F(ShippedScenes, TheLoadingBarFillsForAtLeastASecondThenTheGameSceneStartsItsHub) {
    eng::log::Capture capture;
    engine->scenes().LoadScene(0);
    engine->Tick();
    Loading* loading = engine->world().FindObjectOfType<Loading>();
    ASSERT_NE(loading, nullptr);
    eng::Slider* bar = loading->loadingBar.get();
    ASSERT_NE(bar, nullptr) << "the bar is wired in the scene data";

    float last = 0.0f;
    int frames = 0;
    while (engine->scenes().activeBuildIndex() == 0 && frames < 600) {
        if (eng::Slider* b = loading->loadingBar.get()) {
            EXPECT_GE(b->value, last) << "the bar never goes back";
            last = b->value;
        }
        engine->Tick();
        ++frames;
    }
    ASSERT_EQ(engine->scenes().activeBuildIndex(), 1);
    EXPECT_GE(engine->time().realtimeSinceStartup(), 1.0) << "the bar takes at least one second";

    engine->Tick();  // the hub's first frame
    ASSERT_NE(User::instance, nullptr);
    EXPECT_TRUE(User::instance->dataLoaded());
    EXPECT_TRUE(User::gameLoaded);
    EXPECT_EQ(engine->targetFrameRate(), 60);
    EXPECT_NE(UserData::instance, nullptr);
    EXPECT_NE(StageManager::instance.get(), nullptr);
    ASSERT_NE(AudioHandler::instance, nullptr);
    EXPECT_TRUE(AudioHandler::instance->gameObject().persistent()) << "the sound service outlives the scene";
    // Every type and reference in the scene data resolves (the level list itself is content still to come).
    for (const auto& line : capture.lines()) {
        if (line.level != eng::log::Level::Error) continue;
        EXPECT_NE(line.text.find("pack list"), std::string::npos) << line.text;
    }
}

TEST_F(ShippedScenes, ARestartReloadsTheGameSceneWithAFreshHubAndKeepsTheSavedWallet) {
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_NE(UserData::instance, nullptr);
    UserData::instance->AddMoneys(120, false, MoneyType::MainCurrency, 0.0f);
    eng::WeakRef<User> first(User::instance);
    first->Restart();
    engine->RunFrames(2);
    ASSERT_NE(User::instance, nullptr);
    EXPECT_FALSE(first) << "the old hub went with its scene";
    EXPECT_EQ(UserData::instance->GetMoneys(false, MoneyType::MainCurrency), 120);
}

}  // namespace
