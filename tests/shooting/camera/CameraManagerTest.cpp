// The camera rig: presets by name, zoom, corner turns, the replay rise, cuts, and the way back to the
// gunner after a replay.
#include "shooting/CameraManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/Database.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "shooting/CameraFollowerPresetData.h"
#include "shooting/Player.h"
#include "shooting/RegisterCameraTypes.h"
#include "shooting/RegisterFollowerTypes.h"
#include "shooting/TransformFollower.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;
using F = TransformFollower;

// Compares by the length of the difference, so the tolerance bounds the error of the vector as a
// whole and not of one component. It is for positions that come out of rotations and glides, where
// exact equality would fail on rounding.
MATCHER_P2(Near3, expected, tolerance, "") {
    return glm::length(arg - expected) <= tolerance;
}

// The gunner stands in as a plain Player: the rig only follows its transform.
class StandInPlayer : public Player {};

// The fixture puts the camera and its follower on one object and the rig on another. Tests call
// the rig and read the outcome off the follower, the camera and their shared transform. No gunner
// exists by default: a test that needs one creates it and sets Player::instance itself.
class Rig : public testing_support::EngineTest {
protected:
    // These are plain pointers to components of objects made in the world. The fixture never
    // deletes them, and they are valid only while those objects live.
    CameraManager* rig = nullptr;
    F* follower = nullptr;
    eng::Camera* camera = nullptr;
    Database* database = nullptr;

    void SetUp() override {
        // SetUp runs again for each test against the same shared registry, so registering these
        // types a second time has to be harmless.
        RegisterFollowerTypes(eng::TypeRegistry::Shared());
        RegisterCameraTypes(eng::TypeRegistry::Shared());
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::Assets>();  // the shipped assets: assets/cameras/*.json

        database = world().CreateGameObject("Database")->AddComponent<Database>();
        // Maps the names the tests ask for to asset keys. A name that is not in this table, such
        // as "Nowhere", is the missing-preset case.
        database->cameraPresets = {
            {"Game", "cameras/Game"}, {"Bullet", "cameras/Bullet"}, {"Idle", "cameras/Idle"}};

        eng::GameObject* cam = world().CreateGameObject("MainCamera");
        camera = cam->AddComponent<eng::Camera>();
        // The follower shares the camera's object, so follower->transform() is the camera's own
        // transform, and the tests use it to place and read the view.
        follower = cam->AddComponent<F>();
        rig = world().CreateGameObject("CameraManager")->AddComponent<CameraManager>();
        // Both references are set before the first frame runs, so whatever the rig does on that
        // frame already finds them.
        rig->userCamera = follower;
        rig->mainCamera = camera;
        Frames(1);
    }
    void TearDown() override {
        // The instance pointers are static and outlive the fixture. Left set, they would show the
        // next test an object from this test's world.
        Player::instance = nullptr;
        Database::instance = nullptr;
    }

    // Makes one object per position and keeps the order given, which is the order currentHolder
    // indexes. The list holds weak references, so it does not keep the objects alive.
    std::vector<eng::WeakRef<eng::Transform>> Holders(std::initializer_list<Vec3> positions) {
        std::vector<eng::WeakRef<eng::Transform>> out;
        for (const Vec3& p : positions) {
            eng::GameObject* h = world().CreateGameObject("Holder");
            h->transform().SetPosition(p);
            out.emplace_back(&h->transform());
        }
        return out;
    }
};

// ---- presets ----

TEST_F(Rig, TheThreeShippedPresetsLoadByNameWithoutProblems) {
    // The capture starts before the first preset is fetched, so a warning or error raised while
    // loading is counted too.
    eng::log::Capture capture;
    std::set<float> fovs;
    for (const char* name : {"Game", "Bullet", "Idle"}) {
        const auto preset = CameraManager::GetPreset(name);
        ASSERT_NE(preset, nullptr) << name;
        EXPECT_EQ(preset->name, name);
        EXPECT_GT(preset->cameraFov, 20.0f) << name;
        EXPECT_LT(preset->cameraFov, 100.0f) << name;
        // The set drops duplicates: two presets with the same field of view would leave fewer than
        // three entries.
        fovs.insert(preset->cameraFov);
    }
    EXPECT_EQ(fovs.size(), 3u) << "each view has its own field of view";
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 0u);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0u);
    // The bullet camera rides behind the bullet in its own axes.
    const auto bullet = CameraManager::GetPreset("Bullet");
    EXPECT_EQ(bullet->positionMode, F::PositionMode::localMode);
    EXPECT_LT(bullet->positionOffset.z, 0.0f);
}

