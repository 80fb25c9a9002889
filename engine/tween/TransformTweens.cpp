/*
 * Turns a request to animate a transform's position, rotation or scale into a filled-in tween
 * setup, and starts it. The public functions pick the property, in world or local space, and hand
 * their arguments to a small helper for the kind of motion. Each helper takes the common fields
 * from Base, adds what its effect needs and passes the setup to Make, the one place where tweens
 * are started. Nothing is kept here between calls: the caller gets the handle that the tween
 * system returns.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

// Moves from `s`, so a setup can be started once only; the callers return straight after this call
// and don't touch it again.
TweenHandle Make(TweenSetup& s) {
    return tween_detail::Start(std::move(s));
}

// Fills the fields shared by the tweens here; effect fields that a helper doesn't set keep the
// defaults of TweenSetup. The setup holds the transform's address, not a copy, so the transform
// must stay at that address for as long as the setup is used.
TweenSetup Base(Transform& t, TweenProperty p, TweenValueType type, const Vec4& end, float duration,
                uint8_t axes = Axes::All) {
    TweenSetup s;
    s.transform = &t;
    s.property = p;
    s.type = type;
    s.end = end;
    s.duration = duration;
    s.axes = axes;
    return s;
}

TweenHandle Vec(Transform& t, TweenProperty p, const Vec3& end, float duration, uint8_t axes = Axes::All) {
    // The end value is a Vec4 for each value type; for a three-component value the fourth is
    // filler.
    TweenSetup s = Base(t, p, TweenValueType::Vec3, Vec4{end, 0.0f}, duration, axes);
    return Make(s);
}

// Tweens one component by giving a full end vector and a mask with a single bit set. `axis` must
// be 0, 1 or 2, since it indexes the vector as well as choosing the bit. For axis 1 and value 5
// the end is (0, 5, 0) and the mask is 1 << 1 = 2, so the zeros for x and z are not targets.
TweenHandle Axis(Transform& t, TweenProperty p, int axis, float value, float duration) {
    Vec3 end{0.0f};
    end[axis] = value;
    return Vec(t, p, end, duration, static_cast<uint8_t>(1u << axis));
}

TweenHandle Rotate(Transform& t, TweenProperty p, const Vec3& euler, float duration, RotateMode mode) {
    TweenSetup s = Base(t, p, TweenValueType::Euler, Vec4{euler, 0.0f}, duration);
    // Only RotateMode::Fast asks for the shortest rotation; any other mode clears the flag.
    s.shortestRotation = mode == RotateMode::Fast;
    return Make(s);
}

TweenHandle RotateQ(Transform& t, TweenProperty p, const Quat& q, float duration) {
    // The quaternion is packed into the Vec4 that the setup uses for end values, and the Quat type
    // tells how to read it back.
    TweenSetup s = Base(t, p, TweenValueType::Quat, tween_detail::FromQuat(q), duration);
    return Make(s);
}

TweenHandle Jump(Transform& t, TweenProperty p, const Vec3& end, float power, int jumps, float duration) {
    TweenSetup s = Base(t, p, TweenValueType::Vec3, Vec4{end, 0.0f}, duration);
    s.effect = TweenEffect::Jump;
    s.jumpPower = power;
    s.jumps = jumps;
    return Make(s);
}

// The zero end value is a placeholder, as the waypoints describe the motion. `points` is a view,
// so the caller's array must stay valid throughout this call.
TweenHandle Path(Transform& t, TweenProperty p, std::span<const Vec3> points, float duration,
                 int resolution) {
    // An empty path is logged but still started, so the caller gets a handle from the same route
    // as for other paths.
    if (points.empty()) log::Warning("Tween: a path without waypoints; the transform stays where it is");
    TweenSetup s = Base(t, p, TweenValueType::Vec3, Vec4{0.0f}, duration);
    s.effect = TweenEffect::Path;
    s.waypoints = points;
    s.resolution = resolution;
    return Make(s);
}

// No target is passed, just a zero end: SetPunch supplies the motion. `type` comes from the caller
// because rotation is punched as a Quat while position and scale are Vec3.
TweenHandle Punch(Transform& t, TweenProperty p, TweenValueType type, const Vec3& punch, float duration,
                  int vibrato, float elasticity) {
    TweenSetup s = Base(t, p, type, Vec4{0.0f}, duration);
    s.SetPunch(punch, vibrato, elasticity);
    return Make(s);
}

TweenHandle Shake(Transform& t, TweenProperty p, TweenValueType type, float duration, const Vec3& strength,
                  int vibrato, float randomness, bool fadeOut, uint8_t locked) {
    TweenSetup s = Base(t, p, type, Vec4{0.0f}, duration);
    s.SetShake(strength, vibrato, randomness, fadeOut, locked);
    return Make(s);
}

}  // namespace

TweenHandle DoMove(Transform& t, const Vec3& end, float d) {
    return Vec(t, TweenProperty::Position, end, d);
}
TweenHandle DoMoveX(Transform& t, float x, float d) {
    return Axis(t, TweenProperty::Position, 0, x, d);
}
TweenHandle DoMoveY(Transform& t, float y, float d) {
    return Axis(t, TweenProperty::Position, 1, y, d);
}
TweenHandle DoMoveZ(Transform& t, float z, float d) {
    return Axis(t, TweenProperty::Position, 2, z, d);
}
TweenHandle DoLocalMove(Transform& t, const Vec3& end, float d) {
    return Vec(t, TweenProperty::LocalPosition, end, d);
}
TweenHandle DoLocalMoveX(Transform& t, float x, float d) {
    return Axis(t, TweenProperty::LocalPosition, 0, x, d);
}
TweenHandle DoLocalMoveY(Transform& t, float y, float d) {
    return Axis(t, TweenProperty::LocalPosition, 1, y, d);
}
TweenHandle DoLocalMoveZ(Transform& t, float z, float d) {
    return Axis(t, TweenProperty::LocalPosition, 2, z, d);
}

TweenHandle DoRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    return Rotate(t, TweenProperty::Rotation, euler, d, mode);
}
TweenHandle DoLocalRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
    return Rotate(t, TweenProperty::LocalRotation, euler, d, mode);
}
TweenHandle DoRotateQuaternion(Transform& t, const Quat& q, float d) {
    return RotateQ(t, TweenProperty::Rotation, q, d);
}
TweenHandle DoLocalRotateQuaternion(Transform& t, const Quat& q, float d) {
    return RotateQ(t, TweenProperty::LocalRotation, q, d);
}
// The goal is given as a point and an up vector instead of an end rotation, so the end value stays
// zero and the LookAt effect marks which fields count. It drives the world rotation.
TweenHandle DoLookAt(Transform& t, const Vec3& point, float d, const Vec3& up) {
    TweenSetup s = Base(t, TweenProperty::Rotation, TweenValueType::Quat, Vec4{0.0f}, d);
    s.effect = TweenEffect::LookAt;
    s.lookPoint = point;
    s.lookUp = up;
    return Make(s);
}

TweenHandle DoScale(Transform& t, const Vec3& end, float d) {
    return Vec(t, TweenProperty::LocalScale, end, d);
}
// Spreads one factor over the three axes: an end of 2 becomes (2, 2, 2).
TweenHandle DoScale(Transform& t, float end, float d) {
    return Vec(t, TweenProperty::LocalScale, Vec3{end}, d);
}
TweenHandle DoScaleX(Transform& t, float x, float d) {
    return Axis(t, TweenProperty::LocalScale, 0, x, d);
}
TweenHandle DoScaleY(Transform& t, float y, float d) {
    return Axis(t, TweenProperty::LocalScale, 1, y, d);
}
TweenHandle DoScaleZ(Transform& t, float z, float d) {
    return Axis(t, TweenProperty::LocalScale, 2, z, d);
}

TweenHandle DoJump(Transform& t, const Vec3& end, float power, int jumps, float d) {
    return Jump(t, TweenProperty::Position, end, power, jumps, d);
}
TweenHandle DoLocalJump(Transform& t, const Vec3& end, float power, int jumps, float d) {
    return Jump(t, TweenProperty::LocalPosition, end, power, jumps, d);
}

TweenHandle DoPath(Transform& t, std::span<const Vec3> points, float d, int resolution) {
    return Path(t, TweenProperty::Position, points, d, resolution);
}
TweenHandle DoLocalPath(Transform& t, std::span<const Vec3> points, float d, int resolution) {
    return Path(t, TweenProperty::LocalPosition, points, d, resolution);
}

// Drives the local position, unlike DoMove and DoJump, which drive the world one.
TweenHandle DoPunchPosition(Transform& t, const Vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, TweenProperty::LocalPosition, TweenValueType::Vec3, punch, d, vibrato, elasticity);
}
TweenHandle DoPunchScale(Transform& t, const Vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, TweenProperty::LocalScale, TweenValueType::Vec3, punch, d, vibrato, elasticity);
}
TweenHandle DoPunchRotation(Transform& t, const Vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, TweenProperty::LocalRotation, TweenValueType::Quat, punch, d, vibrato, elasticity);
}

TweenHandle DoShakePosition(Transform& t, float d, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut, uint8_t locked) {
    return Shake(t, TweenProperty::LocalPosition, TweenValueType::Vec3, d, strength, vibrato, randomness,
                 fadeOut, locked);
}
// Uses the same strength on each axis, so 0.5 becomes (0.5, 0.5, 0.5), and still passes on the
// `locked` mask. Duration comes before strength; both are floats here, so the compiler won't
// notice if they are swapped.
TweenHandle DoShakePosition(Transform& t, float d, float strength, int vibrato, float randomness,
                            bool fadeOut, uint8_t locked) {
    return DoShakePosition(t, d, Vec3{strength}, vibrato, randomness, fadeOut, locked);
}
// The strength is a Vec3 even though the tweened value is a Quat, as in DoPunchRotation.
TweenHandle DoShakeRotation(Transform& t, float d, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut, uint8_t locked) {
    return Shake(t, TweenProperty::LocalRotation, TweenValueType::Quat, d, strength, vibrato, randomness,
                 fadeOut, locked);
}
TweenHandle DoShakeScale(Transform& t, float d, const Vec3& strength, int vibrato, float randomness,
                         bool fadeOut, uint8_t locked) {
    return Shake(t, TweenProperty::LocalScale, TweenValueType::Vec3, d, strength, vibrato, randomness,
                 fadeOut, locked);
}

}  // namespace eng
