// The core's components built from data through RegisterCoreTypes, and the scene-singleton lookups.
#include <gtest/gtest.h>

#include <fstream>

#include "core/AudioHandler.h"
#include "core/Database.h"
#include "core/DifficultyManager.h"
#include "core/Names.h"
#include "core/PoolManager.h"
#include "core/RegisterCoreTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

// Builds components from JSON templates and checks both their fields and the class-wide pointers
// through which other code reaches them. The fixture registers the types, writes small template
// files into a temporary folder and only then adds the Assets module on that folder. The scene
// test adds a scene file of its own, instantiates it and inspects every component it names. The
// database test skips templates and drives the lookup by hand. The instances are static and shared
// by all tests in the process, so TearDown resets them.
class CoreData : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;

    void SetUp() override {
        AudioHandler::ResetClassState();
        // Both sets of types have to be registered before a template is instantiated, because the
        // scene below mixes core components with an AudioSource.
        RegisterCoreTypes(eng::TypeRegistry::Shared());
        eng::RegisterAudioTypes(eng::TypeRegistry::Shared());
        // An ofstream does not create missing folders, so this has to come before the bullet file
        // is written.
        std::filesystem::create_directories(dir / "pool");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it. Templates refer to it as "pool/bullet", relative to
        // the folder and without the extension.
        std::ofstream(dir / "pool" / "bullet.json") << R"({"name": "Bullet"})";
        std::ofstream(dir / "difficulty.json") << R"({"type": "Difficulty"})";
        engine.AddModule<eng::Assets>(dir.path());
        engine.AddModule<eng::AudioSystem>(eng::AudioOptions{eng::AudioBackend::Null, 8});
    }
    void TearDown() override {
        AudioHandler::ResetClassState();
        // TearDown runs before the fixture's members are destroyed, so the pointers are cleared
        // while the engine still exists.
        Database::instance = nullptr;
        PoolManager::instance = nullptr;
        DifficultyManager::instance = nullptr;
    }
};

