#pragma once
// Vector, rotation and colour types, and the axis conventions of the game world.
//
// The world is Y-up with +Z forward and +X right (a left-handed frame, as the level designers think of it).
// A positive rotation about Y turns +Z towards +X; a positive rotation about X tilts forward downwards.
// Euler angles are in degrees and apply Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kBack{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kLeft{-1.0f, 0.0f, 0.0f};
inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 vec() const { return {r, g, b, a}; }
    static Color FromVec(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
    static Color Lerp(const Color& x, const Color& y, float t) {
        return FromVec(glm::mix(x.vec(), y.vec(), t));
    }
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
// Euler angles in degrees, each in [0, 360).
Vec3 ToEuler(const Quat& q);
// The rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a zero
// forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// The rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Angle between two rotations in degrees.
float Angle(const Quat& a, const Quat& b);
// Angle between two directions in degrees.
float Angle(const Vec3& a, const Vec3& b);
// Signed angle from `a` to `b` about `axis`, in degrees.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
// Moves `current` towards `target` by at most `maxDelta`.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
// Wraps an angle in degrees into (-180, 180].
float WrapAngle(float degrees);
float DeltaAngle(float current, float target);
// Unclamped and clamped interpolation helpers.
float InverseLerp(float a, float b, float v);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);

}  // namespace eng
