// The shipped steering tuning, played as a mouse player would: the gunner fires the shipped pistol's bullet
// with the shipped bullet speed and sensitivity, bullet time and the bullet camera built from the shipped
// "Bullet" preset, and a hand on the mouse moves at a comfortable speed towards the next enemy, its drags
// reaching the bullet through the touch input with the shipped input tuning. Steering through three enemies
// set in a zigzag must take hand movements a player makes without thinking, leave enough real time to steer
// and not drag on, and keep the enemy being steered at in view of the bullet camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Database.h"
#include "core/Settings.h"
#include "core/Utilities.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/IHittable.h"
#include "shooting/PlayerGunner.h"
#include "shooting/RegisterCameraTypes.h"
#include "shooting/RegisterFollowerTypes.h"
#include "shooting/RegisterUserInputTypes.h"
#include "shooting/SmartBullet.h"
#include "shooting/TransformFollower.h"
#include "shooting/UserInput.h"
#include "shooting/UserInputSettings.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// A comfortable mouse hand: at most this many pixels a frame (about 700 pixels a second at 60 frames),
// reacting to what it saw this many frames ago (a sixth of a second) and closing this share of that aim
// error each frame (gentle enough that the late reaction does not swing the bullet to and fro).
constexpr float kHandPixelsPerFrame = 12.0f;
constexpr int kHandReactionFrames = 10;
constexpr float kHandGain = 0.08f;
// The screen the player steers on (pixels).
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;

// An enemy stand-in on the "Enemy" layer, torso-sized; the bullet passes through it.
class Dummy : public eng::Component, public IHittable {
public:
    int hits = 0;
    void Hit(ShellBase&, BulletHitInfo& hitInfo) override {
        ++hits;
        hitInfo.destroyBullet = false;
    }
};

struct Course {
    const char* name;
    std::vector<Vec3> enemies;  // chest points, in the order they are steered through
};

class SteeringFeel : public gunner_test::GunnerLevel, public testing::WithParamInterface<Course> {
protected:
    void SetUp() override {
        eng::Screen::SetSize(kScreenWidth, kScreenHeight);
        GunnerLevel::SetUp();
        RegisterFollowerTypes(eng::TypeRegistry::Shared());
        RegisterCameraTypes(eng::TypeRegistry::Shared());
        RegisterUserInputTypes(eng::TypeRegistry::Shared());
        database = world().CreateGameObject("Database")->AddComponent<Database>();
        database->cameraPresets = {{"Game", "cameras/Game"}, {"Bullet", "cameras/Bullet"}};

        // The shipped pistol firing the shipped bullet, in the hand of a gunner looking down +z.
        eng::GameObject* pistol = assets.Instantiate("player/gun_pistol");
        ASSERT_NE(pistol, nullptr);
        gun = pistol->GetComponent<Gun>();
        ASSERT_NE(gun, nullptr);
        gunner->WearGun(gun);
        // Normal play, as the level starts it: the "Game" view behind the gunner.
        ASSERT_TRUE(rig->SetCameraPreset("Game", false));
        follower->SetTarget(&gunner->transform(), TransformFollower::InitialUpdateType::UpdateInstantly);
        camera = rig->mainCamera.get();
        // The finger reaches the bullet through the real touch input with the shipped input tuning (its drag
        // smoothing included) and the game scene's UI camera, which measures 960 units over the screen's
        // height: on this 540 x 960 screen a unit is a pixel.
        auto inputSettings = assets.Load<UserInputSettings>("settings/UserInputSettings");
        ASSERT_NE(inputSettings, nullptr);
        input->settings = eng::AssetRef<UserInputSettings>("settings/UserInputSettings", inputSettings);
        eng::GameObject* uiCameraObject = world().CreateGameObject("UI Camera");
        uiCameraObject->transform().SetPosition({0.0f, 0.0f, -10.0f});
        auto* uiCamera = uiCameraObject->AddComponent<eng::Camera>();
        uiCamera->orthographic = true;
        uiCamera->orthographicSize = 480.0f;
        rig->uiCamera.Reset(uiCamera);
        pointer.SetScreenSize({static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)});
        RunGame();
        EnterArea();
    }

    void TearDown() override {
        UserInput::ResetHooks();
        Database::instance = nullptr;
        GunnerLevel::TearDown();
        eng::Screen::ResetToDefault();
    }

    Dummy* MakeEnemy(const Vec3& chest) {
        eng::GameObject* g = world().CreateGameObject("Enemy");
        g->SetLayer(eng::Layers::NameToLayer("Enemy"));
        g->transform().SetPosition(chest);
        g->AddComponent<eng::BoxCollider>()->SetSize({0.6f, 1.6f, 0.5f});
        return g->AddComponent<Dummy>();
    }

    // The aim error from the bullet's heading to `point`, degrees: x = yaw (right positive), y = pitch (up
    // positive).
    static Vec2 AimError(const eng::Transform& bullet, const Vec3& point) {
        const Vec3 local = glm::inverse(bullet.rotation()) * (point - bullet.position());
        const float yaw = glm::degrees(std::atan2(local.x, local.z));
        const float pitch =
            glm::degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
        return {yaw, pitch};
    }

    eng::Input& pointer = engine.AddModule<eng::Input>();
    Database* database = nullptr;
    eng::Camera* camera = nullptr;
};

