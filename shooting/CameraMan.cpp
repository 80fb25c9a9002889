/*
 * Steers the camera by hand on top of a base position and base zoom that the caller passes in on
 * each call. Steering and zoom build up in offsets kept between calls, while shakes and resets run
 * as tweens on the same node or camera. Steering gives way to a running tween on the node, and the
 * resets first kill what is running, then clear the offsets and glide back to the given base.
 */
#include "shooting/CameraMan.h"

#include <algorithm>

#include "core/Utilities.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "shooting/CameraManager.h"
#include "shooting/TransformFollower.h"

eng::Camera* CameraMan::mainCamera = nullptr;

CameraMan::~CameraMan() {
    if (instance.IsHeldBy(this)) mainCamera = nullptr;  // the base clears the instance
}

namespace {
constexpr float kDampTime = 0.1f;
constexpr float kMoveFactor = 0.5f;
constexpr float kResetTime = 0.5f;
}  // namespace

void CameraMan::Awake() {
    Singleton::Awake();
    mainCamera = GetComponent<eng::Camera>();
}

void CameraMan::OnDestroy() {
    // Must come before the base call, which may release the instance that this check relies on.
    if (instance.IsHeldBy(this)) mainCamera = nullptr;
    Singleton::OnDestroy();
}

eng::Transform& CameraMan::CameraNode() const {
    if (CameraManager::instance)
        if (TransformFollower* f = CameraManager::instance->userCamera.get()) return f->transform();
    return transform();
}

eng::Camera* CameraMan::TheCamera() const {
    if (CameraManager::instance)
        if (eng::Camera* c = CameraManager::instance->mainCamera.get()) return c;
    return GetComponent<eng::Camera>();
}

void CameraMan::UpdateCamera(eng::Vec2 moveDirection, const eng::Vec3& currentPosition,
                             float offsetMagnitude) {
    eng::Transform& node = CameraNode();
    auto* tweens = eng::TweenManager::Current();
    // A shake or reset glide owns the position while it runs; writing here too would fight it, and
    // no input is accumulated meanwhile.
    if (tweens && tweens->IsTweening(&node)) return;
    const float dt = world().time().deltaTime();
    cameraOffset += (node.up() * moveDirection.y + node.right() * moveDirection.x) * dt * kMoveFactor;
    const float length = glm::length(cameraOffset);
    // Scales the offset back onto the limit, keeping its direction: length 2 with limit 0.5 is
    // multiplied by 0.25. A negative limit counts as 0, and the length test prevents division by
    // zero.
    if (length > offsetMagnitude && length > 0.0f) cameraOffset *= std::max(offsetMagnitude, 0.0f) / length;
    for (int axis = 0; axis < 3; ++axis)
        cameraDamp[axis] =
            Utilities::SmoothDamp(cameraDamp[axis], cameraOffset[axis], cameraRefDamp[axis], kDampTime, dt);
    node.SetLocalPosition(currentPosition + cameraDamp);
}

void CameraMan::ShakeCamera(float strength, float duration, int vibrato) {
    eng::DoShakePosition(CameraNode(), duration, strength, vibrato, 90.0f, /*fadeOut*/ true);
}

void CameraMan::ZoomCamera(float currentZoom, float speed, float maxZoom, bool orthographic) {
    const float dt = world().time().deltaTime();
    // A negative speed zooms back out, stopping at 0. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    zoomOffset = std::clamp(zoomOffset + dt * speed, 0.0f, std::max(maxZoom, 0.0f));
    smoothOffset = Utilities::SmoothDamp(smoothOffset, zoomOffset, dampOffset, kDampTime, dt);
    eng::Camera* cam = TheCamera();
    if (!cam) return;
    // The offset is subtracted from the caller's base, so 60 with offset 10 gives 50. Passing the
    // already zoomed value back in would compound the zoom.
    if (orthographic)
        cam->orthographicSize = currentZoom - zoomOffset;
    else
        cam->fieldOfView = currentZoom - zoomOffset;
}

void CameraMan::ResetZoom(float zoom, bool orthographic) {
    eng::Camera* cam = TheCamera();
    zoomOffset = 0.0f;
    smoothOffset = 0.0f;
    if (!cam) return;
    eng::Tween::Kill(cam);
    eng::WeakRef<eng::Camera> ref(cam);
    auto handle = eng::Tween::To(
                      [ref, orthographic] {
                          if (!ref) return 0.0f;
                          return orthographic ? ref->orthographicSize : ref->fieldOfView;
                      },
                      [ref, orthographic](float v) {
                          if (!ref) return;
                          (orthographic ? ref->orthographicSize : ref->fieldOfView) = v;
                      },
                      zoom, kResetTime)
                      .SetTarget(cam)
                      .SetLink(*cam);
    // Without a tween the zoom is set at once.
    if (!handle) (orthographic ? cam->orthographicSize : cam->fieldOfView) = zoom;
}

void CameraMan::ResetCamera(const eng::Vec3& currentPosition) {
    eng::Transform& node = CameraNode();
    eng::Tween::Kill(&node);
    cameraOffset = eng::Vec3{0.0f};
    cameraDamp = eng::Vec3{0.0f};
    if (!eng::DoLocalMove(node, currentPosition, kResetTime)) node.SetLocalPosition(currentPosition);
}
