/*
 * Checks that the shipped settings and difficulty assets load cleanly and hold values the game can
 * use, and fixes the order in which Settings::GetSettings looks for its result. The fixture
 * registers the core types, opens the shipped assets folder and loads the layer names, all of
 * which the loads and layer checks depend on. A reference set on the User hub wins over the loaded
 * asset; with neither available the result is null and one error is logged.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/DifficultyManager.h"
#include "core/RegisterCoreTypes.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TemplateSceneBuilder.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "support/EngineTest.h"

namespace {

class ShippedSettings : public testing_support::EngineTest {
protected:
    eng::Assets* assets = nullptr;

    void SetUp() override {
        // SetUp runs for each test of the fixture, so registering the same types in the shared
        // registry again has to be harmless.
        RegisterCoreTypes(eng::TypeRegistry::Shared());
        assets = &engine.AddModule<eng::Assets>();   // the shipped assets folder
        // The builder is local, but the layer names it sets outlive it. TearDown puts the defaults
        // back so that later tests do not see them.
        eng::TemplateSceneBuilder project(*assets);  // names the layers, as the game does at start-up
        ASSERT_TRUE(project.ok());
    }
    void TearDown() override {
        User::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }
};

TEST_F(ShippedSettings, TheDifficultyAssetLoadsForTheDifficultyManager) {
    // Capturing begins after SetUp, so only messages from this load are counted.
    eng::log::Capture capture;
    auto d = assets->Load<Difficulty>("settings/Difficulty");
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Error) + capture.Count(eng::log::Level::Warning), 0u);
}

TEST_F(ShippedSettings, LoadThroughTheRegistryWithoutAnyProblem) {
    eng::log::Capture capture;
    std::shared_ptr<const Settings> s = Settings::GetSettings();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 0u);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0u);
    EXPECT_EQ(s->key, "settings/Settings");
    EXPECT_TRUE(s->enableReplay);
    EXPECT_TRUE(s->enableOutline);
    EXPECT_FALSE(s->isDebug);
    EXPECT_GT(s->playerSpeed, 0.0f);
    EXPECT_GT(s->bulletSpeed, 0.0f);
    EXPECT_GT(s->enemiesBulletSpeed, s->bulletSpeed) << "enemy shots are fast; the steered bullet is slow";
    EXPECT_GT(s->bulletSens.x, 0.0f);
    EXPECT_GT(s->bulletSens.y, 0.0f);
    EXPECT_LE(s->deadForce.x, s->deadForce.y) << "a range: minimum then maximum";
    EXPECT_TRUE(s->hitLayer.Contains(eng::Layers::NameToLayer("Enemy")));
    EXPECT_TRUE(s->hitLayer.Contains(eng::Layers::NameToLayer("Wall")));
    EXPECT_FALSE(s->hitLayer.Contains(eng::Layers::NameToLayer("Player")))
        << "the player's bullet spares him";
    EXPECT_TRUE(s->enemiesHitLayer.Contains(eng::Layers::NameToLayer("Player")));
    EXPECT_FALSE(s->enemiesHitLayer.Contains(eng::Layers::NameToLayer("Enemy")));
    EXPECT_FALSE(s->kioskLevelsNumbers.empty());
    // An assertion rather than an expectation, because the lines below index element 0.
    ASSERT_EQ(s->levelSettings.size(), 1u);
    EXPECT_FALSE(s->levelSettings[0].enemyPrefabs.empty());
    // The references are made from the enemyPrefabs keys in the same order, so the first of each
    // must name the same asset.
    EXPECT_EQ(s->levelSettings[0].EnemyPrefabRefs()[0].key(), s->levelSettings[0].enemyPrefabs[0]);
}

TEST_F(ShippedSettings, TheHubsReferenceComesFirstThenTheLoadedAsset) {
    std::shared_ptr<const Settings> loaded = Settings::GetSettings();
    ASSERT_NE(loaded, nullptr);
    // Compares the pointers, not the contents: a second read would give an equal but separate
    // object and fail here.
    EXPECT_EQ(Settings::GetSettings(), loaded) << "an already loaded asset is shared, not read again";

    auto own = std::make_shared<Settings>();
    own->playerSpeed = 42.0f;
    User* hub = world().CreateGameObject("Hub")->AddComponent<User>();
    EXPECT_EQ(Settings::GetSettings(), loaded) << "a hub without a reference falls back to the loaded asset";
    // The reference carries its object along with its key, so nothing named "settings/own" has to
    // exist in the assets folder.
    hub->settings = eng::AssetRef<Settings>("settings/own", own);
    EXPECT_EQ(Settings::GetSettings(), own);
}

// Uses no fixture, so there is no engine with an assets module to load from.
TEST(SettingsWithoutAssets, AreNullWithOneError) {
    eng::log::Capture capture;
    EXPECT_EQ(Settings::GetSettings(), nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 1u);
}

}  // namespace
