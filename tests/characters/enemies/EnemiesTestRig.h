#pragma once
// A small level for the enemies', hostages' and AI tests: an engine with physics, tweens, the key-value store
// and a game hub, a floor, and puzzle areas whose enemies, hostages and pigeons are built in code the way a
// level template places them (one creation batch, the area above its pieces).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "characters/Hostage.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "core/User.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "levels/PuzzleArea.h"
#include "levels/Waypoint.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/Player.h"
#include "shooting/ShellBase.h"
#include "tests/support/EngineTest.h"

namespace enemies_test {

// What the tests set on an enemy before the area's batch closes.
struct EnemySetup {
    std::string name = "Enemy";
    eng::Vec3 position{0.0f};
    bool attackEnabled = false;
    AttackBehaviour::AttackMode attackMode = AttackBehaviour::AttackMode::AttackAndStay;
    bool movementEnabled = false;
    bool movementLooped = true;
    bool startMoveOnPlayerAttack = false;
    float waitOnPoint = 0.0f;
    float speed = 3.0f;
    std::vector<eng::Vec3> route;  // waypoint positions (world)
    Character* attackTarget = nullptr;
    bool attackHostage = false;
    float attackTime = 30.0f;  // the editor value; initialisation overwrites it
};

class Level : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    User* user = nullptr;

    void SetUp() override {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::PhysicsWorld>();
        eng::Layers::SetName(8, "Player");
        eng::Layers::SetName(9, "Enemy");
        eng::Layers::SetName(10, "Hostage");
        eng::Layers::SetName(11, "Ragdoll");
        eng::Layers::SetName(12, "Floor");
        User::gameLoaded = false;
        user = world().CreateGameObject("Hub")->AddComponent<User>();
        eng::GameObject* floor = world().CreateGameObject("Floor");
        floor->SetLayer(eng::Layers::NameToLayer("Floor"));
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>()->SetSize({200.0f, 1.0f, 200.0f});
    }
    void TearDown() override {
        User::instance = nullptr;
        Player::instance = nullptr;
    }

    // The area and its pieces in one creation batch; `build` adds the pieces under the area's root.
    PuzzleArea* MakeArea(const std::function<void(eng::Transform& root)>& build) {
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Area");
        auto* area = root->AddComponent<PuzzleArea>();
        build(root->transform());
        return area;
    }

    // An enemy as the templates build one: a kinematic body, feet at the pivot, a gun in a hand socket, and
    // its two behaviours (a route under its own parent when it walks).
    Enemy* AddEnemy(eng::Transform& parent, const EnemySetup& setup) {
        eng::GameObject* g = world().CreateGameObject(setup.name, &parent);
        g->SetLayer(eng::Layers::NameToLayer("Enemy"));
        g->transform().SetPosition(setup.position);
        auto* body = g->AddComponent<eng::Rigidbody>();
        body->SetKinematic(true);
        g->AddComponent<eng::CapsuleCollider>();
        eng::GameObject* hand = world().CreateGameObject("GunHolder", &g->transform());
        hand->transform().SetLocalPosition({0.3f, 1.2f, 0.2f});
        eng::GameObject* gun = world().CreateGameObject("Gun", &hand->transform());
        gun->transform().SetLocalPosition({0.0f, 0.05f, 0.1f});
        gun->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        gun->AddComponent<eng::BoxCollider>()->SetEnabled(false);
        eng::GameObject* muzzle = world().CreateGameObject("Muzzle", &gun->transform());
        muzzle->transform().SetLocalPosition({0.0f, 0.0f, 0.4f});

        auto* e = g->AddComponent<Enemy>();
        e->rg = body;
        e->checkGroundPivot = &g->transform();
        e->shootTarget = &g->transform();
        e->gun = &gun->transform();
        e->gunHolder = &hand->transform();
        e->bulletStartPoint = &muzzle->transform();

        auto* walk = g->AddComponent<MovementBehaviour>();
        ConfigureWalk(*walk, setup);
        auto* attack = g->AddComponent<AttackBehaviour>();
        attack->attackEnabled = setup.attackEnabled;
        attack->attackMode = setup.attackMode;
        attack->attackHostage = setup.attackHostage;
        attack->attackTarget = setup.attackTarget;
        attack->attackTime = setup.attackTime;
        e->movementBehaviour = walk;
        e->attackBehaviour = attack;
        return e;
    }

    Hostage* AddHostage(eng::Transform& parent, const std::string& name, const eng::Vec3& position,
                        const EnemySetup* walkSetup = nullptr) {
        eng::GameObject* g = world().CreateGameObject(name, &parent);
        g->SetLayer(eng::Layers::NameToLayer("Hostage"));
        g->transform().SetPosition(position);
        auto* body = g->AddComponent<eng::Rigidbody>();
        body->SetKinematic(true);
        g->AddComponent<eng::CapsuleCollider>();
        auto* h = g->AddComponent<Hostage>();
        h->rg = body;
        h->checkGroundPivot = &g->transform();
        h->shootTarget = &g->transform();
        if (walkSetup) ConfigureWalk(*g->AddComponent<MovementBehaviour>(), *walkSetup);
        return h;
    }

    // A route's waypoints under their own parent (a sibling of the walker, as in the levels).
    void ConfigureWalk(MovementBehaviour& walk, const EnemySetup& setup) {
        walk.movementEnabled = setup.movementEnabled;
        walk.movementLooped = setup.movementLooped;
        walk.startMoveOnPlayerAttack = setup.startMoveOnPlayerAttack;
        walk.waitOnPoint = setup.waitOnPoint;
        walk.speed = setup.speed;
        if (setup.route.empty()) return;
        eng::GameObject* points = world().CreateGameObject("Route", &walk.transform());
        for (const eng::Vec3& p : setup.route) {
            eng::GameObject* w = world().CreateGameObject("Point", &points->transform());
            w->transform().SetPosition(p);
            walk.movementPoints.emplace_back(w->AddComponent<Waypoint>());
        }
        walk.movementPointsParent = &points->transform();
    }

    // A shell of the player's kind (any shell that is not the enemies').
    ShellBase* MakePlayerShell(bool electric = false) {
        eng::GameObject* g = world().CreateGameObject("PlayerShell");
        auto* s = g->AddComponent<ShellBase>();
        s->hitData.isElectric = electric;
        return s;
    }
    EnemyShell* MakeEnemyShell() {
        return world().CreateGameObject("EnemyShell")->AddComponent<EnemyShell>();
    }

    // Hits `target` with `shell` the way a shell's hit registration does (answer preset to destroy).
    static BulletHitInfo HitWith(IHittable& target, ShellBase& shell) {
        BulletHitInfo info;
        target.Hit(shell, info);
        return info;
    }

    static bool Contains(const std::vector<eng::WeakRef<IGoal>>& goals, IGoal* goal) {
        for (auto& g : goals)
            if (g.get() == goal) return true;
        return false;
    }
};

}  // namespace enemies_test
