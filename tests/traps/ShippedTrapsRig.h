/*
 * Starts an engine from the project's own data files, so that tests run against the layers,
 * physics settings and templates the game ships with. SetUp works in a fixed order: layer names
 * first, then the type registrations, then the modules, and last the Database and the floor, which
 * need a world and named layers. After that a test calls Place, which loads a template through the
 * assets module, instantiates it and turns load errors and log lines into test failures. The
 * Database pointer and the layer names are static state, so TearDown puts them back for the next
 * test.
 */
#pragma once
// The shipped game's physics for the traps' tests: the project's layers and collision matrix, the game's
// registrations and Database, a floor, and the shipped templates placed as a level places them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "characters/Enemy.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/ContentRegistration.h"
#include "core/Database.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "levels/PuzzleArea.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterGunnerTypes.h"
#include "shooting/RegisterShootingTypes.h"
#include "shooting/ShellBase.h"
#include "support/EngineTest.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/RegisterTrapTypes.h"
#include "traps/TrapHitActivator.h"

namespace traps_test {

// The macro has to come from the build. Being const at namespace scope, the path is a separate
// copy in each source file that includes this header.
const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

class ShippedTraps : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    // Null until SetUp has added the assets module. It points at the module the engine holds and
    // is not deleted here.
    eng::Assets* assets = nullptr;

    void SetUp() override {
        std::ifstream in(kAssets / "project.json");
        // The two flags turn exceptions on and allow comments in the JSON. A missing or malformed
        // file therefore throws, and no test runs on default layer names.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
        // The keys are layer numbers written as text: "20" becomes 20 through stoi, and the value
        // becomes that layer's name. NameToLayer further down depends on this loop.
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
            eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
        // The registry is filled before the assets module receives it and before any template is
        // loaded through it.
        eng::RegisterEngineTypes(registry);
        RegisterCoreTypes(registry);
        RegisterLevelsTypes(registry);
        RegisterWaypointTypes(registry);
        RegisterStageTypes(registry);
        RegisterShootingTypes(registry);
        RegisterBulletTypes(registry);
        RegisterGunnerTypes(registry);
        RegisterCharacterTypes(registry);
        RegisterEnemyTypes(registry);
        RegisterTrapTypes(registry);
        RegisterParticleEffects(kAssets, registry);  // the crate's dust, the glass shards
        engine.AddModule<eng::TweenManager>(&engine);
        engine.AddModule<eng::PhysicsWorld>(
            eng::PhysicsSettings::LoadFromFile(kAssets / "settings/physics.json"));
        engine.AddModule<eng::AnimationSystem>(engine);
        assets = &engine.AddModule<eng::Assets>(kAssets, registry);
        AddDatabase();
        eng::GameObject* floor = world().CreateGameObject("Floor");
        floor->SetLayer(eng::Layers::NameToLayer("Floor"));
        // The box is 1 high and centred at -0.5, so its top face lies at y 0 and templates placed
        // at height 0 stand on it.
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
    }
    void TearDown() override {
        Database::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }
    // Copies the effect and material tables out of the game's main scene, so tests look up the
    // same keys as the game without loading that whole scene.
    void AddDatabase() {
        std::ifstream in(kAssets / "scenes/game.json");
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
        auto* db = world().CreateGameObject("Database")->AddComponent<Database>();
        for (const nlohmann::json& node : scene["children"]) {
            if (node.value("name", "") != "Database") continue;
            // Only the first component of the node is read, so the Database has to stay first in
            // the scene file.
            const nlohmann::json& c = node["components"][0];
            // Pairs each JSON field with a pointer to the matching member, so one loop fills both
            // tables. A field missing from the scene leaves its table as it was.
            for (auto [field, member] :
                 {std::pair{"effects", &Database::effects}, {"materials", &Database::materials}})
                if (c.contains(field))
                    for (auto it = c[field].begin(); it != c[field].end(); ++it)
                        (db->*member)[it.key()] = it.value().get<std::string>();
        }
        Database::instance = db;
    }
    // Loads `key` and places it under `parent` at `at`; any log line of the load is a problem of the
    // template.
    eng::GameObject* Place(const std::string& key, eng::Transform* parent, eng::Vec3 at) {
        // Opened before the load and read after Instantiate, so lines logged while the objects are
        // being built count as well.
        eng::log::Capture capture;
        std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
        EXPECT_NE(tpl, nullptr) << key;
        // A function that returns a value can't use the ASSERT macros, so a failed load is
        // recorded by the EXPECT above and the caller gets null.
        if (!tpl) return nullptr;
        EXPECT_TRUE(tpl->errors().empty())
            << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
        eng::GameObject* g = tpl->Instantiate(world(), parent, at, eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        for (const auto& line : capture.lines()) ADD_FAILURE() << key << " logged: " << line.text;
        return g;
    }
};

}  // namespace traps_test
