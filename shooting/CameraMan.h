#pragma once
// CameraMan: optional free camera steering, zoom and shake on the user camera (nothing in the game loop
// calls it; tools and tests do).
//
// UpdateCamera moves the camera by a clamped, smoothed offset; ZoomCamera narrows the field of view (or the
// orthographic size) by a smoothed, clamped amount; ShakeCamera shakes the position. The camera node is the
// rig's user camera follower's object when there is a CameraManager with one, else this object; the camera
// is the rig's main camera, else the camera on this object.
//
// Lifetime: a scene component; `instance` and `mainCamera` are set when it is created (instance cleared when
// destroyed). Timed moves are tweens bound to the camera's transform or camera. Main thread only.
#include "core/Singleton.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
class Transform;
}  // namespace eng

class CameraMan : public Core::Singleton<CameraMan> {
public:
    static eng::Camera* mainCamera;

    eng::Vec3 cameraOffset{0.0f};
    eng::Vec3 cameraDamp{0.0f};
    eng::Vec3 cameraRefDamp{0.0f};
    float zoomOffset = 0.0f;
    float smoothOffset = 0.0f;
    float dampOffset = 0.0f;

    void UpdateCamera(eng::Vec2 moveDirection, const eng::Vec3& currentPosition, float offsetMagnitude);
    void ShakeCamera(float strength, float duration, int vibrato);
    void ZoomCamera(float currentZoom, float speed, float maxZoom, bool orthographic);
    void ResetZoom(float zoom, bool orthographic);
    void ResetCamera(const eng::Vec3& currentPosition);

    // Clear mainCamera with the instance (also when a world is torn down without game hooks).
    ~CameraMan() override;

    void Awake() override;
    void OnDestroy() override;

private:
    eng::Transform& CameraNode() const;
    eng::Camera* TheCamera() const;
};
