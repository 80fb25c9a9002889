// CameraMan, the free camera helper: steering the camera's offset, the zoom, the resets and the shake, on the
// rig's user camera and main camera.
#include "shooting/CameraMan.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "shooting/CameraManager.h"
#include "shooting/TransformFollower.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// Puts the camera, its follower and CameraMan on one object and hands the first two to the rig.
// CameraMan's operations work per call with the last frame's time step, so the tests pair each
// call with one frame to imitate an update loop.
class FreeCamera : public testing_support::EngineTest {
protected:
    CameraMan* man = nullptr;
    eng::Camera* camera = nullptr;
    eng::Transform* node = nullptr;
    const Vec3 base{0.0f, 2.0f, -5.0f};

    void SetUp() override {
        engine.AddModule<eng::TweenManager>();
        eng::GameObject* cam = world().CreateGameObject("Main Camera");
        camera = cam->AddComponent<eng::Camera>();
        camera->fieldOfView = 60.0f;
        auto* follower = cam->AddComponent<TransformFollower>();
        // With both modes off, the follower leaves the pose alone, and changes of the camera's
        // position come from CameraMan.
        follower->positionMode = TransformFollower::PositionMode::None;
        follower->rotationMode = TransformFollower::RotationMode::None;
        man = cam->AddComponent<CameraMan>();
        auto* rig = world().CreateGameObject("Cameras")->AddComponent<CameraManager>();
        rig->userCamera = follower;
        rig->mainCamera = camera;
        node = &cam->transform();
        node->SetLocalPosition(base);
        // The operations read the last frame's time step, as a caller's per-frame update would: two frames
        // make it a whole 1/60 s (the first frame of a world has none).
        Frames(2);
    }
};

TEST_F(FreeCamera, IsTheSceneInstanceWithTheCameraOnItsObject) {
    EXPECT_EQ(CameraMan::instance, man);
    EXPECT_EQ(CameraMan::mainCamera, camera);
}

TEST_F(FreeCamera, SteeringGrowsTheOffsetAtHalfTheDirectionASecondClampsItAndEasesTheCameraAfterIt) {
    // Half a second of steering to the right: 0.25 units of offset, the camera a little behind it.
    for (int i = 0; i < 30; ++i) {
        // The offset grows by 0.5 * 1/60 a call, so 30 calls add up to 0.25.
        man->UpdateCamera(Vec2{1.0f, 0.0f}, base, 1.0f);
        Frames(1);
    }
    EXPECT_NEAR(man->cameraOffset.x, 0.25f, 1e-4f);
    EXPECT_NEAR(man->cameraOffset.y, 0.0f, 1e-6f);
    EXPECT_GT(man->cameraDamp.x, 0.1f);
    EXPECT_LT(man->cameraDamp.x, man->cameraOffset.x) << "the camera eases after the offset";
    // The camera is placed by the eased value, not by the offset it is chasing.
    EXPECT_NEAR(glm::distance(node->localPosition(), base + man->cameraDamp), 0.0f, 1e-5f);

    // Up and on: the offset never leaves the given magnitude; with the stick released the camera settles on
    // it.
    for (int i = 0; i < 120; ++i) {
        // The limit applies to the length of the offset, not to each axis, so the diagonal
        // direction must not push it past 0.3.
        man->UpdateCamera(Vec2{1.0f, 1.0f}, base, 0.3f);
        Frames(1);
    }
    EXPECT_NEAR(glm::length(man->cameraOffset), 0.3f, 1e-4f);
    EXPECT_GT(man->cameraOffset.y, 0.0f);
    for (int i = 0; i < 60; ++i) {
        // A zero direction keeps the offset as it is. Only the eased value still moves, until it
        // has caught up.
        man->UpdateCamera(Vec2{0.0f, 0.0f}, base, 0.3f);
        Frames(1);
    }
    EXPECT_NEAR(glm::distance(man->cameraDamp, man->cameraOffset), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(node->localPosition(), base + man->cameraOffset), 0.0f, 1e-3f);
}

