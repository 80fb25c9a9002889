// The shipped character templates: every one reads without a problem, and each kind keeps the rig and layer
// contract the rest of the game relies on (the enemy's main shape on "Enemy" for the bullet's fear ray, its
// ragdoll bones on "Ragdoll" with shapes named like their bones, feet within reach of the "Floor", the gun in
// the right hand, a homing shell on "Shell"...). Built the way the game builds them: the shipped assets,
// the game's layer names and physics settings, the game's type registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "characters/Hostage.h"
#include "characters/IKHandler.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "characters/Ragdoll.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/Database.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidBones.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "levels/PuzzleArea.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterShootingTypes.h"
#include "support/EngineTest.h"

namespace {

const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

// The game's layer names, from the project file the game reads them from.
void UseProjectLayers() {
    std::ifstream in(kAssets / "project.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
        eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
}

// The game scene's Database, with the dictionaries the shipped scene gives it.
void AddGameDatabase(eng::World& world) {
    std::ifstream in(kAssets / "scenes/game.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
    auto* db = world.CreateGameObject("Database")->AddComponent<Database>();
    for (const nlohmann::json& node : scene["children"]) {
        if (node.value("name", "") != "Database") continue;
        const nlohmann::json& c = node["components"][0];
        for (auto [field, member] : {std::pair{"effects", &Database::effects}, {"materials", &Database::materials},
                                     {"sprites", &Database::sprites}})
            if (c.contains(field))
                for (auto it = c[field].begin(); it != c[field].end(); ++it)
                    (db->*member)[it.key()] = it.value().get<std::string>();
    }
    Database::instance = db;
}

class ShippedCharacters : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    eng::Assets* assets = nullptr;

    void SetUp() override {
        UseProjectLayers();
        eng::RegisterEngineTypes(registry);
        RegisterCoreTypes(registry);
        RegisterLevelsTypes(registry);
        RegisterWaypointTypes(registry);
        RegisterStageTypes(registry);
        RegisterShootingTypes(registry);
        RegisterBulletTypes(registry);
        RegisterEnemyTypes(registry);
        engine.AddModule<eng::TweenManager>(&engine);
        engine.AddModule<eng::PhysicsWorld>(eng::PhysicsSettings::LoadFromFile(kAssets / "settings/physics.json"));
        engine.AddModule<eng::AnimationSystem>(engine);
        assets = &engine.AddModule<eng::Assets>(kAssets, registry);
        AddGameDatabase(world());
        eng::GameObject* floor = world().CreateGameObject("Floor");
        floor->SetLayer(eng::Layers::NameToLayer("Floor"));
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
    }
    void TearDown() override {
        Database::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }

    // Loads and creates `key` on the floor at `at`, then runs a few frames. Any log line of the load or of
    // those frames is a problem of the template and fails the test.
    eng::GameObject* Create(const std::string& key, eng::Vec3 at = {0.0f, 0.0f, 0.0f}, int frames = 3) {
        eng::log::Capture capture;
        std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
        EXPECT_NE(tpl, nullptr) << key;
        if (!tpl) return nullptr;
        EXPECT_TRUE(tpl->errors().empty()) << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
        eng::GameObject* g = tpl->Instantiate(world(), nullptr, at, eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        Frames(frames);
        for (const auto& line : capture.lines()) ADD_FAILURE() << key << " logged: " << line.text;
        return g;
    }

    static int Layer(const char* name) { return eng::Layers::NameToLayer(name); }

    // The physical copy's contract: bones on "Ragdoll", each bone's shape named like the bone, every bone of
    // the copy paired with an animated bone of the same name.
    static void ExpectRagdollContract(const Character& c, const std::string& key) {
        Ragdoll* r = c.ragdoll.get();
        ASSERT_NE(r, nullptr) << key << " has no ragdoll";
        ASSERT_NE(r->ragdollHip.get(), nullptr) << key;
        ASSERT_NE(r->originalHip.get(), nullptr) << key;
        EXPECT_GE(r->allRagdollBodyParts.size(), 10u) << key;
        EXPECT_EQ(r->allRagdollBodyParts.size(), r->allCharacterBodyParts.size()) << key;
        for (size_t i = 0; i < r->allRagdollBodyParts.size(); ++i) {
            eng::Rigidbody* bone = r->allRagdollBodyParts[i].get();
            ASSERT_NE(bone, nullptr);
            EXPECT_EQ(bone->gameObject().layer(), Layer("Ragdoll")) << key << " bone " << bone->gameObject().name();
            EXPECT_TRUE(bone->isKinematic()) << key << ": a living character's copy is kinematic";
            ASSERT_NE(r->allCharacterBodyParts[i].get(), nullptr);
            EXPECT_EQ(r->allCharacterBodyParts[i]->gameObject().name(), bone->gameObject().name()) << key;
        }
        for (eng::Collider* shape : r->ragdollHip->gameObject().GetComponentsInChildren<eng::Collider>(true)) {
            const std::string& name = shape->gameObject().name();
            const bool named = std::any_of(r->allRagdollBodyParts.begin(), r->allRagdollBodyParts.end(),
                                           [&](const auto& b) { return b && b->gameObject().name() == name; });
            EXPECT_TRUE(named) << key << ": ragdoll shape on \"" << name << "\" matches no bone";
        }
        EXPECT_FALSE(r->ragdollEnabled);
    }
};

class EachEnemyLook : public ShippedCharacters, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachEnemyLook, ReadsCleanlyAndKeepsTheEnemyRigAndLayers) {
    const std::string key = GetParam();
    eng::GameObject* g = Create(key);
    ASSERT_NE(g, nullptr);
    Enemy* e = g->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr) << key << " has no Enemy on its root";
    EXPECT_TRUE(e->isInitialized);
    EXPECT_EQ(g->layer(), Layer("Enemy"));
    ASSERT_NE(e->currentCollider.get(), nullptr);
    EXPECT_EQ(e->currentCollider->gameObject().layer(), Layer("Enemy")) << "the bullet's fear ray looks for it";
    EXPECT_FALSE(e->currentCollider->isTrigger());
    ASSERT_NE(e->rg.get(), nullptr);
    EXPECT_TRUE(e->rg->isKinematic());
    EXPECT_TRUE(e->isGrounded()) << "feet within 1 unit of the floor, or it never walks";
    ASSERT_NE(e->shootTarget.get(), nullptr);
    EXPECT_GT(e->shootTarget->position().y, 0.8f) << "enemy bullets aim at the chest, not the feet";

    ASSERT_NE(e->movementBehaviour.get(), nullptr);
    ASSERT_NE(e->attackBehaviour.get(), nullptr);
    EXPECT_FALSE(e->movementBehaviour->movementEnabled) << "levels switch walking on";
    EXPECT_FALSE(e->attackBehaviour->attackEnabled) << "levels arm the enemies that shoot back";
    EXPECT_EQ(e->attackBehaviour->attackMode, AttackBehaviour::AttackMode::AttackAndStay);
    EXPECT_FLOAT_EQ(e->attackBehaviour->attackTime, 60.0f);
    ASSERT_NE(e->attackBehaviour->ikHandler.get(), nullptr) << "the aim needs an IK handler on the animator";
    ASSERT_NE(e->anim.get(), nullptr);
    EXPECT_EQ(&e->attackBehaviour->ikHandler->gameObject(), &e->anim->gameObject());

    ASSERT_NE(e->gun.get(), nullptr);
    ASSERT_NE(e->gunHolder.get(), nullptr);
    EXPECT_EQ(e->gunHolder->gameObject().name(), eng::humanoid::kRightHand);
    EXPECT_EQ(e->gun->parent(), e->gunHolder.get()) << "the gun sits in the hand";
    for (eng::Collider* c : e->gun->gameObject().GetComponentsInChildren<eng::Collider>(true))
        EXPECT_FALSE(c->enabled()) << "a held gun has no live shape";
    ASSERT_NE(e->bulletStartPoint.get(), nullptr);
    EXPECT_TRUE(e->bulletStartPoint->IsChildOf(*e->gun.get()));
    ASSERT_NE(e->enemyShell.get(), nullptr) << "the enemy bullet template \"" << e->enemyShell.key() << "\"";
    EXPECT_EQ(e->enemyShell.key(), "characters/enemy_bullet");

    EXPECT_GE(e->emotions.size(), 3u) << "two idle faces and fear";
    EXPECT_NE(e->face.get(), nullptr);
    EXPECT_NE(e->skinnedMesh.get(), nullptr);
    EXPECT_FALSE(e->allRenders.empty());
    ExpectRagdollContract(*e, key);
}

INSTANTIATE_TEST_SUITE_P(SkinPreset0, EachEnemyLook,
                         ::testing::Values("characters/enemy_soldier", "characters/enemy_thug",
                                           "characters/enemy_guard"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(n.find('_') + 1);
                         });

TEST_F(ShippedCharacters, TheThreeEnemyLooksDifferFromEachOther) {
    std::set<std::string> shirts;
    float x = 0.0f;
    for (const char* key : {"characters/enemy_soldier", "characters/enemy_thug", "characters/enemy_guard"}) {
        eng::GameObject* g = Create(key, {x, 0.0f, 0.0f}, 1);
        x += 3.0f;
        ASSERT_NE(g, nullptr);
        Enemy* e = g->GetComponent<Enemy>();
        ASSERT_NE(e, nullptr);
        std::string colours;
        for (const auto& m : e->skinnedMesh->sharedMaterials()) {
            const eng::Color c = m->color();
            colours += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ";";
        }
        shirts.insert(colours);
    }
    EXPECT_EQ(shirts.size(), 3u);
}

TEST_F(ShippedCharacters, TheEnemyBulletIsAKinematicTriggerOnTheShellLayer) {
    eng::GameObject* g = Create("characters/enemy_bullet", {0.0f, 1.0f, 0.0f}, 1);
    ASSERT_NE(g, nullptr);
    auto* shell = g->GetComponent<EnemyShell>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(g->layer(), Layer("Shell"));
    ASSERT_NE(shell->rg.get(), nullptr);
    EXPECT_TRUE(shell->rg->isKinematic());
    ASSERT_NE(shell->currentCollider.get(), nullptr);
    EXPECT_TRUE(shell->currentCollider->isTrigger());
}

TEST_F(ShippedCharacters, TheHostageHasFourSkinVariantsAndShowsOneWithItsFace) {
    eng::GameObject* g = Create("characters/hostage");
    ASSERT_NE(g, nullptr);
    Hostage* h = g->GetComponent<Hostage>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g->layer(), Layer("Hostage"));
    ASSERT_NE(h->currentCollider.get(), nullptr);
    EXPECT_EQ(h->currentCollider->gameObject().layer(), Layer("Hostage"));
    EXPECT_TRUE(h->isGrounded());
    EXPECT_NE(h->anim.get(), nullptr);
    EXPECT_NE(h->movementBehaviour.get(), nullptr);
    EXPECT_GE(h->emotions.size(), 4u) << "reset, dead and two saved faces";
    ASSERT_EQ(h->allRenders.size(), 8u);
    ASSERT_GE(h->skinID, 0);
    ASSERT_LT(h->skinID, 4);
    std::set<std::string> shirts;
    for (int i = 0; i < 8; ++i) {
        eng::SkinnedMeshRenderer* r = h->allRenders[static_cast<size_t>(i)].get();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->gameObject().activeSelf(), i == h->skinID || i == h->skinID + 4) << "renderer " << i;
        if (i < 4) {
            const eng::Color c = r->sharedMaterials()[1]->color();
            shirts.insert(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        }
    }
    EXPECT_EQ(shirts.size(), 4u) << "four different looks";
    EXPECT_EQ(h->face.get(), h->allRenders[static_cast<size_t>(h->skinID + 4)].get())
        << "emotions show on the visible face";
    ExpectRagdollContract(*h, "characters/hostage");
    // The body that falls wears the chosen look.
    eng::SkinnedMeshRenderer* copy = h->ragdoll->ragdoll->GetComponent<eng::SkinnedMeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sharedMaterials()[1], h->allRenders[static_cast<size_t>(h->skinID)]->sharedMaterials()[1]);
}