TEST_F(Rig, APresetSetsTheFollowerAndTheFieldOfViewAtOnceOrOverHalfASecond) {
    CameraFollowerPresetData p;
    p.positionOffset = {1, 2, 3};
    p.eulerOffset = {10, 20, 0};
    p.positionDamping = 0.3f;
    p.rotationDamping = 0.4f;
    p.positionMode = F::PositionMode::localMode;
    p.rotationMode = F::RotationMode::lookAtMode;
    p.cameraFov = 80.0f;
    // Starts away from the preset's 80, so the check after the call can only pass if the call
    // itself wrote the value.
    camera->fieldOfView = 60.0f;

    rig->SetCameraPreset(p, false);
    EXPECT_EQ(follower->positionOffset, p.positionOffset);
    EXPECT_EQ(follower->eulerOffset, p.eulerOffset);
    EXPECT_EQ(follower->positionSmoothDamp, 0.3f);
    EXPECT_EQ(follower->rotationSmoothDamp, 0.4f);
    EXPECT_EQ(follower->positionMode, F::PositionMode::localMode);
    EXPECT_EQ(follower->rotationMode, F::RotationMode::lookAtMode);
    EXPECT_EQ(camera->fieldOfView, 80.0f);

    p.cameraFov = 40.0f;
    // The two waits below add up to 0.55 real seconds, just past the half-second zoom. Measured in
    // game time they would be only 0.11 seconds, and the field of view would still be far from 40.
    time().SetTimeScale(0.2f);  // bullet time does not slow the zoom
    rig->SetCameraPreset(p, true);
    // An animated preset leaves the field of view where it was when the call returns; it starts
    // moving with the frames that follow.
    EXPECT_EQ(camera->fieldOfView, 80.0f);
    RealSeconds(0.25);
    EXPECT_LT(camera->fieldOfView, 80.0f);
    EXPECT_GT(camera->fieldOfView, 40.0f);
    RealSeconds(0.3);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
}

TEST_F(Rig, AMissingPresetIsOneWarningAndChangesNothing) {
    follower->positionOffset = {7, 7, 7};
    eng::log::Capture capture;
    EXPECT_FALSE(rig->SetCameraPreset("Nowhere", false));
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    // Exact equality, since a failed lookup must return before it writes any of the follower's
    // values.
    EXPECT_EQ(follower->positionOffset, (Vec3{7, 7, 7}));
}

// ---- zoom ----

TEST_F(Rig, TwoZoomsMultiplyAndOneResetRestoresTheOffset) {
    follower->positionOffset = {0, 5, -10};
    rig->CameraZoom(0.8f);
    // Waits out the one-second glide, so the second zoom starts from a camera at rest and not from
    // a glide still under way.
    RealSeconds(1.1);
    rig->CameraZoom(0.8f);
    EXPECT_FALSE(follower->enabled()) << "following is off while the zoom glides";
    RealSeconds(1.1);
    EXPECT_TRUE(follower->enabled());
    // The factors accumulate: 0.8 x 0.8 = 0.64, which takes the offset from (0, 5, -10) to (0,
    // 3.2, -6.4).
    EXPECT_FLOAT_EQ(rig->zoomCoeff, 0.64f);
    EXPECT_THAT(follower->positionOffset, Near3(Vec3(0, 5, -10) * 0.64f, 1e-4f));

    rig->ResetZoom();
    // A coefficient of 0 means that no zoom is in force; it is not a factor to scale by. The
    // offset is back as soon as the call returns, while following resumes only after the glide.
    EXPECT_EQ(rig->zoomCoeff, 0.0f);
    EXPECT_THAT(follower->positionOffset, Near3(Vec3(0, 5, -10), 1e-4f));
    RealSeconds(1.1);
    EXPECT_TRUE(follower->enabled());
}