TEST_F(FreeCamera, ResettingMovesBackOverHalfASecondAndSteeringWaitsForIt) {
    for (int i = 0; i < 60; ++i) {
        man->UpdateCamera(Vec2{1.0f, 0.0f}, base, 1.0f);
        Frames(1);
    }
    const Vec3 moved = node->localPosition();
    ASSERT_GT(glm::distance(moved, base), 0.2f);
    man->ResetCamera(base);
    // The two values drop to zero at once, while the camera itself is still being animated back.
    EXPECT_EQ(man->cameraOffset, Vec3(0.0f));
    EXPECT_EQ(man->cameraDamp, Vec3(0.0f));
    Frames(15);
    const Vec3 halfway = node->localPosition();
    EXPECT_GT(glm::distance(halfway, base), 0.01f) << "still on its way";
    EXPECT_LT(glm::distance(halfway, base), glm::distance(moved, base));
    // This call falls 0.25 s into the half-second animation and must change nothing, or the camera
    // would be pulled away from its way home.
    man->UpdateCamera(Vec2{1.0f, 0.0f}, base, 1.0f);
    EXPECT_EQ(man->cameraOffset, Vec3(0.0f)) << "no steering while the camera is animated";
    // 35 frames in all, about 0.58 s, so the animation is over.
    Frames(20);
    EXPECT_NEAR(glm::distance(node->localPosition(), base), 0.0f, 1e-4f);
}

TEST_F(FreeCamera, ZoomNarrowsTheViewUpToItsLimitAndTheResetAnimatesItBack) {
    for (int i = 0; i < 30; ++i) {
        man->ZoomCamera(60.0f, 4.0f, 5.0f, false);
        Frames(1);
    }
    // The field of view is the base minus this offset: 60 - 2 = 58.
    EXPECT_NEAR(man->zoomOffset, 2.0f, 1e-3f) << "4 a second for half a second";
    EXPECT_NEAR(camera->fieldOfView, 58.0f, 1e-3f);
    // Two more seconds would add 8 and bring the offset to 10, so the limit of 5 must hold it.
    for (int i = 0; i < 120; ++i) {
        man->ZoomCamera(60.0f, 4.0f, 5.0f, false);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(man->zoomOffset, 5.0f);
    EXPECT_NEAR(camera->fieldOfView, 55.0f, 1e-3f);
    for (int i = 0; i < 10; ++i) {
        // Each call takes off about 1.67, so the offset is used up after three calls and the other
        // seven push against zero.
        man->ZoomCamera(60.0f, -100.0f, 5.0f, false);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(man->zoomOffset, 0.0f) << "never below zero";

    // One call asks for 600 / 60 = 10 and is cut to 5, which puts the view at 55 without running a
    // frame.
    man->ZoomCamera(60.0f, 600.0f, 5.0f, false);
    ASSERT_NEAR(camera->fieldOfView, 55.0f, 1e-3f);
    man->ResetZoom(60.0f, false);
    EXPECT_EQ(man->zoomOffset, 0.0f);
    EXPECT_EQ(man->smoothOffset, 0.0f);
    Frames(15);
    // A quarter of a second in, the view has to be strictly between 55 and 60, which rules out a
    // jump to the end value.
    EXPECT_GT(camera->fieldOfView, 55.5f);
    EXPECT_LT(camera->fieldOfView, 59.5f);
    Frames(20);
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-4f);
}

TEST_F(FreeCamera, AnOrthographicZoomChangesTheSizeAndLeavesTheFieldOfView) {
    camera->orthographicSize = 8.0f;
    for (int i = 0; i < 60; ++i) {
        man->ZoomCamera(8.0f, 2.0f, 3.0f, true);
        Frames(1);
    }
    // One second at 2 a second takes the size from 8 to 6, still inside the limit of 3.
    EXPECT_NEAR(camera->orthographicSize, 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    man->ResetZoom(8.0f, true);
    Frames(40);
    EXPECT_NEAR(camera->orthographicSize, 8.0f, 1e-4f);
}

TEST_F(FreeCamera, AShakeMovesTheCameraAroundAndSettlesBack) {
    // A strength of 0.5 for 0.4 s, which is the 24 frames sampled below.
    man->ShakeCamera(0.5f, 0.4f, 10);
    float farthest = 0.0f;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        // Distances are taken from the rest position, so they measure the shake alone.
        farthest = std::max(farthest, glm::distance(node->localPosition(), base));
    }
    EXPECT_GT(farthest, 0.05f) << "the camera shook";
    EXPECT_LE(farthest, 0.5f + 1e-4f) << "never farther than the strength";
    Frames(10);
    EXPECT_NEAR(glm::distance(node->localPosition(), base), 0.0f, 1e-4f) << "and came back to rest";
}

}  // namespace