TEST_F(ShippedCharacters, ThePigeonPecksWithItsOwnControllerAndSitsInATriggerOnItsLayer) {
    eng::GameObject* g = Create("characters/pigeon", {1.0f, 0.0f, 1.0f}, 10);
    ASSERT_NE(g, nullptr);
    Pigeon* p = g->GetComponent<Pigeon>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g->layer(), Layer("Pigeon"));
    ASSERT_NE(p->animator.get(), nullptr);
    ASSERT_NE(p->animator->controller(), nullptr);
    EXPECT_NE(&p->animator->gameObject(), g) << "the animated node shrinks, not the bird's root";
    auto* trigger = g->GetComponent<eng::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_FALSE(p->isDone);
}

// The way a level switches the behaviours on: overrides of the placed templates' components, a route as a
// plain object of the level, a hostage as the target of an attacker.
TEST_F(ShippedCharacters, ALevelMakesAWalkerAndAHostageShooterByOverridingTheirFields) {
    const nlohmann::json level = nlohmann::json::parse(R"({
      "name": "Level",
      "children": [
        {"name": "Area", "components": [{"type": "PuzzleArea"}],
         "children": [
           {"name": "Route", "children": [
             {"name": "A", "position": [4, 0, 6], "components": [{"type": "Waypoint"}]},
             {"name": "B", "position": [4, 0, 10], "components": [{"type": "Waypoint"}]},
             {"name": "C", "position": [6, 0, 10], "components": [{"type": "Waypoint"}]}]},
           {"template": "characters/enemy_thug", "name": "Walker", "position": [4, 0, 4], "rotation": [0, 180, 0],
            "overrides": {"": {"components": {"MovementBehaviour": {
              "movementEnabled": true, "speed": 2.0, "movementLooped": false,
              "movementPointsParent": {"ref": "Area/Route"}}}}}},
           {"template": "characters/hostage", "name": "Hostage", "position": [-3, 0, 8]},
           {"template": "characters/enemy_guard", "name": "Shooter", "position": [0, 0, 8], "rotation": [0, 180, 0],
            "overrides": {"": {"components": {"AttackBehaviour": {
              "attackEnabled": true, "attackHostage": true,
              "attackTarget": {"ref": "Area/Hostage", "component": "Hostage"}}}}}}
         ]}
      ]})");
    eng::ParseContext ctx("level.json", registry, assets);
    auto tpl = eng::Template::Compile("levels/test", level, ctx, assets);
    ASSERT_NE(tpl, nullptr);
    ASSERT_TRUE(ctx.errors().empty()) << ctx.errors().front();
    eng::log::Capture quiet;  // no player, no screens in this world
    eng::GameObject* root = tpl->Instantiate(world());
    Frames(2);
    auto* area = root->GetComponentInChildren<PuzzleArea>();
    ASSERT_NE(area, nullptr);
    Enemy* walker = nullptr;
    Enemy* shooter = nullptr;
    for (Enemy* e : root->GetComponentsInChildren<Enemy>()) (e->name() == "Walker" ? walker : shooter) = e;
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(walker->puzzleArea(), area);
    MovementBehaviour* walk = walker->movementBehaviour.get();
    EXPECT_TRUE(walk->movementEnabled);
    EXPECT_EQ(walk->movementPoints.size(), 3u);
    EXPECT_GT(walk->waypontsPositions.size(), 10u) << "the smoothed route";
    AttackBehaviour* attack = shooter->attackBehaviour.get();
    EXPECT_TRUE(attack->attackEnabled);
    ASSERT_NE(attack->attackTarget.get(), nullptr);
    EXPECT_EQ(attack->attackTarget->name(), "Hostage");

    area->onAreaStarted.Raise();
    const eng::Vec3 from = walker->transform().position();
    RealSeconds(1.5);
    EXPECT_GT(glm::distance(walker->transform().position(), from), 2.0f) << "the walker walks its route";
    EXPECT_NEAR(glm::dot(shooter->transform().forward(), eng::Vec3(-1, 0, 0)), 1.0f, 1e-3f)
        << "the shooter turns to its hostage";
    RealSeconds(6.0);
    EXPECT_EQ(walker->movementState, MoveableStates::MovementState::stopped) << "a route that does not loop ends";
    EXPECT_LT(glm::distance(walker->transform().position(), eng::Vec3(6, 0, 10)), 1.0f);
}