TEST_F(Rig, ResetWithoutAZoomDoesNothing) {
    follower->positionOffset = {0, 5, -10};
    // No zoom has been made, so the coefficient must not be applied to the offset. The exact
    // comparison below would also catch an offset that was scaled and scaled back with rounding.
    rig->ResetZoom();
    EXPECT_TRUE(follower->enabled());
    EXPECT_FALSE(follower->continiousAnimate.IsActive()) << "no glide";
    EXPECT_EQ(follower->positionOffset, (Vec3{0, 5, -10}));
}

// ---- corner turns ----

TEST_F(Rig, CornerTurnsKeepTheOffsetBehindTheViewCornerAfterCorner) {
    follower->positionOffset = {0, 5, -10};
    // The offset and yaw take their new values within the call. Following is switched off until
    // the glide has carried the camera there, so the follower does not pull it across in the
    // meantime.
    rig->ChangeCameraAngle(90.0f);
    EXPECT_FALSE(follower->enabled());
    EXPECT_EQ(follower->eulerOffset.y, 90.0f);
    // Left-handed, y up: a quarter turn right takes -z (behind) to -x.
    EXPECT_THAT(follower->positionOffset, Near3(Vec3(-10, 5, 0), 1e-4f));
    RealSeconds(0.5);
    EXPECT_FALSE(follower->enabled()) << "still gliding (1 s)";
    RealSeconds(0.6);
    EXPECT_TRUE(follower->enabled());

    rig->ChangeCameraAngle(180.0f);  // the next corner: the yaw is absolute
    EXPECT_EQ(follower->eulerOffset.y, 180.0f);
    // Only the difference from the last corner is turned: 180 - 90 = 90 degrees takes (-10, 5, 0)
    // to (0, 5, 10). Turning by the full 180 again would give (10, 5, 0).
    EXPECT_THAT(follower->positionOffset, Near3(Vec3(0, 5, 10), 1e-4f));
}

// ---- holders and cuts ----

