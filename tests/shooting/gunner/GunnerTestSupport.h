#pragma once
// A small level for the gunner: the hub, the time scale, the camera rig, the touch input, one puzzle area
// and the gunner holding a pistol whose bullet template is a bare SmartBullet. Frames run on the simulated
// 60 Hz clock, so every wait is stepped frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "characters/Character.h"
#include "characters/RegisterCharacterTypes.h"
#include "core/ContentRegistration.h"
#include "core/RegisterCoreTypes.h"
#include "core/User.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "levels/PuzzleArea.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterGunnerTypes.h"
#include "shooting/SmartBullet.h"
#include "shooting/TimeManager.h"
#include "shooting/TransformFollower.h"
#include "shooting/UserInput.h"
#include "support/EngineTest.h"

namespace gunner_test {

class GunnerLevel : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    // The shipped physics settings: the game's layer names ("Player", "Shell"...) and collision matrix.
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>(UseShippedPhysics());
    eng::TweenManager& tweens = engine.AddModule<eng::TweenManager>();
    // The shipped data: settings (the run speed, the bullet speed) and the templates under assets/.
    eng::Assets& assets = engine.AddModule<eng::Assets>();
    User* hub = nullptr;
    UserInput* input = nullptr;
    CameraManager* rig = nullptr;
    TransformFollower* follower = nullptr;
    PuzzleArea* area = nullptr;
    PlayerGunner* gunner = nullptr;
    Gun* gun = nullptr;
    std::shared_ptr<const eng::Template> bulletTemplate;

    void SetUp() override {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
        RegisterCoreTypes(eng::TypeRegistry::Shared());  // the Settings asset the shipped data reads
        RegisterBulletTypes(eng::TypeRegistry::Shared());
        RegisterGunnerTypes(eng::TypeRegistry::Shared());
        RegisterCharacterTypes(eng::TypeRegistry::Shared());  // the gunners' HumanoidBody
        // The guns' muzzle flashes.
        RegisterParticleEffects(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());
        ResetClassState();

        world().CreateGameObject("Time")->AddComponent<TimeManager>();
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        input = world().CreateGameObject("Input")->AddComponent<UserInput>();
        hub->userInput.Reset(input);

        eng::GameObject* camera = world().CreateGameObject("Main Camera");
        camera->AddComponent<eng::Camera>();
        follower = camera->AddComponent<TransformFollower>();
        rig = world().CreateGameObject("Cameras")->AddComponent<CameraManager>();
        rig->userCamera.Reset(follower);
        rig->mainCamera.Reset(camera->GetComponent<eng::Camera>());

        area = world().CreateGameObject("Area")->AddComponent<PuzzleArea>();
        area->resetDelay = 0.3f;

        gunner = MakeGunner();
        gun = MakeGun("Pistol");
        gunner->WearGun(gun);
        Frames(1);  // the hub's first frame, the area becomes ready
    }

    void TearDown() override {
        ResetClassState();
        eng::Layers::ResetToDefaults();
    }

    // Reads the shipped physics settings and names the layers the templates use.
    static eng::PhysicsSettings UseShippedPhysics() {
        eng::PhysicsSettings shipped = eng::PhysicsSettings::LoadFromFile(
            std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "settings/physics.json");
        shipped.ApplyLayerNames();
        return shipped;
    }

    // The engine tears its world down without game hooks: class-wide instances must not outlive it.
    static void ResetClassState() {
        User::instance = nullptr;
        Player::instance = nullptr;
        CameraManager::instance = nullptr;
        TimeManager::instance = nullptr;
        TimeManager::isTimeScaleChanged = false;
        TimeManager::previousTimeScale = 1.0f;
        TimeManager::SlowmotionTween = {};
    }

    PlayerGunner* MakeGunner() {
        eng::GameObject* g = world().CreateGameObject("Gunner");
        if (const int layer = eng::Layers::NameToLayer("Player"); layer >= 0) g->SetLayer(layer);
        g->AddComponent<eng::SphereCollider>()->SetRadius(0.5f);
        auto* body = g->AddComponent<eng::Rigidbody>();
        body->SetKinematic(true);
        eng::GameObject* hand = world().CreateGameObject("Hand", &g->transform());
        hand->transform().SetLocalPosition({0.3f, 1.2f, 0.2f});
        auto* p = g->AddComponent<PlayerGunner>();
        p->rg.Reset(body);
        p->gunHolder.Reset(&hand->transform());
        eng::log::Capture quiet;  // no skin shop in this little level: one warning
        p->Initialize();
        return p;
    }

    // A gun authored for WearGun: its first child is the model, a hundred times too large, then the muzzle.
    Gun* MakeGun(const std::string& gunName) {
        if (!bulletTemplate) {
            eng::ParseContext ctx("player/test_bullet.json", eng::TypeRegistry::Shared());
            const eng::Json json = {{"name", "Bullet"},
                                    {"components", eng::Json::array({{{"type", "SmartBullet"}}})}};
            bulletTemplate = eng::Template::Compile("player/test_bullet", json, ctx, nullptr);
        }
        eng::GameObject* g = world().CreateGameObject(gunName);
        eng::GameObject* model = world().CreateGameObject("Model", &g->transform());
        model->transform().SetLocalScale(eng::Vec3{100.0f});
        model->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        eng::GameObject* muzzle = world().CreateGameObject("Muzzle", &g->transform());
        muzzle->transform().SetLocalPosition({0.0f, 0.0f, 0.4f});
        auto* made = g->AddComponent<Gun>();
        made->gunGraphic.Reset(model);
        made->bulletStart.Reset(&muzzle->transform());
        made->shell = eng::AssetRef<eng::Template>("player/test_bullet", bulletTemplate);
        return made;
    }

    // The run event of the hub, as the stage raises it at level start.
    void RunGame() { hub->RunGame(); }

    // The area takes the gunner in: one bullet, shooting allowed, engaged.
    void EnterArea() { area->EnableArea(gunner); }

    // A finger release on the touch input.
    void Release() { input->onTapRelease.Raise(); }

    SmartBullet* LiveBullet() const { return gun ? gun->currentShell() : nullptr; }

    float scale() { return time().timeScale(); }

    // Runs frames until `seconds` of game time have passed.
    void GameSeconds(double seconds) {
        const double end = time().time() + seconds - 1e-9;
        while (time().time() < end) engine.Tick();
    }
};

}  // namespace gunner_test
