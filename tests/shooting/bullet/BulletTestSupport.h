#pragma once
// A small world for the bullet: physics, tweens, a hub holding test settings and the touch input, plus a
// hittable double that records every hit in one shared order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/User.h"
#include "engine/assets/AssetRef.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/IHittable.h"
#include "shooting/ShellBase.h"
#include "shooting/SmartBullet.h"
#include "shooting/UserInput.h"
#include "support/EngineTest.h"

namespace bullet_test {

// Records every hit it takes; answers destroyBullet = `stops`.
class Target : public eng::Component, public IHittable {
public:
    bool stops = false;
    int hits = 0;
    std::vector<eng::Vec3> hitPositions;        // where the bullet was at each hit
    std::vector<std::string>* order = nullptr;  // shared log of hit names, in call order

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override {
        ++hits;
        hitPositions.push_back(bullet.transform().position());
        if (order) order->push_back(gameObject().name());
        hitInfo.destroyBullet = stops;
        hitInfo.hittedComponent = this;
    }
};

class BulletWorld : public testing_support::EngineTest {
protected:
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    User* hub = nullptr;
    UserInput* input = nullptr;
    std::vector<std::string> hitOrder;

    void SetUp() override {
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::PhysicsWorld>();
        eng::Layers::SetName(kEnemyLayer, "Enemy");
        settings->bulletSpeed = 500.0f;
        settings->bulletSens = {0.5f, 0.25f};
        settings->hitLayer = eng::LayerMask::All();
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        hub->settings = eng::AssetRef<Settings>("test/settings", settings);
        input = world().CreateGameObject("Input")->AddComponent<UserInput>();
        hub->userInput = input;
        Frames(1);  // the first frame of the simulated clock has no elapsed time
    }
    void TearDown() override {
        User::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }

    static constexpr int kEnemyLayer = 9;

    // A kinematic bullet with a small trigger sphere, at `position` looking along +z (or `rotation`).
    SmartBullet* MakeBullet(const eng::Vec3& position = eng::Vec3{0.0f},
                            const eng::Quat& rotation = eng::kIdentity) {
        eng::GameObject* g = world().CreateGameObject("Bullet");
        g->transform().SetPositionAndRotation(position, rotation);
        auto* body = g->AddComponent<eng::Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* sphere = g->AddComponent<eng::SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetTrigger(true);
        auto* bullet = g->AddComponent<SmartBullet>();
        bullet->rg = body;
        bullet->currentCollider = sphere;
        return bullet;
    }

    // A static box that records hits (a target) at `position`.
    Target* MakeTarget(const std::string& name, const eng::Vec3& position, float size = 0.5f) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->transform().SetPosition(position);
        g->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3{size});
        auto* t = g->AddComponent<Target>();
        t->order = &hitOrder;
        return t;
    }

    // A plain static box: no IHittable, so it stops the bullet.
    eng::GameObject* MakeWall(const eng::Vec3& position) {
        eng::GameObject* g = world().CreateGameObject("Wall");
        g->transform().SetPosition(position);
        g->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3{4.0f, 4.0f, 0.5f});
        return g;
    }

    // Physics steps until `done` holds or `maxSteps` have passed (frames are 60 a second, steps 50).
    template <class Done>
    void FramesUntil(Done done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    }
};

}  // namespace bullet_test