TEST_F(Rig, HoldersStartTheCountAnywhereFromMinusOneToTheLast) {
    const auto holders = Holders({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    std::set<int> seen;
    // The start is drawn at random. With four possible values and even draws, the chance that 200
    // tries miss one of them is about 4e-25, so the test does not fail by luck.
    for (int i = 0; i < 200; ++i) {
        rig->SetCameraHolders(holders);
        seen.insert(rig->currentHolder);
    }
    // A start of -1 makes the first cut land on holder 0, because a cut steps the index before it
    // uses it.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
    // Still three after 200 calls: a new list replaces the old one and is not appended to it.
    EXPECT_EQ(rig->locationHolders.size(), 3u);
}

TEST_F(Rig, CutsComeOnEveryThirdRequestAndAnUnseenTargetRestartsTheCount) {
    rig->SetCameraHolders(Holders({{10, 2, 0}, {20, 2, 0}}));
    // Overrides the random start that SetCameraHolders has just drawn, so the holder indices
    // checked below are predictable.
    rig->currentHolder = -1;
    eng::Transform& cam = follower->transform();
    cam.SetPosition({0, 0, -10});
    eng::GameObject* seen = world().CreateGameObject("Seen");
    seen->transform().SetPosition({0, 0, 0});  // straight ahead of the camera

    const Vec3 before = cam.position();
    rig->SwitchCameraLocation(&seen->transform());
    rig->SwitchCameraLocation(&seen->transform());
    EXPECT_EQ(cam.position(), before) << "no cut on the first two";
    // The count reaches 3, a multiple of three, so this call cuts: the index steps from -1 to 0
    // and the camera takes that holder's place.
    rig->SwitchCameraLocation(&seen->transform());
    EXPECT_EQ(rig->switchCount, 3);
    EXPECT_EQ(rig->currentHolder, 0);
    EXPECT_THAT(cam.position(), Near3(Vec3(10, 2, 0), 1e-4f));
    // With position following off, the follower cannot drag the camera away from the holder it was
    // just cut to.
    EXPECT_EQ(follower->positionMode, F::PositionMode::None);

    // A target out of view resets the count to 0, a multiple of 3: it cuts at once, then three calls later.
    eng::GameObject* unseen = world().CreateGameObject("Unseen");
    // Placed 20 units against the camera's current forward, so it is out of view whichever way the
    // cut left the camera facing.
    unseen->transform().SetPosition(cam.position() - cam.forward() * 20.0f);
    rig->SwitchCameraLocation(&unseen->transform());
    EXPECT_EQ(rig->switchCount, 0);
    EXPECT_EQ(rig->currentHolder, 1);
    EXPECT_THAT(cam.position(), Near3(Vec3(20, 2, 0), 1e-4f));
    // A null target does not reset the count as an unseen one does. These two calls take it from 0
    // to 2 without a cut, and the next one makes it 3.
    rig->SwitchCameraLocation(nullptr);
    rig->SwitchCameraLocation(nullptr);
    EXPECT_EQ(rig->currentHolder, 1);
    rig->SwitchCameraLocation(nullptr);
    EXPECT_EQ(rig->currentHolder, 0) << "past the last holder the count wraps to the first";
}

// ---- the replay rise and the way back ----

TEST_F(Rig, TheReplayShotRisesTenUnitsAndBacksAwayFiveFromBesideTheFirstPosition) {
    eng::GameObject* holder = world().CreateGameObject("Holder");
    // Neither the position nor the yaw is zero, so moves along the holder's own axes can be told
    // from moves along the world's: sideways shows up in z, backing away in x.
    holder->transform().SetPosition({5, 2, -3});
    holder->transform().SetEulerAngles({0, 90, 0});  // forward +x, right -z
    rig->SetCameraHolders({eng::WeakRef<eng::Transform>(&holder->transform())});
    eng::GameObject* area = world().CreateGameObject("Area");
    area->transform().SetPosition({12, 0, -3});

    rig->AnimateCameraUp(&area->transform());
    eng::Transform& cam = follower->transform();
    EXPECT_EQ(camera->fieldOfView, 73.0f);
    EXPECT_EQ(follower->positionMode, F::PositionMode::None);
    EXPECT_EQ(follower->rotationMode, F::RotationMode::lookAtMode);
    EXPECT_EQ(follower->target(), &area->transform());
    EXPECT_TRUE(rig->replayShotActive());

    const Vec3 start = cam.position();
    // The sideways step varies from shot to shot, so the test accepts any whole number from -2 to
    // 2 along the holder's right and measures the rise from wherever it began.
    const Vec3 side = start - Vec3(5, 2, -3);
    EXPECT_NEAR(side.x, 0.0f, 1e-4f);
    EXPECT_NEAR(side.y, 0.0f, 1e-4f);
    EXPECT_NEAR(side.z, std::round(side.z), 1e-4f) << "a whole number of units";
    EXPECT_LE(std::abs(side.z), 2.0f);

    time().SetTimeScale(0.2f);  // the rise runs on real time
    // About half of the rise. The bounds are loose because only steady progress matters here, not
    // the shape of the easing. In game time this wait would be just 0.9 seconds.
    RealSeconds(4.5);
    EXPECT_GT(cam.position().y, start.y + 2.0f);
    EXPECT_LT(cam.position().y, start.y + 10.0f);
    RealSeconds(4.6);
    // After 9.1 real seconds the rise is complete. Backing away follows the holder's forward,
    // which is +x here, hence the 5 taken off x.
    EXPECT_THAT(cam.position(), Near3(start + Vec3(0, 10, 0) - Vec3(5, 0, 0), 1e-3f));
    // The follower keeps looking at the area.
    const Vec3 toArea = glm::normalize(area->transform().position() - cam.position());
    // A dot product above 0.99 allows about 8 degrees between the view and the line to the area.
    EXPECT_GT(glm::dot(cam.forward(), toArea), 0.99f);
}

TEST_F(Rig, AfterAReplayTheCameraComesBackToTheGunnerWithTheGamePreset) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    player->transform().SetPosition({0, 0, 0});
    eng::GameObject* holder = world().CreateGameObject("Holder");
    holder->transform().SetPosition({0, 3, 20});
    rig->SetCameraHolders({eng::WeakRef<eng::Transform>(&holder->transform())});
    eng::GameObject* area = world().CreateGameObject("Area");
    area->transform().SetPosition({0, 0, 25});
    // The preset has to be in force before the replay shot starts, because the view in force at
    // that moment is what the end of the shot gives back.
    ASSERT_TRUE(rig->SetCameraPreset("Game", false));  // normal play, as the level starts it
    camera->fieldOfView = 40.0f;

    rig->AnimateCameraUp(&area->transform());
    RealSeconds(3.0);  // mid-rise, the gunner runs on
    // The gunner moves while the shot is on, so the camera must return to where he is now, not to
    // where he stood when it began.
    player->transform().SetPosition({0, 0, 30});
    rig->EndReplayShot();
    EXPECT_FALSE(rig->replayShotActive());
    const auto game = CameraManager::GetPreset("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(camera->fieldOfView, game->cameraFov);
    EXPECT_EQ(follower->positionOffset, game->positionOffset);
    EXPECT_EQ(follower->positionMode, game->positionMode);
    EXPECT_EQ(follower->target(), &player->transform());

    RealSeconds(2.0);
    EXPECT_TRUE(follower->enabled());
    // The gunner is not rotated, so his position plus the offset is the resting place in world
    // axes. The tolerance leaves room for damped following, which closes in gradually.
    EXPECT_THAT(follower->transform().position(), Near3(Vec3(0, 0, 30) + game->positionOffset, 0.05f))
        << "the path is gone: the camera sits behind the gunner, not on the rise";
    const Vec3 resting = follower->transform().position();
    // This reaches 13 seconds after the shot began, past the end of its rise. A rise left running
    // would have moved the camera off its resting place by then.
    RealSeconds(8.0);  // where the rise would have gone on
    EXPECT_THAT(follower->transform().position(), Near3(resting, 1e-3f));
}

TEST_F(Rig, AZoomWhenTheGunnerRunsOnAlsoEndsTheReplayShotAndKeepsTheZoom) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    eng::GameObject* holder = world().CreateGameObject("Holder");
    holder->transform().SetPosition({0, 3, 20});
    rig->SetCameraHolders({eng::WeakRef<eng::Transform>(&holder->transform())});
    ASSERT_TRUE(rig->SetCameraPreset("Game", false));
    rig->AnimateCameraUp(&holder->transform());
    RealSeconds(1.0);
    // The zoom ends the replay shot by itself. Its coefficient is set at once, but the offset
    // stays the preset's until the glide back is over.
    rig->CameraZoom(0.8f);
    EXPECT_FALSE(rig->replayShotActive());
    const auto game = CameraManager::GetPreset("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(rig->zoomCoeff, 0.8f);
    EXPECT_TRUE(follower->gliding()) << "the glide back to the gunner runs first, uncut";
    EXPECT_THAT(follower->positionOffset, Near3(game->positionOffset, 1e-4f));
    RealSeconds(0.35);  // the glide back (0.3 s) is over: the zoom is in and glides
    EXPECT_THAT(follower->positionOffset, Near3(game->positionOffset * 0.8f, 1e-4f));
    rig->ResetZoom();  // waits for the zoom's glide, then glides a second itself
    // The zoom glides from 0.3 to 1.3 seconds after the request and the reset from 1.3 to 2.3.
    // This wait, begun at 0.35, ends at 2.45, after both.
    RealSeconds(2.1);
    EXPECT_THAT(follower->positionOffset, Near3(game->positionOffset, 1e-4f));
    EXPECT_TRUE(follower->enabled());
}

TEST_F(Rig, AZoomWaitsForTheWayBackFromTheBulletAndThenGlidesPositionAndRotationTogether) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    ASSERT_TRUE(rig->SetCameraPreset("Game", false));
    const auto game = CameraManager::GetPreset("Game");
    ASSERT_NE(game, nullptr);
    follower->SetTarget(&player->transform());
    // Where the bullet camera left the camera: far off, looking along the shot.
    follower->transform().SetPosition({3, 1, 12});
    follower->transform().SetEulerAngles({6, 20, 0});
    // The gunner's way back to the gunner, as the bullet's end starts it: half a second on real time.
    follower->SetEnabled(false);
    // The callback gives following back when the glide ends. The zoom waiting behind it then
    // switches following off again for its own glide, which is why the follower is found disabled
    // further down.
    follower->ContiniousAnimate(
        0.5f, eng::Ease::InOutSine, F::AnimateType::PositionAndRotation,
        [this] { follower->SetEnabled(true); }, true);
    RealSeconds(0.3);
    rig->CameraZoom(0.8f);  // the area is done and the gunner runs on
    // The way back ends 0.5 seconds after its start and this wait stops at 0.51, so the camera is
    // checked when the zoom has barely begun to move it.
    RealSeconds(0.21);
    // The way back ended where it was going: behind the gunner, with the game view's angles.
    EXPECT_LT(eng::Angle(follower->transform().rotation(), eng::Euler(game->eulerOffset)), 0.1f)
        << "the way back was cut short, the view is left turned away";
    EXPECT_THAT(follower->transform().position(), Near3(game->positionOffset, 0.05f));
    EXPECT_TRUE(follower->gliding()) << "the zoom glides now";
    EXPECT_FALSE(follower->enabled());
    // The gunner runs on meanwhile; the zoom glide meets it with the zoomed offset, still looking the game's
    // way.
    player->transform().SetPosition({0, 0, 4});
    // The zoom glide runs from 0.5 to 1.5 seconds and this wait ends at 1.56. Arriving at z = 4
    // shows that the glide aims at the target's current place, not the one it had at the start.
    RealSeconds(1.05);
    EXPECT_TRUE(follower->enabled());
    EXPECT_THAT(follower->transform().position(), Near3(Vec3(0, 0, 4) + game->positionOffset * 0.8f, 0.05f));
    EXPECT_LT(eng::Angle(follower->transform().rotation(), eng::Euler(game->eulerOffset)), 0.1f);
}

TEST_F(Rig, AZoomFromATurnedViewTurnsItBackWhileItGlides) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    ASSERT_TRUE(rig->SetCameraPreset("Game", false));
    const auto game = CameraManager::GetPreset("Game");
    ASSERT_NE(game, nullptr);
    follower->SetTarget(&player->transform());
    follower->transform().SetEulerAngles({10, 30, 0});  // no glide holds it, but it is not yet turned back
    rig->CameraZoom(0.8f);
    // Following is off during the zoom's second, so the glide has to turn the view itself. The
    // check comes 0.05 seconds after it ends.
    RealSeconds(1.05);
    EXPECT_LT(eng::Angle(follower->transform().rotation(), eng::Euler(game->eulerOffset)), 0.1f);
}

