#pragma once
// Stateless helpers shared by the whole game: number-list text, timestamps, angle smoothing, frustum tests,
// vector averages and gradient blends.
//
// The number-list text ("0,1,2,-1") is how the level queue and other lists are saved; timestamps are seconds
// since 1970-01-01 UTC as decimal text. All functions are static and keep no state, except the velocity a
// caller passes to the smoothing functions to carry it across frames. Main thread only where the engine's
// frame time is read (the SmoothDamp overloads without an explicit deltaTime).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"

class Utilities {
public:
    // The numbers in decimal, in order, joined by "," with no spaces and no trailing separator; "" for none.
    static std::string ExportNumbersToString(std::span<const int> numbers);
    // None for the empty text. Otherwise every piece between "," must be a decimal integer (a leading minus
    // allowed; no spaces, no empty pieces, no plus sign, nothing out of int range): if one is not, the text
    // is logged once and the result is none.
    static std::optional<std::vector<int>> ImportNumbersFromString(std::string_view data);
    // The same without the log line, for callers that report the failure with their own fallback.
    static std::optional<std::vector<int>> TryImportNumbersFromString(std::string_view data);

    // Seconds since 1970-01-01 00:00:00 UTC, with fraction (the system clock).
    static double GetTimestamp();
    // GetTimestamp() minus the number in `timestamp`; "." and "," are both accepted as the decimal separator.
    // -1 when the text is not a finite decimal number.
    static float SecondsPassedFromTimestamp(const std::string& timestamp);
    // "ST", "ND", "RD" for 1, 2, 3; "TH" for every other number.
    static std::string ReturnIntegerSuffix(int number);

    // Critically damped smoothing of `current` towards `target` over about `smoothTime` seconds (omega =
    // 2 / smoothTime), the velocity carried in `velocity` between calls. Never overshoots the target. A
    // deltaTime of 0 or less leaves the value and the velocity unchanged.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
    // The same for an angle in degrees, the shortest way round (the result may leave [0, 360)).
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float deltaTime);
    // Each of x, y, z by SmoothDampAngle, the per-axis velocity in `refEuler`. Without a deltaTime, the
    // current engine's scaled frame time is used (an engine must exist).
    static eng::Vec3 SmoothDampEulerAngle(const eng::Vec3& currentEuler, const eng::Vec3& targetEuler,
                                          eng::Vec3& refEuler, float smooth);
    static eng::Vec3 SmoothDampEulerAngle(const eng::Vec3& currentEuler, const eng::Vec3& targetEuler,
                                          eng::Vec3& refEuler, float smooth, float deltaTime);

    // A frustum as six planes: xyz is the inward unit normal, w the distance term, so the signed distance of
    // a point p is dot(xyz, p) + w. The renderer's camera supplies them (or FrustumPlanes below).
    using FrustumPlaneSet = std::array<eng::Vec4, 6>;
    // The six planes of a view-projection matrix whose clip space has x, y, z in [-w, w] (OpenGL style),
    // normalised, in the order left, right, bottom, top, near, far.
    static FrustumPlaneSet FrustumPlanes(const eng::Mat4& viewProjection);
    // False as soon as the point lies behind any plane (signed distance < 0); true otherwise.
    static bool IsInFrustum(const eng::Vec3& point, const FrustumPlaneSet& planes);

    // The component-wise average; the zero vector for an empty list.
    static eng::Vec3 CenterOfVectors(std::span<const eng::Vec3> vectors);

    // The blend of two gradients at t: at every key time of both (colour keys first, then alpha keys; a time
    // already collected is taken once), both are evaluated and interpolated linearly by t; the result has one
    // colour key and one alpha key per collected time.
    static eng::Gradient LerpGradient(const eng::Gradient& a, const eng::Gradient& b, float t);
};
