/*
 * Converts points, rays and boxes between world, viewport and pixel space using the camera's
 * transform and public fields. Nothing is cached here, so a changed field counts from the next
 * call. Pixel conversions only shift and scale by the viewport rect and leave the rest to the
 * viewport ones. The way back to world space does not invert the projection matrix but rebuilds
 * the eye-space offset from the field of view or orthographic size, so both directions must change
 * together.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

int FullWidth(const Camera& c) {
    return c.targetTexture ? std::max(1, c.targetTexture->width) : Screen::width();
}
int FullHeight(const Camera& c) {
    return c.targetTexture ? std::max(1, c.targetTexture->height) : Screen::height();
}

// Uses the same clamp as projectionMatrix(), or unprojected points would drift from drawn ones.
float TanHalfFov(const Camera& c) {
    return std::tan(glm::radians(std::clamp(c.fieldOfView, 0.01f, 179.0f)) * 0.5f);
}

}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::TryCurrent();
    if (!e) return nullptr;
    // Asked for many times a frame (every world-anchored icon): the search reuses one buffer.
    thread_local std::vector<Camera*> cameras;
    e->world().FindObjectsOfType(cameras);
    for (Camera* c : cameras)
        if (c->enabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Engine* e = Engine::TryCurrent();
    if (!e) return out;
    for (Camera* c : e->world().FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order in which the search found them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::pixelWidth() const {
    // At least one pixel, since aspect() and the screen conversions divide by these sizes.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(FullWidth(*this)) * rect.width)));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(FullHeight(*this)) * rect.height)));
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::worldToCameraMatrix() const {
    const Mat4 camToWorld =
        glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The transform's scale is left out. The flip comes after the inverse, so a point 5 units
    // ahead gets eye z = -5.
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    const float n = std::max(1e-4f, nearClipPlane);
    // Keeps far beyond near, as equal planes would make the projection divide by zero.
    const float f = std::max(n + 1e-3f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 clip = viewProjectionMatrix() * Vec4(world, 1.0f);
    // Measured along the forward axis, so it is linear and negative behind the camera. There a
    // perspective w is negative too and mirrors x and y, so check z before using them.
    const float eyeDepth = glm::dot(world - transform().position(), transform().forward());
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, eyeDepth};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const Vec2 ndc{v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f};
    Vec3 eye;
    if (orthographic)
        eye = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, v.z};
    else {
        const float t = TanHalfFov(*this);
        // With a 60 degree field of view, aspect 0.5 and v = (1, 0.5, 10), x is 1 * 10 * 0.577 *
        // 0.5, about 2.89, and y is 0.
        eye = {ndc.x * v.z * t * aspect(), ndc.y * v.z * t, v.z};
    }
    return transform().position() + transform().rotation() * eye;
}

Vec2 Camera::ViewportPixelOrigin() const {
    return {rect.x * static_cast<float>(FullWidth(*this)), rect.y * static_cast<float>(FullHeight(*this))};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const Vec2 o = ViewportPixelOrigin();
    return {o.x + v.x * static_cast<float>(pixelWidth()), o.y + v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    const Vec2 o = ViewportPixelOrigin();
    return ViewportToWorldPoint({(s.x - o.x) / static_cast<float>(pixelWidth()),
                                 (s.y - o.y) / static_cast<float>(pixelHeight()), s.z});
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    const Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return {nearPoint, transform().forward()};
    return {nearPoint, glm::normalize(nearPoint - transform().position())};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const Vec2 o = ViewportPixelOrigin();
    return ViewportPointToRay({(screen.x - o.x) / static_cast<float>(pixelWidth()),
                               (screen.y - o.y) / static_cast<float>(pixelHeight())});
}

std::array<Plane, 6> Camera::frustumPlanes() const {
    // Gribb & Hartmann: each plane is a sum or difference of the view-projection matrix's rows.
    const Mat4 m = glm::transpose(viewProjectionMatrix());
    // GLM matrices are indexed by column, so after the transpose m[i] is row i.
    const Vec4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(rows[i]);
        const float len = glm::length(n);
        // Unit normals make plane distances world units, which IntersectsFrustum() compares with
        // the box's reach.
        out[static_cast<size_t>(i)] = len > 0 ? Plane{n / len, rows[i].w / len} : Plane{};
    }
    return out;
}

bool Camera::IntersectsFrustum(const Vec3& center, const Vec3& extents) const {
    for (const Plane& p : frustumPlanes()) {
        // The box's reach along the normal: extents (1, 2, 3) and normal (0.6, 0.8, 0) give 2.2. A
        // box outside near a frustum corner can still pass, as no single plane rejects it.
        const float r = glm::dot(extents, glm::abs(p.normal));
        if (p.GetDistanceToPoint(center) < -r) return false;
    }
    return true;
}

void Camera::Render() {
    Engine* e = Engine::TryCurrent();
    Renderer* r = e ? e->GetModule<Renderer>() : nullptr;
    if (!r) {
        log::Warning("Camera '{}'.Render(): the engine has no Renderer module; nothing drawn", name());
        return;
    }
    r->RenderCamera(*this);
}

}  // namespace eng