TEST_F(Rig, WhileHeldNoCameraMoveAdvancesThoseStartedMeanwhileIncludedAndReleasedTheyGoOn) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    eng::GameObject* holder = world().CreateGameObject("Holder");
    holder->transform().SetPosition({0, 3, 20});
    rig->SetCameraHolders({eng::WeakRef<eng::Transform>(&holder->transform())});
    camera->fieldOfView = 40.0f;
    const auto bullet = CameraManager::GetPreset("Bullet");
    ASSERT_NE(bullet, nullptr);

    // The replay rise (real time) and an animated field of view (real time), both mid-way.
    rig->AnimateCameraUp(&holder->transform());
    rig->SetCameraPreset(*bullet, true);
    // Half of the half-second zoom. The two asserts below make sure it really is mid-way, since a
    // finished one would pass the held check without being held.
    RealSeconds(0.25);
    const Vec3 risen = follower->transform().position();
    const float fov = camera->fieldOfView;
    ASSERT_GT(fov, 40.0f);
    ASSERT_LT(fov, bullet->cameraFov);
    // The game's pause: game time stands still and the hub holds the camera.
    time().SetTimeScale(0.0f);
    rig->HoldCamera(true);
    EXPECT_TRUE(rig->cameraHeld());
    EXPECT_TRUE(follower->glidesHeld());
    RealSeconds(3.0);
    EXPECT_EQ(follower->transform().position(), risen);
    EXPECT_EQ(camera->fieldOfView, fov);
    // Moves started while held wait too: a new field of view, a corner turn's glide.
    rig->SetCameraPreset(*bullet, true);
    const Vec3 before = follower->transform().position();
    // Following goes off when the corner is requested, although the glide that will give it back
    // has to wait for the release.
    rig->ChangeCameraAngle(90.0f);
    RealSeconds(2.0);
    EXPECT_EQ(camera->fieldOfView, fov);
    EXPECT_EQ(follower->transform().position(), before);
    EXPECT_FALSE(follower->enabled()) << "the corner's glide has not run";

    time().SetTimeScale(1.0f);
    rig->HoldCamera(false);
    EXPECT_FALSE(follower->glidesHeld());
    // The waiting glides are timed from the release, not from the request: 1.1 seconds covers the
    // corner's full second and the half-second zoom.
    RealSeconds(1.1);
    EXPECT_NEAR(camera->fieldOfView, bullet->cameraFov, 1e-3f);
    EXPECT_TRUE(follower->enabled()) << "the corner's glide ran its second and gave the following back";
}

