#pragma once
// Tween shortcuts on transforms: move, rotate, scale, look at, jump, follow a path, punch and shake.
//
// Each one animates from the transform's pose when the tween starts (after its delay) and is bound to the
// transform: its target (for TweenManager::Kill(&transform)) and its link, so it dies, untouched, with the
// transform's game object. SetRelative(true) makes the end value an offset ("move by", "rotate by").
// Rotations in Euler degrees take the shortest way unless mode is RotateMode::FastBeyond360 or the tween is
// relative (then every degree is turned: 360 is a full spin). Punches and shakes of position work on the
// local position (the offset moves with the parent). All use the current engine's TweenManager. Main thread
// only.
#include <span>

#include "engine/tween/Tween.h"

namespace eng {

class Transform;

enum class RotateMode : uint8_t { Fast, FastBeyond360 };

TweenHandle DoMove(Transform& t, const Vec3& end, float duration);
TweenHandle DoMoveX(Transform& t, float x, float duration);
TweenHandle DoMoveY(Transform& t, float y, float duration);
TweenHandle DoMoveZ(Transform& t, float z, float duration);
TweenHandle DoLocalMove(Transform& t, const Vec3& end, float duration);
TweenHandle DoLocalMoveX(Transform& t, float x, float duration);
TweenHandle DoLocalMoveY(Transform& t, float y, float duration);
TweenHandle DoLocalMoveZ(Transform& t, float z, float duration);

TweenHandle DoRotate(Transform& t, const Vec3& eulerDegrees, float duration,
                     RotateMode mode = RotateMode::Fast);
TweenHandle DoLocalRotate(Transform& t, const Vec3& eulerDegrees, float duration,
                          RotateMode mode = RotateMode::Fast);
TweenHandle DoRotateQuaternion(Transform& t, const Quat& end, float duration);
TweenHandle DoLocalRotateQuaternion(Transform& t, const Quat& end, float duration);
// Turns to face a world point.
TweenHandle DoLookAt(Transform& t, const Vec3& worldPoint, float duration, const Vec3& up = kUp);

TweenHandle DoScale(Transform& t, const Vec3& end, float duration);
TweenHandle DoScale(Transform& t, float end, float duration);
TweenHandle DoScaleX(Transform& t, float x, float duration);
TweenHandle DoScaleY(Transform& t, float y, float duration);
TweenHandle DoScaleZ(Transform& t, float z, float duration);

// Hops `jumps` times (each arc `power` high) on the way to `end`.
TweenHandle DoJump(Transform& t, const Vec3& end, float power, int jumps, float duration);
TweenHandle DoLocalJump(Transform& t, const Vec3& end, float power, int jumps, float duration);

// Follows a Catmull-Rom curve from the current position through the waypoints, at constant speed;
// `resolution` samples per segment measure the arc length. SetRelative(true) makes the waypoints offsets from
// the start; SetLookAt(lookAhead) turns the transform along the path.
TweenHandle DoPath(Transform& t, std::span<const Vec3> waypoints, float duration, int resolution = 10);
TweenHandle DoLocalPath(Transform& t, std::span<const Vec3> waypoints, float duration, int resolution = 10);

TweenHandle DoPunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
TweenHandle DoPunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
// `punch` in Euler degrees.
TweenHandle DoPunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);

TweenHandle DoShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true, uint8_t lockedAxes = Axes::None);
TweenHandle DoShakePosition(Transform& t, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true, uint8_t lockedAxes = Axes::None);
// `strength` in Euler degrees.
TweenHandle DoShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true, uint8_t lockedAxes = Axes::None);
TweenHandle DoShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true, uint8_t lockedAxes = Axes::None);

}  // namespace eng
