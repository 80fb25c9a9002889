/*
 * Keeps one point, in world space or in a target's space, and turns it into a pixel position and a
 * size factor for the layout pass. Follow, Pin and Release choose the mode, which decides how
 * worldPoint reads point_; Project builds on worldPoint, and SizeFactor on Project's result.
 */
#include "engine/ui/WorldAnchor.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

void WorldAnchor::Follow(Transform* target, const Vec3& worldPoint) {
    if (!target) {
        Pin(worldPoint);
        return;
    }
    mode_ = Mode::Following;
    target_.Reset(target);
    // With an unturned, unscaled target at (5, 0, 0), world point (5, 2, 0) is stored as (0, 2,
    // 0); once the target is at (9, 0, 0), worldPoint gives (9, 2, 0).
    point_ = target->InverseTransformPoint(worldPoint);
}

void WorldAnchor::Pin(const Vec3& worldPoint) {
    mode_ = Mode::Pinned;
    target_.Reset();
    point_ = worldPoint;
}

void WorldAnchor::Release() {
    mode_ = Mode::None;
    target_.Reset();
    // Layout skips the anchor code for a released element, so the flag has to be cleared here.
    shown_ = false;
}

std::optional<Vec3> WorldAnchor::worldPoint() const {
    if (mode_ == Mode::None) return std::nullopt;
    if (mode_ == Mode::Pinned) return point_;
    Transform* t = target_.get();
    // point_ is in the lost target's space, so it cannot stand in as a world position.
    if (!t) return std::nullopt;
    return t->TransformPoint(point_);
}

std::optional<WorldAnchor::Projection> WorldAnchor::Project(Vec2 screenPixels) const {
    if (mode_ == Mode::Following) {
        Transform* t = target_.get();
        if (!t || t->gameObject().destroying() || !t->gameObject().activeInHierarchy()) return std::nullopt;
    }
    const Camera* cam = camera.get();
    if (!cam) cam = Camera::main();
    const std::optional<Vec3> world = worldPoint();
    if (!cam || !world) return std::nullopt;
    // Viewport (0..1 over the camera's rect, bottom-left origin) to UI pixels (top-left origin).
    const auto toScreen = [&](const Vec3& v) {
        // With a full-screen camera rect and height 1920, viewport y 0.25 becomes 1920 - 480 =
        // 1440.
        return Vec2{(cam->rect.x + v.x * cam->rect.width) * screenPixels.x,
                    screenPixels.y - (cam->rect.y + v.y * cam->rect.height) * screenPixels.y};
    };
    const Vec3 v = cam->WorldToViewportPoint(*world);
    // Negated so that a NaN depth is refused too.
    if (!(v.z > cam->nearClipPlane)) return std::nullopt;
    const Vec2 at = toScreen(v);
    // One unit along the camera's up at the point's distance.
    const Vec3 up = cam->WorldToViewportPoint(*world + cam->transform().up());
    const float perUnit = glm::length(toScreen(up) - at);
    // A span that is not finite becomes 0, which SizeFactor turns into its lower limit.
    return Projection{at, std::isfinite(perUnit) ? perUnit : 0.0f};
}

float WorldAnchor::SizeFactor(const Projection& at, float heightPixels) const {
    if (!(worldHeight > 0.0f) || !(heightPixels > 0.0f)) return 1.0f;
    // std::clamp needs lo <= hi, so swapped limits collapse to the first one. World height 2 at 60
    // pixels per unit over 40 pixels gives 3, cut to 2 by the default limits.
    const float lo = std::max(0.0f, sizeLimits.x), hi = std::max(lo, sizeLimits.y);
    return std::clamp(worldHeight * at.pixelsPerUnit / heightPixels, lo, hi);
}

}  // namespace eng
