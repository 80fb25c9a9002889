#include "shooting/CameraManager.h"

#include "core/Database.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "shooting/TransformFollower.h"

namespace {
// The replay shot starts up to this many whole units to either side of the area's first camera position.
constexpr int kReplaySideRange = 2;
// The glide back onto the player after a replay shot, seconds of game time.
constexpr float kBackToPlayerTime = 0.3f;
// Real seconds along the replay path are measured with this many samples per path segment.
constexpr int kReplayPathResolution = 10;
}  // namespace

void CameraManager::Awake() {
    Singleton::Awake();
    // The pause stops game time, but the camera's glides run on real time (to keep their pace in slow
    // motion): the hub's pause and resume hold and release them.
    if (User* hub = User::instance) {
        hub->onGamePaused.Subscribe(lifetime(), [this] { HoldCamera(true); });
        hub->onGameResume.Subscribe(lifetime(), [this] { HoldCamera(false); });
        if (hub->gameIsPaused()) HoldCamera(true);
    }
}

void CameraManager::HoldCamera(bool hold) {
    held_ = hold;
    if (TransformFollower* f = userCamera.get()) f->HoldGlides(hold);
    for (const eng::TweenHandle* h : {&replayPath_, &fovTween_}) {
        if (hold)
            h->Pause();
        else
            h->Play();
    }
}

eng::Transform* CameraManager::CameraTransform() const {
    if (TransformFollower* f = userCamera.get()) return &f->transform();
    if (eng::Camera* c = mainCamera.get()) return &c->transform();
    return nullptr;
}

std::shared_ptr<const CameraFollowerPresetData> CameraManager::GetPreset(const std::string& name) {
    Database* db = Database::GetDatabase();
    if (!db) {
        eng::log::Warning("CameraManager: no database in the scene; camera preset \"{}\" is not applied",
                          name);
        return nullptr;
    }
    const std::string& key = Database::Find(db->cameraPresets, name);
    if (key.empty()) {
        eng::log::Warning(
            "CameraManager: the database lists no camera preset \"{}\"; the camera keeps its "
            "settings",
            name);
        return nullptr;
    }
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!assets) {
        eng::log::Warning("CameraManager: no asset service to load camera preset \"{}\" ({})", name, key);
        return nullptr;
    }
    return assets->Load<CameraFollowerPresetData>(key);  // logs once itself when the file is bad
}

void CameraManager::SetCameraHolders(const std::vector<eng::WeakRef<eng::Transform>>& holders) {
    locationHolders = holders;
    const int count = static_cast<int>(locationHolders.size());
    currentHolder = eng::Random::Shared().Range(-1, count);
}

void CameraManager::SetCameraPreset(const CameraFollowerPresetData& preset, bool animateFov) {
    if (TransformFollower* f = userCamera.get()) f->SetPreset(preset.FollowerPart());
    if (animateFov) {
        AnimateFov(preset.cameraFov);
    } else if (eng::Camera* cam = mainCamera.get()) {
        fovTween_.Kill();
        cam->fieldOfView = preset.cameraFov;
    }
}

bool CameraManager::SetCameraPreset(const std::string& presetName, bool animateFov) {
    const auto preset = GetPreset(presetName);
    if (!preset) return false;
    SetCameraPreset(*preset, animateFov);
    return true;
}

void CameraManager::AnimateFov(float fov) {
    eng::Camera* cam = mainCamera.get();
    if (!cam) return;
    fovTween_.Kill();
    eng::WeakRef<eng::Camera> camRef(cam);
    // On real time: the bullet camera starts in slow motion, where a game-time zoom would crawl.
    fovTween_ = eng::Tween::To([camRef] { return camRef ? camRef->fieldOfView : 0.0f; },
                               [camRef](float v) {
                                   if (camRef) camRef->fieldOfView = v;
                               },
                               fov, kFovAnimationTime)
                    .SetEase(eng::Ease::OutSine)
                    .SetIgnoreTimeScale()
                    .SetLink(*cam);
    if (!fovTween_) cam->fieldOfView = fov;
    if (held_) fovTween_.Pause();
}