TEST_F(CoreData, ASceneTemplateNamesEveryCoreComponentWithItsFields) {
    // One child per component keeps the cases apart. The AudioHandler refers to Audio/Music, a
    // child listed after the component itself, so the reference has to hold once the whole tree is
    // built.
    std::ofstream(dir / "scene.json") << R"({
      "name": "Scene",
      "children": [
        {"name": "Db", "components": [{"type": "Database",
            "prefabs": {"deformFiller": "pool/bullet"},
            "effects": {"blood": "blood_splash"}, "cameraPresets": {"Game": "cameras/game"},
            "fonts": {"font_default": "fonts/DejaVuSans-Bold"}}]},
        {"name": "Pools", "components": [{"type": "PoolManager", "pools": {"bullet": {
            "PoolPrefab": "pool/bullet", "poolSize": 3, "instantlyFilledCount": 3, "fillDelay": 0.5,
            "fillCountToDelay": 2, "autoResize": true, "autoResizeCount": 2}}}]},
        {"name": "Difficulty",
         "components": [{"type": "DifficultyManager", "difficultySettings": "difficulty"}]},
        {"name": "Names", "components": [{"type": "Names", "femaleNamesAsset": "missing.txt",
            "countries": ["flags/fr", "flags/jp"]}]},
        {"name": "Audio", "components": [{"type": "AudioHandler", "defaultMusicOnState": false,
            "musicSource": {"ref": "Audio/Music", "component": "AudioSource"},
            "channels": [{"channelName": "draw",
                          "channelSource": {"ref": "Audio/Music", "component": "AudioSource"}}],
            "clips": {"draw": "draw"}, "music": {"game": "game"}}],
         "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]}]}
      ]})";
    // Installed before Instantiate, so that messages logged while the scene is being built are
    // counted.
    eng::log::Capture capture;
    ASSERT_NE(eng::Assets::Current().Instantiate("scene"), nullptr);
    // The only problems are the name lists this folder does not hold, each reported once by Names.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 0u);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 4u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "missing.txt"));

    Database* db = Database::GetDatabase();
    ASSERT_NE(db, nullptr);
    // Prefab returns a pointer to the stored reference, and null for an unknown key. The entry and
    // the object it refers to are therefore checked separately.
    ASSERT_NE(db->Prefab("deformFiller"), nullptr);
    EXPECT_NE(db->Prefab("deformFiller")->get(), nullptr);
    EXPECT_EQ(db->Prefab("other"), nullptr);
    EXPECT_EQ(Database::Find(db->effects, "blood"), "blood_splash");
    EXPECT_EQ(Database::Find(db->cameraPresets, "Game"), "cameras/game");
    EXPECT_EQ(Database::Find(db->sprites, "help"), "");

    ASSERT_NE(PoolManager::instance, nullptr);
    const PoolManager::PoolsSettings& pool = PoolManager::instance->pools.at("bullet");
    EXPECT_EQ(pool.poolSize, 3);
    EXPECT_FLOAT_EQ(pool.fillDelay, 0.5f);
    EXPECT_EQ(pool.fillCountToDelay, 2);
    EXPECT_TRUE(pool.autoResize);
    EXPECT_EQ(pool.autoResizeCount, 2);
    // The template asks for 3 of 3 objects at once, and no frame has run yet, so all 3 must be
    // idle without waiting for the 0.5 fill delay.
    EXPECT_EQ(PoolManager::instance->IdleCount("bullet"), 3);

    ASSERT_NE(DifficultyManager::instance, nullptr);
    EXPECT_TRUE(DifficultyManager::instance->difficultySettings);

    auto* names = world().FindObjectOfType<Names>();
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->femaleNames.empty());
    EXPECT_EQ(names->maleNames.size(), 0u) << "the default lists live in the shipped folder, not in this one";
    // Either entry may come back, so the test accepts both instead of relying on one choice.
    const std::string flag = names->GetCountries();
    EXPECT_TRUE(flag == "flags/fr" || flag == "flags/jp") << flag;

    ASSERT_NE(AudioHandler::instance, nullptr);
    EXPECT_FALSE(AudioHandler::instance->defaultMusicOnState);
    ASSERT_EQ(AudioHandler::instance->channels.size(), 1u);
    // Both fields name the same path and must resolve to one source. Two unresolved references
    // would also compare equal, which is why the next check rules out null.
    EXPECT_EQ(AudioHandler::instance->channels[0].channelSource.get(),
              AudioHandler::instance->musicSource.get());
    EXPECT_NE(AudioHandler::instance->musicSource.get(), nullptr);
    EXPECT_EQ(AudioHandler::instance->clips.at("draw"), "draw");
    EXPECT_TRUE(AudioHandler::instance->gameObject().persistent());
    EXPECT_EQ(AudioHandler::instance->transform().parent(), nullptr) << "moved out of the scene's tree";
}

TEST_F(CoreData, GetDatabaseFindsAnUnregisteredOneInTheScene) {
    eng::GameObject* holder = world().CreateGameObject("Db");
    holder->SetActive(false);
    Database* db = holder->AddComponent<Database>();  // inactive: created, but its registration is cleared
    // Clearing the pointer by hand makes sure the lookup has to search the world instead of
    // answering from an existing registration.
    Database::instance = nullptr;
    EXPECT_EQ(Database::GetDatabase(), db);
    EXPECT_EQ(Database::instance, db);
    // This registration came from the lookup and not from the component's creation, yet destroying
    // the object must clear it all the same.
    world().DestroyImmediate(holder);
    EXPECT_EQ(Database::instance, nullptr);
    // Starts after the destruction, so the single warning counted belongs to the failed lookup.
    eng::log::Capture capture;
    EXPECT_EQ(Database::GetDatabase(), nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

}  // namespace