TEST_F(Rig, AReplayAfterACornerTurnGivesTheTurnedViewBack) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    eng::GameObject* holder = world().CreateGameObject("Holder");
    holder->transform().SetPosition({10, 3, 0});
    rig->SetCameraHolders({eng::WeakRef<eng::Transform>(&holder->transform())});
    ASSERT_TRUE(rig->SetCameraPreset("Game", false));
    rig->ChangeCameraAngle(90.0f);  // the route turned east
    RealSeconds(1.1);
    const Vec3 turnedOffset = follower->positionOffset;
    const Vec3 turnedEuler = follower->eulerOffset;
    ASSERT_EQ(turnedEuler.y, 90.0f);

    rig->AnimateCameraUp(&holder->transform());
    RealSeconds(2.0);
    // The second shot must keep the view saved by the first. Saving again here would store the
    // shot's own zero angles, and ending it would then lose the turn to 90 degrees.
    rig->AnimateCameraUp(&holder->transform());  // a second replay shot before the gunner runs on
    EXPECT_EQ(follower->eulerOffset, Vec3{0.0f}) << "the replay shot looks straight at the area";
    rig->EndReplayShot();
    EXPECT_THAT(follower->positionOffset, Near3(turnedOffset, 1e-5f));
    EXPECT_THAT(follower->eulerOffset, Near3(turnedEuler, 1e-5f)) << "still looking east, not back north";
}

