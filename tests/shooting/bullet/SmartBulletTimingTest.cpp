// Steering measured from the bullet's launch, whatever the frame timing: a hand movement made at a moment of
// the flight turns the bullet at that point of its path, whether frames come at 30, 60 or 144 a second or
// unevenly. The pointer here is a device with its own clock (each event stamped with the moment it was made,
// as a mouse's driver does), read by whichever frame comes next.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BulletTestSupport.h"
#include "app/JitterClock.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace {

using bullet_test::BulletWorld;
using eng::Vec2;
using eng::Vec3;

struct FrameTiming {
    const char* name;
    double step;    // real seconds a frame
    double jitter;  // share by which a frame's length varies
};

constexpr double kSameMoment = 1e-7;

// One pointer event of the device at a real moment after the launch.
struct DeviceEvent {
    double after;  // real seconds after the launch
    bool press;
    Vec2 position;  // screen pixels (no UI camera here: a unit of drag is a pixel)
};

class SteeringTiming : public BulletWorld, public testing::WithParamInterface<FrameTiming> {
protected:
    eng::Input& pointer = engine.AddModule<eng::Input>();

    void SetUp() override {
        engine.SetClock(std::make_unique<app::JitterClock>(GetParam().step, GetParam().jitter, 11));
        BulletWorld::SetUp();
        hub->RunGame();
        sourceId_ = pointer.AddSource([this](eng::Input& in, uint64_t) {
            // Every event made by now reaches the queue, stamped with how long ago it was made.
            const double now = time().realtimeSinceStartup();
            // (A moment that falls on a frame, give or take rounding, is that frame's.)
            while (next_ < events_.size() && launchedAt_ + events_[next_].after <= now + kSameMoment) {
                const DeviceEvent& e = events_[next_++];
                const double ago = std::max(0.0, now - (launchedAt_ + e.after));
                if (e.press)
                    in.PushPointerDown(e.position, ago);
                else
                    in.PushPointerMove(e.position, ago);
            }
        });
    }
    void TearDown() override {
        pointer.RemoveSource(sourceId_);
        BulletWorld::TearDown();
    }

    // Launches a bullet at the first frame 0.2 real seconds in, then plays `events` from the launch.
    SmartBullet* Launch(std::vector<DeviceEvent> events) {
        RealSeconds(0.2);
        SmartBullet* bullet = MakeBullet();
        bullet->LaunchTrajectory(nullptr);
        launchedAt_ = time().realtimeSinceStartup();
        launchGameTime_ = time().time();
        events_ = std::move(events);
        return bullet;
    }

    // Where the flight should be at game time `at`, worked out from the events alone: straight along +z at
    // 10 units a game second, turned at each movement's moment by (-dy x 0.25, dx x 0.5) degrees in the
    // bullet's own axes. Game time runs at the fixed scale from the launch on.
    struct Pose {
        Vec3 position{0.0f};
        eng::Quat rotation = eng::kIdentity;
    };
    Pose Expected(double at, float scale) const {
        Pose p;
        double t = launchGameTime_;
        Vec2 finger{0.0f};
        for (const DeviceEvent& e : events_) {
            const double when = launchGameTime_ + scale * e.after;
            if (when > at) break;
            p.position += p.rotation * eng::kForward * static_cast<float>(10.0 * (when - t));
            t = when;
            if (!e.press) {
                const Vec2 d = e.position - finger;
                p.rotation = p.rotation * eng::Euler(Vec3{-d.y * 0.25f, d.x * 0.5f, 0.0f});
            }
            finger = e.position;
        }
        p.position += p.rotation * eng::kForward * static_cast<float>(10.0 * (at - t));
        return p;
    }

    double launchedAt_ = 1e9;
    double launchGameTime_ = 0.0;
    std::vector<DeviceEvent> events_;
    size_t next_ = 0;
    int sourceId_ = 0;
};