// Kills an enemy of the shipped template and watches its body: it must fall from where it stood (no pop
// to another pose), lie on the floor, and come to rest within a few seconds.
TEST_F(ShippedCharacters, AShotEnemyFallsWhereItStoodAndComesToRest) {
    eng::GameObject* g = Create("characters/enemy_soldier", {2.0f, 0.0f, 3.0f}, 5);
    ASSERT_NE(g, nullptr);
    Enemy* e = g->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    Ragdoll* r = e->ragdoll.get();
    ASSERT_NE(r, nullptr);
    std::vector<eng::Vec3> living;
    for (auto& bone : r->allCharacterBodyParts) living.push_back(bone->position());

    e->Dead();
    ASSERT_TRUE(r->ragdollEnabled);
    for (size_t i = 0; i < living.size(); ++i)
        EXPECT_LT(glm::distance(r->allRagdollBodyParts[i]->position(), living[i]), 0.02f)
            << "bone " << r->allRagdollBodyParts[i]->gameObject().name() << " popped at death";

    // The first steps: no bone is flung (joints that start at their limits kick the body apart).
    const float step = time().fixedDeltaTime();
    std::vector<eng::Vec3> before;
    for (auto& bone : r->allRagdollBodyParts) before.push_back(bone->position());
    Frames(3);
    for (size_t i = 0; i < before.size(); ++i) {
        const float moved = glm::distance(r->allRagdollBodyParts[i]->position(), before[i]);
        EXPECT_LT(moved, 0.25f) << "bone " << r->allRagdollBodyParts[i]->gameObject().name() << " jumped "
                                << moved << " in 3 frames (step " << step << ")";
    }

    RealSeconds(4.0);
    for (auto& bone : r->allRagdollBodyParts) {
        EXPECT_LT(glm::length(bone->velocity()), 0.3f) << bone->gameObject().name() << " still moves";
        EXPECT_GT(bone->position().y, -0.2f) << bone->gameObject().name() << " fell through the floor";
        EXPECT_LT(bone->position().y, 0.8f) << bone->gameObject().name() << " did not fall";
        EXPECT_LT(glm::distance(eng::Vec2(bone->position().x, bone->position().z), eng::Vec2(2.0f, 3.0f)), 2.5f)
            << bone->gameObject().name() << " flew off";
    }
}

}  // namespace
