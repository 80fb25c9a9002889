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
#include "characters/HumanoidBones.h"
#include "characters/IKHandler.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "characters/Ragdoll.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/Database.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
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
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterGunnerTypes.h"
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
        for (auto [field, member] : {std::pair{"effects", &Database::effects},
                                     {"materials", &Database::materials},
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
        RegisterGunnerTypes(registry);
        RegisterCharacterTypes(registry);
        RegisterEnemyTypes(registry);
        engine.AddModule<eng::TweenManager>(&engine);
        engine.AddModule<eng::PhysicsWorld>(
            eng::PhysicsSettings::LoadFromFile(kAssets / "settings/physics.json"));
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
        EXPECT_TRUE(tpl->errors().empty())
            << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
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
            EXPECT_EQ(bone->gameObject().layer(), Layer("Ragdoll"))
                << key << " bone " << bone->gameObject().name();
            EXPECT_TRUE(bone->isKinematic()) << key << ": a living character's copy is kinematic";
            ASSERT_NE(r->allCharacterBodyParts[i].get(), nullptr);
            EXPECT_EQ(r->allCharacterBodyParts[i]->gameObject().name(), bone->gameObject().name()) << key;
        }
        for (eng::Collider* shape :
             r->ragdollHip->gameObject().GetComponentsInChildren<eng::Collider>(true)) {
            const std::string& name = shape->gameObject().name();
            const bool named =
                std::any_of(r->allRagdollBodyParts.begin(), r->allRagdollBodyParts.end(),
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
    EXPECT_EQ(e->currentCollider->gameObject().layer(), Layer("Enemy"))
        << "the bullet's fear ray looks for it";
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
    EXPECT_EQ(e->gunHolder->gameObject().name(), humanoid::kRightHand);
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
                         [](const auto& param) {
                             std::string n = param.param;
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
    EXPECT_EQ(copy->sharedMaterials()[1],
              h->allRenders[static_cast<size_t>(h->skinID)]->sharedMaterials()[1]);

    // Every variant can be switched to: its body and its face alone are shown, emotions go to that face, and
    // the body that falls wears it.
    for (int skin = 0; skin < 4; ++skin) {
        h->ChangeSkin(skin);
        EXPECT_EQ(h->skinID, skin);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(h->allRenders[static_cast<size_t>(i)]->gameObject().activeInHierarchy(),
                      i == skin || i == skin + 4)
                << "skin " << skin << ", renderer " << i;
        EXPECT_EQ(h->face.get(), h->allRenders[static_cast<size_t>(skin + 4)].get());
        EXPECT_EQ(copy->sharedMaterials()[1], h->allRenders[static_cast<size_t>(skin)]->sharedMaterials()[1])
            << "skin " << skin;
    }
    eng::log::Capture capture;
    h->ChangeSkin(4);
    EXPECT_EQ(h->skinID, 3) << "a skin out of range keeps the look";
    EXPECT_EQ(capture.lines().size(), 1u);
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
    EXPECT_EQ(walker->movementState, MoveableStates::MovementState::stopped)
        << "a route that does not loop ends";
    EXPECT_LT(glm::distance(walker->transform().position(), eng::Vec3(6, 0, 10)), 1.0f);
}

// An armed enemy of the shipped templates on the shipped controller: the area's start puts it in its fight
// stance (the aim layer of the body, "Attack mode" except while it attacks on the move), and a reset of the
// living enemy sends it straight back into the aim ("Attack Mode Instant") without touching its life.
struct StanceCase {
    const char* name;
    int mode;  // AttackBehaviour::AttackMode
    bool attackModeFlag;
    bool aimsAtOnceOnReset;
};

class ArmedEnemyStance : public ShippedCharacters, public ::testing::WithParamInterface<StanceCase> {};

TEST_P(ArmedEnemyStance, AreaStartTakesTheFightStanceAndAResetGoesStraightBackToTheAim) {
    const StanceCase stance = GetParam();
    nlohmann::json level = nlohmann::json::parse(R"({
      "name": "Level",
      "children": [
        {"name": "Area", "components": [{"type": "PuzzleArea"}],
         "children": [
           {"template": "characters/enemy_soldier", "name": "Shooter", "position": [0, 0, 6],
            "overrides": {"": {"components": {"AttackBehaviour": {"attackEnabled": true}}}}}
         ]}
      ]})");
    level["children"][0]["children"][0]["overrides"][""]["components"]["AttackBehaviour"]["attackMode"] =
        stance.mode;
    eng::ParseContext ctx("level.json", registry, assets);
    auto tpl = eng::Template::Compile("levels/test", level, ctx, assets);
    ASSERT_NE(tpl, nullptr);
    ASSERT_TRUE(ctx.errors().empty()) << ctx.errors().front();
    eng::log::Capture quiet;  // no player, no hub in this world
    eng::GameObject* root = tpl->Instantiate(world());
    Frames(2);
    auto* area = root->GetComponentInChildren<PuzzleArea>();
    Enemy* e = root->GetComponentInChildren<Enemy>();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(e, nullptr);
    AttackBehaviour* attack = e->attackBehaviour.get();
    ASSERT_TRUE(attack->attackEnabled);
    ASSERT_EQ(static_cast<int>(attack->attackMode), stance.mode);
    eng::Animator* anim = e->anim.get();
    ASSERT_NE(anim, nullptr);
    for (const char* p :
         {"Move", "MoveBlend", "Shoot", "Attack mode", "Attack Mode Instant", "Attack Enter ID"})
        EXPECT_TRUE(anim->HasParameter(p)) << "the enemy controller lacks \"" << p << "\"";
    const int enterId = anim->GetInteger("Attack Enter ID");
    EXPECT_TRUE(enterId == 1 || enterId == 2) << enterId;
    EXPECT_FALSE(anim->GetBool("Attack mode")) << "no stance before the area starts";

    area->onAreaStarted.Raise();
    EXPECT_TRUE(attack->fightState);
    EXPECT_EQ(anim->GetBool("Attack mode"), stance.attackModeFlag);
    RealSeconds(0.5);
    ASSERT_NE(attack->ikHandler.get(), nullptr);
    EXPECT_FLOAT_EQ(attack->ikHandler->bodyWeight(), 1.0f) << "the body turns into the aim in 0.2 s";
    if (stance.attackModeFlag) {
        RealSeconds(1.5);
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("shoot_idle"))
            << "the stance ends in the aiming idle";
    }

    e->ResetPuzzle();
    EXPECT_FALSE(e->isDead);
    EXPECT_FLOAT_EQ(e->currentHealth, 1.0f);
    EXPECT_EQ(anim->GetBool("Attack Mode Instant"), stance.aimsAtOnceOnReset);
    const int again = anim->GetInteger("Attack Enter ID");
    EXPECT_TRUE(again == 1 || again == 2) << again;

    // The shot itself plays on the controller.
    e->Shoot(nullptr);
    Frames(4);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArmedEnemyStance,
                         ::testing::Values(StanceCase{"AttackAndStay", 0, true, true},
                                           StanceCase{"AttackWhileMove", 2, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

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
        EXPECT_LT(glm::distance(eng::Vec2(bone->position().x, bone->position().z), eng::Vec2(2.0f, 3.0f)),
                  2.5f)
            << bone->gameObject().name() << " flew off";
    }
}

// A death as the game plays it (the hit kills, then the bullet's push lands on the nearest bone) for every
// shipped body that falls: the speeds of the copy's bones are sampled every frame. The body must not pop
// (every joint keeps its bones together), must settle within a few seconds, and once settled must stay
// still: no bone picks up speed again or creeps (a jittering body would).
struct FallCase {
    const char* key;
    bool gunner;  // the player's skin: placed and initialised by the idle stage, which has no stand-in here
};

class EachFallingBody : public ShippedCharacters, public ::testing::WithParamInterface<FallCase> {};

TEST_P(EachFallingBody, ShotDeadTheBodyFallsInOnePieceAndComesToRestWithinAFewSeconds) {
    const FallCase fall = GetParam();
    eng::GameObject* g = nullptr;
    if (fall.gunner) {
        eng::log::Capture quiet;  // no shop, no hub in this world
        g = assets->Load<eng::Template>(fall.key)->Instantiate(world(), nullptr, eng::Vec3{1.0f, 0.0f, 2.0f},
                                                               eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        g->GetComponent<PlayerGunner>()->Initialize();
        Frames(5);
    } else {
        g = Create(fall.key, {1.0f, 0.0f, 2.0f}, 5);
    }
    ASSERT_NE(g, nullptr);
    Character* c = g->GetComponent<Character>();
    ASSERT_NE(c, nullptr);
    Ragdoll* r = c->ragdoll.get();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->originalHip.get(), nullptr);

    // The joints' rest lengths: each jointed bone's distance to the bone it hangs on.
    struct Link {
        eng::Rigidbody* bone;
        eng::Rigidbody* parent;
        float rest;
    };
    std::vector<Link> links;
    for (auto& ref : r->allRagdollBodyParts) {
        eng::Rigidbody* b = ref.get();
        ASSERT_NE(b, nullptr);
        if (auto* j = b->GetComponent<eng::Joint>(); j && j->connectedBody())
            links.push_back(
                {b, j->connectedBody(), glm::distance(b->position(), j->connectedBody()->position())});
    }
    EXPECT_GE(links.size(), r->allRagdollBodyParts.size() - 1) << "every bone but the hips hangs on a joint";

    // Shot in the chest from the front, as the autoplay bot shoots them.
    const eng::Vec3 chest = r->originalHip->position() + eng::Vec3{0.0f, 0.35f, 0.15f};
    const eng::Vec3 flight{0.0f, 0.0f, -1.0f};
    {
        eng::log::Capture quiet;  // no sound service, no hub in this world
        c->Dead();
    }
    ASSERT_TRUE(c->isDead);
    ASSERT_TRUE(r->ragdollEnabled);
    c->HitFx(chest, flight);

    const float settleSpeed = 0.05f;  // metres a second: a body at rest
    float settledAt = 0.0f;           // the last moment any bone moved faster
    float worstStretch = 0.0f;        // joint separation, metres
    float lateStretch = 0.0f;         // the same once the push has spread through the body
    float worstSpeed = 0.0f;
    std::vector<eng::Vec3> atFour;
    const double start = time().realtimeSinceStartup();
    while (time().realtimeSinceStartup() - start < 5.0) {
        engine.Tick();
        const float t = static_cast<float>(time().realtimeSinceStartup() - start);
        float fastest = 0.0f;
        for (auto& ref : r->allRagdollBodyParts) fastest = std::max(fastest, glm::length(ref->velocity()));
        worstSpeed = std::max(worstSpeed, fastest);
        if (fastest >= settleSpeed) settledAt = t;
        float stretch = 0.0f;
        for (const Link& l : links)
            stretch =
                std::max(stretch, std::abs(glm::distance(l.bone->position(), l.parent->position()) - l.rest));
        worstStretch = std::max(worstStretch, stretch);
        if (t > 0.25f) lateStretch = std::max(lateStretch, stretch);
        if (atFour.empty() && t >= 4.0f)
            for (auto& ref : r->allRagdollBodyParts) atFour.push_back(ref->position());
    }
    SCOPED_TRACE(fall.key);
    // The push (a velocity change of 12 to 22 units a second on one bone) opens that bone's joint for a
    // few steps; it must close again at once and never tear the body apart.
    EXPECT_LT(worstStretch, 0.16f) << "a joint pulled apart: the body came to pieces";
    EXPECT_LT(lateStretch, 0.04f) << "a joint stayed open after the push";
    EXPECT_LT(worstSpeed, 25.0f) << "a bone was flung faster than the bullet's push";
    EXPECT_LE(settledAt, 2.5f) << "the body still moved " << settledAt << " s after the death";
    EXPECT_TRUE(r->bodyAsleep()) << "a body lying still is put to sleep";
    if (auto* enemy = dynamic_cast<Enemy*>(c)) {
        // The dropped gun falls beside the body and lies still on the floor.
        eng::Transform* gun = enemy->gun.get();
        ASSERT_NE(gun, nullptr);
        auto* gunBody = gun->gameObject().GetComponent<eng::Rigidbody>();
        ASSERT_NE(gunBody, nullptr) << "the gun drops as a body";
        EXPECT_EQ(gun->parent(), nullptr);
        EXPECT_LT(glm::length(gunBody->velocity()), settleSpeed) << "the gun still moves";
        EXPECT_GT(gun->position().y, -0.05f) << "the gun fell through the floor";
        EXPECT_LT(gun->position().y, 0.3f) << "the gun does not lie on the floor";
        EXPECT_LT(glm::distance(gun->position(), r->ragdollHip->position()), 3.0f) << "the gun flew off";
    }
    ASSERT_EQ(atFour.size(), r->allRagdollBodyParts.size());
    for (size_t i = 0; i < atFour.size(); ++i) {
        eng::Rigidbody* b = r->allRagdollBodyParts[i].get();
        EXPECT_LT(glm::distance(b->position(), atFour[i]), 0.01f)
            << b->gameObject().name() << " crept in the last second (jitter)";
        EXPECT_GT(b->position().y, -0.05f) << b->gameObject().name() << " sank into the floor";
        EXPECT_LT(b->position().y, 0.6f) << b->gameObject().name() << " does not lie on the floor";
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedBodies, EachFallingBody,
                         ::testing::Values(FallCase{"characters/enemy_soldier", false},
                                           FallCase{"characters/enemy_thug", false},
                                           FallCase{"characters/enemy_guard", false},
                                           FallCase{"characters/hostage", false},
                                           FallCase{"player/gunner_default", true}),
                         [](const auto& param) {
                             std::string n = param.param.key;
                             return n.substr(n.find('/') + 1);
                         });

// Every shipped gunner skin keeps the rig the enemies and the level rely on: its collider on "Player" (an
// enemy bullet's hit layers), feet within reach of the "Floor", a shoot point at the chest, a ragdoll that
// keeps the bone contract.
class EachGunnerSkin : public ShippedCharacters, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachGunnerSkin, KeepsThePlayerRigAndLayers) {
    const std::string key = GetParam();
    std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
    ASSERT_NE(tpl, nullptr) << key;
    EXPECT_TRUE(tpl->errors().empty()) << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
    eng::GameObject* g = nullptr;
    {
        eng::log::Capture quiet;  // no shop, no hub in this world
        g = tpl->Instantiate(world(), nullptr, eng::Vec3{0.0f, 0.0f, 0.0f},
                             eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        Frames(3);
    }
    ASSERT_NE(g, nullptr);
    auto* gunner = g->GetComponent<PlayerGunner>();
    ASSERT_NE(gunner, nullptr) << key;
    {
        eng::log::Capture quiet;
        gunner->Initialize();  // as the idle stage does when it places the skin
    }
    EXPECT_TRUE(gunner->isInitialized);
    ASSERT_NE(gunner->currentCollider.get(), nullptr);
    EXPECT_EQ(gunner->currentCollider->gameObject().layer(), Layer("Player")) << key;
    EXPECT_FALSE(gunner->currentCollider->isTrigger());
    ASSERT_NE(gunner->rg.get(), nullptr);
    EXPECT_TRUE(gunner->rg->isKinematic());
    EXPECT_TRUE(gunner->isGrounded()) << key << ": feet within 1 unit of the floor, or it never runs";
    ASSERT_NE(gunner->shootTarget.get(), nullptr);
    EXPECT_GT(gunner->shootTarget->position().y, 0.8f) << "enemy bullets aim at the chest";
    EXPECT_NE(gunner->anim.get(), nullptr);
    ExpectRagdollContract(*gunner, key);
}

INSTANTIATE_TEST_SUITE_P(Skins, EachGunnerSkin,
                         ::testing::Values("player/gunner_default", "player/gunner_police",
                                           "player/gunner_cowboy", "player/gunner_soldier",
                                           "player/gunner_agent"),
                         [](const auto& param) {
                             std::string n = param.param;
                             return n.substr(n.find('_') + 1);
                         });

// The shipped enemy fires the shipped bullet at the shipped targets: the shell leaves the muzzle, homes in
// and registers its hit on the target's layer, which kills a hostage and the gunner (and would fail the
// level).
TEST_F(ShippedCharacters, TheEnemyBulletFlysToItsTargetAndKillsAHostage) {
    eng::GameObject* eg = Create("characters/enemy_soldier", {0.0f, 0.0f, 0.0f}, 3);
    eng::GameObject* hg = Create("characters/hostage", {2.0f, 0.0f, 9.0f}, 3);
    ASSERT_NE(eg, nullptr);
    ASSERT_NE(hg, nullptr);
    Enemy* e = eg->GetComponent<Enemy>();
    Hostage* h = hg->GetComponent<Hostage>();
    eng::log::Capture quiet;  // no sound service, no hub in this world
    EnemyShell* shell = e->Shoot(h);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(e->isShooted);
    EXPECT_LT(glm::distance(shell->transform().position(), e->bulletStartPoint->position()), 1e-3f)
        << "the shot leaves the muzzle";
    eng::WeakRef<EnemyShell> flying(shell);
    RealSeconds(1.5);  // 9 units at 20 units a second
    EXPECT_TRUE(h->isDead) << "the enemy bullet reached the hostage";
    EXPECT_TRUE(!flying || flying->isDone) << "the bullet ended on the hit";
}

TEST_F(ShippedCharacters, TheEnemyBulletKillsTheGunner) {
    eng::GameObject* eg = Create("characters/enemy_guard", {0.0f, 0.0f, 10.0f}, 3);
    ASSERT_NE(eg, nullptr);
    eng::GameObject* pg = nullptr;
    {
        eng::log::Capture quiet;
        pg = assets->Load<eng::Template>("player/gunner_default")->Instantiate(world());
        Frames(3);
    }
    ASSERT_NE(pg, nullptr);
    auto* gunner = pg->GetComponent<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    {
        eng::log::Capture quiet;
        gunner->Initialize();
    }
    Enemy* e = eg->GetComponent<Enemy>();
    eng::log::Capture quiet;
    ASSERT_NE(e->Shoot(gunner), nullptr);
    RealSeconds(1.5);
    EXPECT_TRUE(gunner->isDead) << "the enemy bullet reached the gunner on the \"Player\" layer";
}

// Bodies mostly fall in slow motion (time scale 0.2), where a physics step comes only every sixth frame:
// the fallen body must still move a little every frame, not stand still for five frames and jump on the
// sixth.
TEST_F(ShippedCharacters, InSlowMotionAFallingBodyMovesSmoothlyFrameByFrame) {
    eng::GameObject* g = Create("characters/enemy_thug", {0.0f, 0.0f, 0.0f}, 5);
    ASSERT_NE(g, nullptr);
    Enemy* e = g->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    Ragdoll* r = e->ragdoll.get();
    ASSERT_NE(r, nullptr);
    eng::Transform* head = nullptr;
    for (auto& b : r->allRagdollBodyParts)
        if (b->gameObject().name() == humanoid::kHead) head = &b->transform();
    ASSERT_NE(head, nullptr);

    time().SetTimeScale(0.2f);
    eng::log::Capture quiet;  // no sound service in this world
    e->Dead();
    e->HitFx(r->originalHip->position() + eng::Vec3{0.0f, 0.35f, 0.15f}, {0.0f, 0.0f, -1.0f});
    // The shown pose runs one step behind physics: the fall shows from the first step after the death.
    Frames(6);
    // The next 0.3 s of game time, 90 frames: the head is on its way down.
    std::vector<float> steps;
    eng::Vec3 last = head->position();
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        steps.push_back(glm::distance(head->position(), last));
        last = head->position();
    }
    float total = 0.0f, largest = 0.0f;
    int still = 0;
    for (float d : steps) {
        total += d;
        largest = std::max(largest, d);
        if (d < 1e-5f) ++still;
    }
    const float mean = total / static_cast<float>(steps.size());
    EXPECT_GT(total, 0.3f) << "the head falls";
    EXPECT_EQ(still, 0) << "frames in which the falling head stood still";
    EXPECT_LT(largest, 3.0f * mean) << "the head jumps instead of moving (largest " << largest << ", mean "
                                    << mean << ")";
}

// The body left on the floor is the ragdoll's copy: it is the one that must look grey after the death, and
// get its colours back with the reset.
TEST_F(ShippedCharacters, TheFallenEnemyIsGreyAndTheResetGivesTheColoursBack) {
    eng::GameObject* g = Create("characters/enemy_guard", {0.0f, 0.0f, 0.0f}, 3);
    ASSERT_NE(g, nullptr);
    Enemy* e = g->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->ragdoll.get(), nullptr);
    eng::GameObject* copy = e->ragdoll->ragdoll.get();
    ASSERT_NE(copy, nullptr);
    const std::vector<eng::SkinnedMeshRenderer*> fallen =
        copy->GetComponentsInChildren<eng::SkinnedMeshRenderer>(true);
    ASSERT_FALSE(fallen.empty());
    auto grey = [](eng::SkinnedMeshRenderer& r) {
        float lowest = 10.0f;
        for (const eng::MaterialPtr& m : r.sharedMaterials())
            lowest = std::min(lowest, m->GetFloat("_Grayscale"));
        return lowest;
    };

    eng::log::Capture quiet;  // no sound service in this world
    e->Dead();
    Frames(2);
    for (eng::SkinnedMeshRenderer* r : fallen) {
        EXPECT_TRUE(r->enabled() && r->gameObject().activeInHierarchy()) << "the copy is what is seen";
        EXPECT_FLOAT_EQ(grey(*r), 3.0f) << "every material of the fallen body is fully grey";
    }
    e->ResetPuzzle();
    for (eng::SkinnedMeshRenderer* r : fallen)
        for (const eng::MaterialPtr& m : r->sharedMaterials())
            EXPECT_FLOAT_EQ(m->GetFloat("_Grayscale"), 1.0f);
    for (auto& ref : e->allRenders)
        for (const eng::MaterialPtr& m : ref->sharedMaterials())
            EXPECT_FLOAT_EQ(m->GetFloat("_Grayscale"), 1.0f);
}

}  // namespace