void CameraManager::GlideThenFollow(TransformFollower& follower, float time,
                                    TransformFollower::AnimateType animateType) {
    follower.SetEnabled(false);
    eng::WeakRef<TransformFollower> ref(&follower);
    // The glide goes along with the running gunner, so that the scripted move never leaves it behind.
    follower.ContiniousAnimate(
        time, eng::Ease::InOutSine, animateType,
        [ref] {
            if (ref) ref->SetEnabled(true);
        },
        false, /*moveWithTarget*/ true);
    // Without a tween manager nothing glides: follow at once rather than never again.
    if (!follower.continiousAnimate) follower.SetEnabled(true);
}

void CameraManager::ChangeCameraAngle(float angle) {
    TransformFollower* f = userCamera.get();
    if (!f) return;
    f->SetEnabled(false);
    // The offset turns by the change of yaw, so that it stays behind the view corner after corner (the
    // offset is already turned by the previous corner's yaw).
    const float turn = angle - f->eulerOffset.y;
    f->eulerOffset.y = angle;
    f->positionOffset = glm::angleAxis(glm::radians(turn), eng::kUp) * f->positionOffset;
    GlideThenFollow(*f, kGlideTime, TransformFollower::AnimateType::PositionAndRotation);
}

void CameraManager::CameraZoom(float zoomValue) {
    // The player runs on: a replay shot still holding the camera lets go first.
    EndReplayShot();
    TransformFollower* f = userCamera.get();
    if (!f) return;
    zoomCoeff = (zoomCoeff == 0.0f) ? zoomValue : zoomCoeff * zoomValue;
    // The camera may still be on its way back from the bullet: the zoom waits for it (cut short, the way
    // back would leave the view turned away from the gunner it is now running with).
    eng::WeakRef<TransformFollower> ref(f);
    f->AfterGlide([ref, zoomValue] {
        TransformFollower* follower = ref.get();
        if (!follower) return;
        follower->positionOffset *= zoomValue;
        GlideThenFollow(*follower, kGlideTime, TransformFollower::AnimateType::PositionAndRotation);
    });
}

void CameraManager::ResetZoom() {
    if (zoomCoeff == 0.0f) return;
    TransformFollower* f = userCamera.get();
    const float coeff = zoomCoeff;
    zoomCoeff = 0.0f;
    if (!f) return;
    // After any zoom still waiting or gliding, so that the offsets come back exactly.
    eng::WeakRef<TransformFollower> ref(f);
    f->AfterGlide([ref, coeff] {
        TransformFollower* follower = ref.get();
        if (!follower) return;
        follower->positionOffset /= coeff;
        GlideThenFollow(*follower, kGlideTime, TransformFollower::AnimateType::PositionAndRotation);
    });
}

std::vector<eng::Vec3> CameraManager::GetCameraUpPath(const eng::Transform& anchor) {
    const eng::Vec3 u = eng::kUp;
    const eng::Vec3 f = anchor.forward();
    return {u - f, 3.0f * u - 1.5f * f, 5.0f * u - 3.0f * f, 7.0f * u - 4.0f * f, 10.0f * u - 5.0f * f};
}

void CameraManager::AnimateCameraUp(eng::Transform* target) {
    if (eng::Camera* cam = mainCamera.get()) {
        fovTween_.Kill();
        cam->fieldOfView = kReplayFov;
    }
    TransformFollower* f = userCamera.get();
    eng::Transform* camera = CameraTransform();
    if (f && !replayShotActive_) {
        // The offsets of normal play, with the turns of the corners passed and the zoom, for the way back.
        replaySavedPositionOffset_ = f->positionOffset;
        replaySavedEulerOffset_ = f->eulerOffset;
    }
    if (f) {
        f->ChangePositionMode(TransformFollower::PositionMode::None);
        f->ChangeRotationMode(TransformFollower::RotationMode::lookAtMode);
        f->SetTarget(target);
        f->eulerOffset = eng::Vec3{0.0f};
        f->SetEnabled(true);
    }
    // From here the follower looks at the area, path or not: the gunner running on must take it back.
    if (f) replayShotActive_ = true;
    eng::Transform* holder = locationHolders.empty() ? nullptr : locationHolders[0].get();
    if (!holder || !camera) {
        eng::log::Warning(
            "CameraManager: the area has no camera position for the replay shot; the camera "
            "only looks at the area");
        return;
    }
    const int side = eng::Random::Shared().Range(-kReplaySideRange, kReplaySideRange + 1);
    const eng::Vec3 start = holder->position() + holder->right() * static_cast<float>(side);
    camera->SetPosition(start);
    std::vector<eng::Vec3> waypoints = GetCameraUpPath(*holder);
    for (eng::Vec3& p : waypoints) p += start;
    replayPath_.Kill();
    replayPath_ =
        eng::DoPath(*camera, waypoints, kReplayShotTime, kReplayPathResolution).SetIgnoreTimeScale();
    if (held_) replayPath_.Pause();
    replayShotActive_ = true;
}