TEST_P(SteeringFeel, ThreeEnemiesAreSteeredThroughWithComfortableHandMovementsAndStayInView) {
    const auto settings = Settings::GetSettings();
    ASSERT_NE(settings, nullptr) << "the shipped settings load";
    std::vector<Dummy*> enemies;
    for (const Vec3& p : GetParam().enemies) enemies.push_back(MakeEnemy(p));
    eng::GameObject* wall = world().CreateGameObject("Back Wall");
    wall->SetLayer(eng::Layers::NameToLayer("Wall"));
    wall->transform().SetPosition({0.0f, 3.0f, 30.0f});
    wall->AddComponent<eng::BoxCollider>()->SetSize({40.0f, 6.0f, 0.5f});

    // The shot as the player fires it: the release, the wind-up, bullet time and the bullet camera.
    eng::log::Capture quiet;  // the area has no stage to report its end to
    Release();
    const double end = time().time() + 2.0;
    while (!LiveBullet() && time().time() < end) engine.Tick();
    SmartBullet* bullet = LiveBullet();
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(bullet->trail.get(), nullptr) << "the shipped bullet flew";
    eng::WeakRef<SmartBullet> alive(bullet);
    const double launched = time().realtimeSinceStartup();
    struct Seen {
        double at;      // real seconds since the launch
        size_t target;  // the enemy steered at
        bool inView;    // it is inside the main camera's view
    };
    std::vector<Seen> frames;
    std::vector<double> hitAt(enemies.size(), -1.0);
    Vec2 finger{0.0f}, fingerMin{0.0f}, fingerMax{0.0f};  // where the finger is, from where it pressed
    std::vector<Vec2> errors;  // the aim error of every frame, for the hand's late reaction
    size_t next = 0;
    for (int frame = 0; frame < 60 * 20 && alive && bullet->dragControl; ++frame) {
        const double now = time().realtimeSinceStartup() - launched;
        while (next < enemies.size() && enemies[next]->hits > 0) hitAt[next++] = now;
        if (next == enemies.size()) break;

        const Vec3 aim = enemies[next]->transform().position();
        frames.push_back({now, next, Utilities::IsInFrustum(aim, *camera)});
        errors.push_back(AimError(bullet->transform(), aim));
        const Vec2 error = errors.size() > kHandReactionFrames
                               ? errors[errors.size() - 1 - kHandReactionFrames]
                               : Vec2{0.0f};
        Vec2 drag{error.x * kHandGain / settings->bulletSens.x, error.y * kHandGain / settings->bulletSens.y};
        const float length = glm::length(drag);
        if (length > kHandPixelsPerFrame) drag *= kHandPixelsPerFrame / length;
        // The mouse is pressed in the middle of the screen for the whole flight and moves by the drag (the
        // input's positions are bottom-left with y up, as the drag's).
        const Vec2 centre{kScreenWidth * 0.5f, kScreenHeight * 0.5f};
        if (frame == 0) pointer.PushPointerDown(centre);
        finger += drag;
        fingerMin = glm::min(fingerMin, finger);
        fingerMax = glm::max(fingerMax, finger);
        if (frame > 0) pointer.PushPointerMove(centre + finger);
        Frames(1);
    }

    // Each enemy is on screen while the bullet closes in on it: the last real second before its hit.
    int approach = 0, approachInView = 0;
    for (const Seen& f : frames) {
        const double hit = hitAt[f.target];
        if (hit < 0.0 || hit - f.at > 1.0) continue;
        ++approach;
        approachInView += f.inView ? 1 : 0;
    }
    const Vec2 span = fingerMax - fingerMin;
    const double lastHitAt = hitAt.back();
    // The feel figures, for whoever retunes the shot (shown in the test's XML report).
    RecordProperty("realSecondsToTheLastEnemy", std::to_string(lastHitAt));
    RecordProperty("fingerSpanPixels", std::to_string(span.x) + " x " + std::to_string(span.y));
    RecordProperty("approachInViewShare",
                   std::to_string(approach ? static_cast<float>(approachInView) / approach : 0.0f));

    for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(enemies[i]->hits, 1) << "enemy " << i;
    ASSERT_GE(lastHitAt, 0.0) << "the three enemies were not all steered through";
    // Enough real time to see and steer each enemy, short enough not to drag on.
    EXPECT_GT(lastHitAt, 2.5) << "the shot is over too fast to steer";
    EXPECT_LT(lastHitAt, 9.0) << "the shot drags on";
    // The finger steers the whole course without running off the screen.
    EXPECT_LT(span.x, static_cast<float>(kScreenWidth)) << "the bullet turns too sluggishly";
    EXPECT_LT(span.y, static_cast<float>(kScreenHeight));
    // Turning is not so touchy that a one-pixel tremble throws the aim off an enemy 10 units ahead.
    const float finestTurn = std::max(settings->bulletSens.x, settings->bulletSens.y);
    EXPECT_LT(10.0f * std::tan(glm::radians(finestTurn)), 0.1f) << "units of aim per pixel at 10 units";
    ASSERT_GT(approach, 0);
    EXPECT_GE(static_cast<float>(approachInView) / static_cast<float>(approach), 0.9f)
        << "the bullet camera loses the enemy the bullet closes in on";
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, SteeringFeel,
    testing::Values(Course{"Zigzag", {{-2.5f, 1.2f, 7.0f}, {2.5f, 1.2f, 12.0f}, {-1.5f, 1.2f, 17.0f}}},
                    Course{"WideSweep", {{4.0f, 1.2f, 6.0f}, {6.0f, 1.2f, 11.0f}, {1.0f, 1.2f, 16.0f}}},
                    Course{"Row", {{-1.0f, 1.2f, 8.0f}, {0.5f, 1.2f, 11.0f}, {2.0f, 1.2f, 14.0f}}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
