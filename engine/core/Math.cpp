/*
 * Implements the rotation, angle and stepping helpers behind the world's axis conventions. Degrees
 * are used at the interface and radians inside. Most functions guard a degenerate input, such as a
 * zero-length vector, before dividing, and clamp cosines so that rounding cannot push acos or asin
 * out of range.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

Quat Euler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    // The rightmost factor acts on a vector first, so changing this order changes what every set
    // of angles means.
    return qy * qx * qz;
}

Vec3 ToEuler(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Matrix of q = Ry * Rx * Rz; m[col][row].
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);  // row 1, column 2
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of pitch (from about 89.2) Y and Z turn about the same axis and can't be
    // told apart.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    Vec3 deg = glm::degrees(Vec3{x, y, z});
    // Moves negatives up a turn, so -90 becomes 270. Values within 0.0001 of a full turn become 0,
    // which keeps rounding noise just below zero from reading as nearly 360.
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        if (deg[i] < 0.0f) deg[i] += 360.0f;
        if (deg[i] >= 359.9999f) deg[i] = 0.0f;
    }
    return deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: any perpendicular will do.
        r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
    }
    r = glm::normalize(r);
    // Both inputs are unit length and perpendicular, so u is too. The matrix columns are the
    // images of +X, +Y and +Z.
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return kIdentity;
    return glm::rotation(from / lf, to / lt);
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle < 1e-4f) return to;
    // With 90 degrees to go and a limit of 30, this moves a third of the way. Tiny angles returned
    // above, which avoids dividing by zero.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-12f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)));
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    const float unsignedAngle = Angle(a, b);
    // Positive when turning a onto b is a positive rotation about `axis` (forward onto right about up: +90).
    const float s = glm::dot(axis, glm::cross(a, b));
    // Only the sign of s matters, so the axis need not be unit length.
    return s < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // Returning the target itself lets repeated calls arrive exactly instead of overshooting.
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float WrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod leaves less than one full turn either way, so a single correction is enough: 270
    // becomes -90 and -180 becomes 180.
    if (a <= -180.0f) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}

float DeltaAngle(float current, float target) {
    // Gives the short way round: from 350 to 10 the difference of -340 wraps to 20.
    return WrapAngle(target - current);
}

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    // Works for a falling range too: from 10 to 0, v = 4 gives 0.6.
    return std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    // Dividing by the squared length allows a normal of any length; (1, 2, 0) against (0, 2, 0)
    // leaves (1, 0, 0).
    return v - normal * (glm::dot(v, normal) / n2);
}

}  // namespace eng
