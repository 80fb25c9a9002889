// The shipped trap and breakable templates, built the way the game builds them (the project's layers and
// collision matrix, the game's registrations and Database): each reads cleanly, and a barrel set off among
// a soldier, a crate, glass and an activator kills and breaks what the game's layers put in its reach.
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

namespace {

const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

class ShippedTraps : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    eng::Assets* assets = nullptr;

    void SetUp() override {
        std::ifstream in(kAssets / "project.json");
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
        for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
            eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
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
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
    }
    void TearDown() override {
        Database::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }
    void AddDatabase() {
        std::ifstream in(kAssets / "scenes/game.json");
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
        auto* db = world().CreateGameObject("Database")->AddComponent<Database>();
        for (const nlohmann::json& node : scene["children"]) {
            if (node.value("name", "") != "Database") continue;
            const nlohmann::json& c = node["components"][0];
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
        eng::log::Capture capture;
        std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
        EXPECT_NE(tpl, nullptr) << key;
        if (!tpl) return nullptr;
        EXPECT_TRUE(tpl->errors().empty())
            << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
        eng::GameObject* g = tpl->Instantiate(world(), parent, at, eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        for (const auto& line : capture.lines()) ADD_FAILURE() << key << " logged: " << line.text;
        return g;
    }
};

class EachTrapTemplate : public ShippedTraps, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachTrapTemplate, ReadsCleanlyAndWiresItsParts) {
    eng::GameObject* g = Place(GetParam(), nullptr, {0, 0, 0});
    ASSERT_NE(g, nullptr);
    Frames(2);
    if (auto* e = g->GetComponent<Explosive>()) {
        EXPECT_NE(e->barrelMesh.get(), nullptr);
        EXPECT_NE(e->coll.get(), nullptr);
        EXPECT_EQ(g->layer(), eng::Layers::NameToLayer("Destructible"));
    } else if (auto* d = g->GetComponent<Destructible>()) {
        EXPECT_NE(d->currentCollider.get(), nullptr);
        EXPECT_NE(d->originalObject.get(), nullptr);
        EXPECT_EQ(d->parts.size(), 8u);
        for (auto& p : d->parts) EXPECT_NE(p.get(), nullptr);
    } else if (auto* glass = g->GetComponent<Glass>()) {
        EXPECT_NE(glass->glass.get(), nullptr);
        EXPECT_EQ(glass->parts.size(), 9u);
        EXPECT_EQ(glass->glass->layer(), eng::Layers::NameToLayer("Glass"));
    } else if (auto* a = g->GetComponent<TrapHitActivator>()) {
        EXPECT_NE(a->coll.get(), nullptr);
        EXPECT_EQ(a->destroyParts.size(), 2u);
        for (auto& p : a->destroyParts) EXPECT_NE(p.get(), nullptr);
        EXPECT_EQ(a->materials.size(), 2u);
    } else {
        auto* k = g->GetComponent<KillOnInteract>();
        ASSERT_NE(k, nullptr) << GetParam() << " holds no trap piece";
        EXPECT_EQ(k->interactType, KillOnInteract::InteractType::OnActivation);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EachTrapTemplate,
                         ::testing::Values("traps/explosive_barrel", "traps/crate_breakable",
                                           "traps/glass_pane", "traps/glass_floor", "traps/trap_activator",
                                           "traps/kill_box"),
                         [](const auto& p) {
                             std::string n = p.param;
                             return n.substr(n.find('/') + 1);
                         });

TEST_F(ShippedTraps, AnActivatedBarrelKillsTheSoldierAndBreaksTheCrateAndTheGlassOnTheGamesLayers) {
    Explosive* barrel = nullptr;
    Destructible* crate = nullptr;
    Glass* pane = nullptr;
    Glass* floor = nullptr;
    TrapHitActivator* activator = nullptr;
    Enemy* soldier = nullptr;
    PuzzleArea* area = nullptr;
    {
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Area");
        area = root->AddComponent<PuzzleArea>();
        barrel = Place("traps/explosive_barrel", &root->transform(), {0, 0, 0})->GetComponent<Explosive>();
        crate = Place("traps/crate_breakable", &root->transform(), {2, 0, 0})->GetComponent<Destructible>();
        pane = Place("traps/glass_pane", &root->transform(), {-2, 1, 0})->GetComponent<Glass>();
        floor = Place("traps/glass_floor", &root->transform(), {0, 0.02f, 2.5f})->GetComponent<Glass>();
        soldier = Place("characters/enemy_soldier", &root->transform(), {0, 0, -2})->GetComponent<Enemy>();
        activator =
            Place("traps/trap_activator", &root->transform(), {8, 0, 0})->GetComponent<TrapHitActivator>();
        activator->onHitActivation.calls.push_back({&barrel->gameObject(), "Explosive.ActivateTrap"});
    }
    Frames(3);
    ASSERT_NE(soldier, nullptr);
    eng::log::Capture quiet;
    ShellBase* shell = world().CreateGameObject("Shell")->AddComponent<ShellBase>();
    BulletHitInfo info;
    activator->Hit(*shell, info);
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_TRUE(barrel->isDone);
    EXPECT_TRUE(soldier->isDead);
    EXPECT_TRUE(crate->isDone) << "crates on the Destructible layer are in the blast's search";
    EXPECT_TRUE(pane->isDone) << "panes on the Glass layer are in the blast's search";
    EXPECT_TRUE(floor->isDone);
    Frames(30);
    for (auto& p : area->allAreaPuzzles)
        if (IPuzzle* piece = p.get()) piece->ResetPuzzle();
    EXPECT_FALSE(barrel->isDone);
    EXPECT_FALSE(crate->isDone);
    EXPECT_FALSE(pane->isDone);
    EXPECT_FALSE(activator->isDone());
}

}  // namespace
