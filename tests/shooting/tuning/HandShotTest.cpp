// A shot fired and steered through the pointer alone, with the shipped pistol, bullet, settings and input
// tuning, as a hand on a mouse makes it: the release that fires, a press during the wind-up, movements at
// moments of real time after that release. The window delivers each event on the first frame at or after
// its moment, as SDL does, so the frames decide when the game sees the hand. The same hand must give the
// same shot whatever the frames: at 30, 60 or 144 a second or unevenly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/JitterClock.h"
#include "core/Database.h"
#include "core/Settings.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/RegisterCameraTypes.h"
#include "shooting/RegisterFollowerTypes.h"
#include "shooting/RegisterUserInputTypes.h"
#include "shooting/SmartBullet.h"
#include "shooting/UserInput.h"
#include "shooting/UserInputSettings.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
// The shot's wind-up and bullet time, as the gunner plays them.
constexpr double kWindUp = 0.5;
constexpr double kSlowDownSeconds = 0.05;
constexpr double kBulletTimeScale = 0.2;

struct FrameTiming {
    const char* name;
    double step;
    double jitter;
};

// A movement of the held pointer to `offset` pixels from where it was pressed, `after` real seconds after
// the firing release.
struct HandMove {
    double after;
    Vec2 offset;
};

class HandShot : public gunner_test::GunnerLevel, public testing::WithParamInterface<FrameTiming> {
protected:
    void SetUp() override {
        engine.SetClock(std::make_unique<app::JitterClock>(GetParam().step, GetParam().jitter, 5));
        eng::Screen::SetSize(kScreenWidth, kScreenHeight);
        GunnerLevel::SetUp();
        RegisterFollowerTypes(eng::TypeRegistry::Shared());
        RegisterCameraTypes(eng::TypeRegistry::Shared());
        RegisterUserInputTypes(eng::TypeRegistry::Shared());
        database = world().CreateGameObject("Database")->AddComponent<Database>();
        database->cameraPresets = {{"Game", "cameras/Game"}, {"Bullet", "cameras/Bullet"}};
        eng::GameObject* pistol = assets.Instantiate("player/gun_pistol");
        ASSERT_NE(pistol, nullptr);
        gun = pistol->GetComponent<Gun>();
        ASSERT_NE(gun, nullptr);
        gunner->WearGun(gun);
        auto inputSettings = assets.Load<UserInputSettings>("settings/UserInputSettings");
        ASSERT_NE(inputSettings, nullptr);
        input->settings = eng::AssetRef<UserInputSettings>("settings/UserInputSettings", inputSettings);
        // The game scene's UI camera: 960 units over the screen's height, so a unit of drag is a pixel here.
        eng::GameObject* uiCameraObject = world().CreateGameObject("UI Camera");
        uiCameraObject->transform().SetPosition({0.0f, 0.0f, -10.0f});
        auto* uiCamera = uiCameraObject->AddComponent<eng::Camera>();
        uiCamera->orthographic = true;
        uiCamera->orthographicSize = 480.0f;
        rig->uiCamera.Reset(uiCamera);
        pointer.SetScreenSize({static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)});
        settings = Settings::GetSettings();
        ASSERT_NE(settings, nullptr);
        RunGame();
        EnterArea();
    }
    void TearDown() override {
        UserInput::ResetHooks();
        Database::instance = nullptr;
        GunnerLevel::TearDown();
        eng::Screen::ResetToDefault();
    }

    // Taps to fire (press, then release on the next frame) and returns the real moment the release was seen.
    double Fire() {
        pointer.PushPointerDown(kCentre);
        Frames(1);
        pointer.PushPointerUp(kCentre);
        Frames(1);
        return time().realtimeSinceStartup();
    }

    // Plays the hand from the firing release at `released`: a press at `pressAfter`, then `moves`, each on
    // the first frame at or after its moment; runs until `until` real seconds after the release. Calls
    // `onFrame` after every frame.
    template <class OnFrame>
    void Hand(double released, double pressAfter, const std::vector<HandMove>& moves, double until,
              OnFrame onFrame) {
        bool pressed = false;
        size_t next = 0;
        // The window: what the hand did by the start of a frame reaches that frame, as made then.
        const int source = pointer.AddSource([&](eng::Input& in, uint64_t) {
            const double now = time().realtimeSinceStartup() - released;
            if (!pressed && now >= pressAfter) {
                in.PushPointerDown(kCentre);
                pressed = true;
            }
            while (pressed && next < moves.size() && moves[next].after <= now)
                in.PushPointerMove(kCentre + moves[next++].offset);
        });
        while (time().realtimeSinceStartup() < released + until) {
            engine.Tick();
            onFrame(time().realtimeSinceStartup() - released);
        }
        pointer.RemoveSource(source);
    }

    // The heading a sequence of finger movements gives (each turning the bullet in its own axes).
    eng::Quat HeadingAfter(const std::vector<HandMove>& moves, double by) const {
        eng::Quat q = eng::kIdentity;
        Vec2 last{0.0f};
        for (const HandMove& m : moves) {
            if (m.after > by) break;
            const Vec2 d = m.offset - last;
            q = q * eng::Euler(Vec3{-d.y * settings->bulletSens.y, d.x * settings->bulletSens.x, 0.0f});
            last = m.offset;
        }
        return q;
    }

    // Game seconds of flight `sinceLaunch` real seconds after the launch: bullet time sets in linearly over
    // its first 0.05 real seconds.
    static double FlightSeconds(double sinceLaunch) {
        if (sinceLaunch <= 0.0) return 0.0;
        const double ramp = std::min(sinceLaunch, kSlowDownSeconds);
        const double g = ramp - (1.0 - kBulletTimeScale) * ramp * ramp / (2.0 * kSlowDownSeconds);
        return g + kBulletTimeScale * std::max(0.0, sinceLaunch - kSlowDownSeconds);
    }

    // Where the path the hand describes crosses the plane `z` ahead of the muzzle: the bullet leaves the gun
    // 0.5 s after the release, and each movement turns it at its own moment (one made during the wind-up, as
    // it leaves).
    std::optional<Vec3> IdealCrossing(const std::vector<HandMove>& moves, const Vec3& muzzle, float z) const {
        const double speed = settings->bulletSpeed / 50.0;
        Vec3 p = muzzle;
        eng::Quat q = eng::kIdentity;
        double g = 0.0;
        Vec2 last{0.0f};
        auto fly = [&](double until) -> std::optional<Vec3> {
            const Vec3 step = q * eng::kForward * static_cast<float>(speed * (until - g));
            const Vec3 to = p + step;
            if ((p.z - muzzle.z - z) * (to.z - muzzle.z - z) <= 0.0f && step.z != 0.0f)
                return p + step * ((muzzle.z + z - p.z) / step.z);
            p = to;
            g = until;
            return std::nullopt;
        };
        for (const HandMove& m : moves) {
            if (auto hit = fly(FlightSeconds(m.after - kWindUp))) return hit;
            const Vec2 d = m.offset - last;
            q = q * eng::Euler(Vec3{-d.y * settings->bulletSens.y, d.x * settings->bulletSens.x, 0.0f});
            last = m.offset;
        }
        return fly(g + 100.0);
    }

    // Where a path of positions crosses the plane `z` ahead of the muzzle.
    static std::optional<Vec3> Crossing(const std::vector<Vec3>& path, const Vec3& muzzle, float z) {
        for (size_t i = 1; i < path.size(); ++i) {
            const float a = path[i - 1].z - muzzle.z - z, b = path[i].z - muzzle.z - z;
            if (a <= 0.0f && b > 0.0f) return glm::mix(path[i - 1], path[i], a / (a - b));
        }
        return std::nullopt;
    }

    const Vec2 kCentre{kScreenWidth * 0.5f, kScreenHeight * 0.5f};
    eng::Input& pointer = engine.AddModule<eng::Input>();
    Database* database = nullptr;
    std::shared_ptr<const Settings> settings;
};