TEST_F(Rig, EndingAReplayShotWhenNoneRunsChangesNothing) {
    follower->positionOffset = {1, 1, 1};
    // With no shot running there is no saved view to give back, and writing one anyway would
    // overwrite the offset set above.
    rig->EndReplayShot();
    EXPECT_EQ(follower->positionOffset, (Vec3{1, 1, 1}));
    EXPECT_TRUE(follower->enabled());
}

TEST_F(Rig, ReturnToPlayerUsesItsOwnFollowValues) {
    auto* player = world().CreateGameObject("Gunner")->AddComponent<StandInPlayer>();
    Player::instance = player;
    // One request short of a cut. If the count stayed at 2, the next SwitchCameraLocation would
    // make it 3 and cut away from the gunner at once.
    rig->switchCount = 2;
    rig->ReturnCameraToPlayer();
    EXPECT_EQ(rig->switchCount, 0);
    // No preset is applied in this test, so these values can only come from ReturnCameraToPlayer
    // itself.
    EXPECT_EQ(follower->eulerOffset, (Vec3{50, 0, 0}));
    EXPECT_EQ(follower->rotationSmoothDamp, 0.0f);
    EXPECT_EQ(follower->positionMode, F::PositionMode::worldMode);
    EXPECT_EQ(follower->rotationMode, F::RotationMode::manualMode);
    EXPECT_EQ(follower->target(), &player->transform());
}

TEST_F(Rig, TheInstanceIsTheLiveRig) {
    EXPECT_EQ(CameraManager::instance, rig);
    // Destroys the rig at once, so the check needs no frame in between. The fixture's rig pointer
    // dangles from here on and must not be used again.
    world().DestroyImmediate(&rig->gameObject());
    EXPECT_EQ(CameraManager::instance, nullptr);
}

}  // namespace