// A hand's gesture: press, a small turn, a quick flick the other way made of 8-millisecond samples, a tilt.
std::vector<DeviceEvent> Gesture() {
    const Vec2 c{640.0f, 360.0f};
    std::vector<DeviceEvent> g{{0.05, true, c}, {0.30, false, c + Vec2{40.0f, 0.0f}}};
    for (int i = 1; i <= 6; ++i) g.push_back({0.60 + 0.008 * i, false, c + Vec2{40.0f - 20.0f * i, 0.0f}});
    g.push_back({0.90, false, c + Vec2{-80.0f, 20.0f}});
    return g;
}

TEST_P(SteeringTiming, TheSameGestureFromTheLaunchBendsThePathAtTheSamePoints) {
    eng::log::Capture quiet;    // no UI camera: the drag is measured in pixels
    time().SetTimeScale(0.2f);  // bullet time
    SmartBullet* bullet = Launch(Gesture());
    // Looked at every frame, against the flight the events alone describe.
    float worstPosition = 0.0f, worstAngle = 0.0f;
    while (time().realtimeSinceStartup() < launchedAt_ + 1.2) {
        engine.Tick();
        // The position is the last physics step's (none yet: the muzzle); a movement made at that very moment
        // counts as made by then.
        const Pose want = Expected(std::max(time().fixedTime(), launchGameTime_) + kSameMoment, 0.2f);
        worstPosition = std::max(worstPosition, glm::length(bullet->transform().position() - want.position));
        // The rotation shows every movement made by this frame at once, not only those the flight has
        // reached.
        const Pose shown = Expected(time().time() + kSameMoment, 0.2f);
        worstAngle = std::max(worstAngle, eng::Angle(bullet->transform().rotation(), shown.rotation));
    }
    EXPECT_LT(worstPosition, 2e-3f) << "units off the path the gesture describes";
    EXPECT_LT(worstAngle, 0.05f) << "degrees off the heading the gesture describes";
    // The gesture did turn it: 40 right, 120 left, 20 up.
    const Vec3 heading = bullet->transform().forward();
    EXPECT_LT(heading.x, -0.5f);
    EXPECT_GT(heading.y, 0.05f);
}

TEST_P(SteeringTiming, MovementBeforeTheLaunchIsNotTheBulletsUnlessCounted) {
    eng::log::Capture quiet;
    const Vec2 c{640.0f, 360.0f};
    // The finger presses and moves 30 px before the launch (the gunner's wind-up) and 10 px after it.
    pointer.PushPointerDown(c);
    Frames(2);
    pointer.PushPointerMove(c + Vec2{30.0f, 0.0f});
    Frames(1);
    const double beforeLaunch = time().time() - 1e-6;
    SmartBullet* counted = MakeBullet();
    counted->LaunchTrajectory(nullptr);
    counted->CountDragSince(beforeLaunch - 1.0);               // the firing release came a second before
    SmartBullet* uncounted = MakeBullet({10.0f, 0.0f, 0.0f});  // apart: bullets that touch end each other
    uncounted->LaunchTrajectory(nullptr);
    EXPECT_NEAR(counted->transform().eulerAngles().y, 15.0f, 0.01f) << "it leaves the gun turned";
    EXPECT_NEAR(uncounted->transform().eulerAngles().y, 0.0f, 0.01f);
    RealSeconds(0.1);
    // The counted movement turned it at the muzzle: its whole flight so far is along the turned heading.
    const Vec3 p = counted->transform().position();
    ASSERT_GT(p.z, 0.1f);
    EXPECT_NEAR(glm::degrees(std::atan2(p.x, p.z)), 15.0f, 0.01f);
    EXPECT_NEAR(uncounted->transform().position().x, 10.0f, 1e-4f);
    // From the launch on, both follow the finger alike.
    pointer.PushPointerMove(c + Vec2{40.0f, 0.0f});
    Frames(1);
    EXPECT_NEAR(counted->transform().eulerAngles().y, 20.0f, 0.01f);
    EXPECT_NEAR(uncounted->transform().eulerAngles().y, 5.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(SmartBullet, SteeringTiming,
                         testing::Values(FrameTiming{"thirty", 1.0 / 30.0, 0.0},
                                         FrameTiming{"sixty", 1.0 / 60.0, 0.0},
                                         FrameTiming{"one_forty_four", 1.0 / 144.0, 0.0},
                                         FrameTiming{"uneven", 1.0 / 60.0, 0.6}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