// A hand's shot: pressed during the wind-up, a small turn right made before the bullet leaves, a quick flick
// left of 150 px in 8 ms (one frame at 30 a second sees it whole), a tilt up.
const std::vector<HandMove> kShot = {
    {0.35, {30.0f, 0.0f}}, {0.90, {-45.0f, 0.0f}}, {0.908, {-120.0f, 0.0f}}, {1.40, {-120.0f, 20.0f}}};

TEST_P(HandShot, TheSameHandGivesTheSameHeadingAndPathWhateverTheFrames) {
    eng::log::Capture quiet;  // the area has no stage to report its end to
    const double released = Fire();
    const Vec3 muzzleBefore = gun->bulletStart->position();
    std::vector<Vec3> path;
    std::optional<Vec3> muzzle;
    float worstHeading = 0.0f;
    int looked = 0;
    Hand(released, 0.2, kShot, 2.2, [&](double now) {
        SmartBullet* bullet = LiveBullet();
        if (!bullet || !bullet->dragControl) return;
        if (!muzzle) muzzle = bullet->transform().position();
        path.push_back(bullet->transform().position());
        // Once a movement is made the heading shows it (looked at away from the moments of movements).
        bool nearMove = false;
        for (const HandMove& m : kShot) nearMove |= now >= m.after && now < m.after + 0.05;
        if (nearMove) return;
        worstHeading =
            std::max(worstHeading, eng::Angle(bullet->transform().rotation(), HeadingAfter(kShot, now)));
        ++looked;
    });
    ASSERT_TRUE(muzzle.has_value()) << "the shot flew";
    ASSERT_GT(looked, 10);
    EXPECT_LT(worstHeading, 0.05f) << "degrees off the heading the hand gave";
    EXPECT_LT(glm::length(*muzzle - muzzleBefore), 0.5f);

    // The path bends where the hand bent it: across two planes ahead, after the flick and after the tilt.
    for (float z : {1.5f, 2.5f}) {
        const std::optional<Vec3> got = Crossing(path, *muzzle, z);
        const std::optional<Vec3> want = IdealCrossing(kShot, *muzzle, z);
        ASSERT_TRUE(got && want) << "z " << z;
        RecordProperty("offAt" + std::to_string(static_cast<int>(z * 10)),
                       std::to_string(glm::length(*got - *want)));
        EXPECT_LT(std::abs(got->x - want->x), 0.15f) << "sideways, at " << z << " units ahead";
        EXPECT_LT(std::abs(got->y - want->y), 0.15f) << "in height, at " << z << " units ahead";
    }
}

