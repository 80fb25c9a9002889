#pragma once
// Cameras: how the world is projected onto the screen or into a render texture.
//
// A camera looks down its transform's +Z with +Y up (the world is left-handed); the view matrix flips Z for
// GL. Screen coordinates are PIXELS with the origin at the BOTTOM-LEFT of the camera's target, as in the
// level editor's engine; z of a screen or viewport point is the distance in front of the camera along its
// forward axis, in world units. (The UI canvas draws with a top-left origin: convert with y' =
// Screen::height() - y.) Viewport coordinates are 0..1 over the camera's viewport rect, also bottom-left. The
// camera's pixel size is its target texture's size, or the screen's (Screen.h) times its viewport rect.
//
// Camera::main() is the first enabled camera, in creation order, on an active object tagged "MainCamera" in
// the current engine's world. Cameras draw in ascending `depth`. Main thread only.
#include <array>

#include "engine/core/Math.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, width = 1, height = 1;
};

enum class ClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect;  // normalised viewport rect, bottom-left origin
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    LayerMask cullingMask = LayerMask::All();
    float depth = 0.0f;
    RenderTexturePtr targetTexture;

    static Camera* main();
    // Enabled cameras of the current world, by depth then creation order.
    static std::vector<Camera*> allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to the camera's GL eye space (right-handed, looking down -Z).
    Mat4 worldToCameraMatrix() const;
    // Eye space to GL clip space (-1..1 depth).
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;

    // Left, right, bottom, top, near, far; normals point into the frustum.
    std::array<Plane, 6> frustumPlanes() const;
    // Whether an axis-aligned box (centre, extents) is at least partly inside the frustum.
    bool IntersectsFrustum(const Vec3& center, const Vec3& extents) const;

    // Renders this camera now (into targetTexture when set, else the screen) through the engine's Renderer
    // module. Without a graphics context nothing is drawn (and the target's renderCount stays the same).
    void Render();

private:
    // Viewport point with z = eye depth -> world, and back.
    Vec2 ViewportPixelOrigin() const;
};

}  // namespace eng