void CameraManager::EndReplayShot() {
    if (!replayShotActive_) return;
    replayShotActive_ = false;
    replayPath_.Kill();
    TransformFollower* f = userCamera.get();
    if (!f) return;
    const auto game = GetPreset("Game");
    if (!game) {
        ReturnCameraToPlayer();
        return;
    }
    // The preset brings back the follow modes, damping and field of view; the offsets are those the replay
    // found (the preset's own would undo the corners' turns and the zoom).
    SetCameraPreset(*game, false);
    f->positionOffset = replaySavedPositionOffset_;
    f->eulerOffset = replaySavedEulerOffset_;
    f->SetEnabled(false);
    f->SetTarget(Player::instance ? &Player::instance->transform() : nullptr);
    GlideThenFollow(*f, kBackToPlayerTime, TransformFollower::AnimateType::PositionAndRotation);
}

bool CameraManager::AdvanceHolder() {
    const int count = static_cast<int>(locationHolders.size());
    if (count == 0) return false;
    currentHolder = (currentHolder + 1 >= count || currentHolder + 1 < 0) ? 0 : currentHolder + 1;
    return locationHolders[static_cast<size_t>(currentHolder)].get() != nullptr;
}

void CameraManager::SwitchCameraLocation(eng::Transform* target) {
    ++switchCount;
    if (target)
        if (eng::Camera* cam = mainCamera.get())
            if (!Utilities::IsInFrustum(target->position(), *cam)) switchCount = 0;
    if (switchCount % 3 != 0) return;
    if (eng::Random::Shared().Range(0, 100) <= 50)
        SwitchCameraLocationStatic(target);
    else
        SwitchCameraLocationDynamic(target);
}

void CameraManager::SwitchCameraLocationStatic(eng::Transform* target) {
    eng::Transform* camera = CameraTransform();
    if (!AdvanceHolder() || !camera) return;
    if (TransformFollower* f = userCamera.get()) {
        f->ChangePositionMode(TransformFollower::PositionMode::None);
        f->ChangeRotationMode(TransformFollower::RotationMode::None);
    }
    camera->SetPosition(locationHolders[static_cast<size_t>(currentHolder)]->position());
    if (target) camera->LookAt(target->position());
}

void CameraManager::SwitchCameraLocationDynamic(eng::Transform* target) {
    eng::Transform* camera = CameraTransform();
    if (!AdvanceHolder() || !camera) return;
    if (TransformFollower* f = userCamera.get()) {
        f->ChangePositionMode(TransformFollower::PositionMode::None);
        f->ChangeRotationMode(TransformFollower::RotationMode::lookAtMode);
        f->eulerOffset = eng::Vec3{0.0f};
        f->rotationSmoothDamp = 0.1f;
        // The gunner's live bullet; the cut's own target when no bullet flies.
        eng::Transform* look = target;
        if (auto* gunner = Player::GetInstance<PlayerGunner>())
            if (Gun* gun = gunner->currentGun.get())
                if (SmartBullet* bullet = gun->currentShell()) look = &bullet->transform();
        f->SetTarget(look);
    }
    camera->SetPosition(locationHolders[static_cast<size_t>(currentHolder)]->position());
    if (target) camera->LookAt(target->position());
}

void CameraManager::ReturnCameraToPlayer() {
    switchCount = 0;
    replayShotActive_ = false;
    replayPath_.Kill();
    if (eng::Transform* camera = CameraTransform()) eng::Tween::Kill(camera);
    TransformFollower* f = userCamera.get();
    if (!f) return;
    f->eulerOffset = eng::Vec3{50.0f, 0.0f, 0.0f};
    f->rotationSmoothDamp = 0.0f;
    f->ChangePositionMode(TransformFollower::PositionMode::worldMode);
    f->ChangeRotationMode(TransformFollower::RotationMode::manualMode);
    f->SetTarget(Player::instance ? &Player::instance->transform() : nullptr,
                 TransformFollower::InitialUpdateType::UpdateSmoothly);
}