TEST_P(HandShot, AFlickOfThreeHundredPixelsInOneFrameTurnsAsFarAsItMoved) {
    eng::log::Capture quiet;
    const double released = Fire();
    float before = 0.0f, after = 0.0f;
    bool seenBefore = false;
    Hand(released, 0.6, {{0.8, {300.0f, 0.0f}}}, 1.2, [&](double now) {
        SmartBullet* bullet = LiveBullet();
        if (!bullet) return;
        const float yaw =
            glm::degrees(std::atan2(bullet->transform().forward().x, bullet->transform().forward().z));
        if (now < 0.8) {
            before = yaw;
            seenBefore = true;
        } else {
            after = yaw;
        }
    });
    ASSERT_TRUE(seenBefore);
    EXPECT_NEAR(before, 0.0f, 0.01f);
    // 300 px at 0.35 degrees a pixel: 105 degrees to the right.
    EXPECT_NEAR(after, 300.0f * settings->bulletSens.x, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, HandShot,
                         testing::Values(FrameTiming{"thirty", 1.0 / 30.0, 0.0},
                                         FrameTiming{"sixty", 1.0 / 60.0, 0.0},
                                         FrameTiming{"one_forty_four", 1.0 / 144.0, 0.0},
                                         FrameTiming{"uneven", 1.0 / 60.0, 0.6}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
