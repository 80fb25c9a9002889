#pragma once
// Stateless helpers shared by the whole game: number-list text, timestamps, angle smoothing, frustum tests,
// world-to-canvas conversions, vector averages and gradient blends.
//
// The number-list text ("0,1,2,-1") is how the level queue and other lists are saved; timestamps are seconds
// since 1970-01-01 UTC as decimal text. All functions are static and keep no state, except the velocity a
// caller passes to the smoothing functions to carry it across frames. Main thread only where the engine's
// frame time is read (the SmoothDamp overloads without an explicit deltaTime).
//
// World to canvas: a camera gives screen pixels with the origin at the BOTTOM-LEFT (Camera.h, a frame of
// Screen::width() x Screen::height()); the UI reads pixels with the origin at the TOP-LEFT, y down, in the
// UiSystem's screen size (RectTransform.h). The conversions below map one onto the other (a flip of y,
// and a proportional scale should the two sizes differ) and then use the rectangle's last layout
// (RectTransform::ScreenToLocal; the UiSystem lays out every frame; a rectangle never laid out is laid out
// once on the spot). The engine's canvases are screen-space overlays, so the UI camera taken by these calls
// does not change the screen-to-canvas step: a null UI camera is the overlay canvas, and a UI camera that
// exists sees the same pixels. GetAnchoredPositionFromWorldPoint uses its UI camera for the projection too.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
class Canvas;
class RectTransform;
}  // namespace eng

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
    // The same spring for a 2D vector (the touch input's joystick and drag). It stops on the target once a
    // step ends beyond it, seen from where the step started (a vector can pass its target sideways).
    static eng::Vec2 SmoothDamp(eng::Vec2 current, eng::Vec2 target, eng::Vec2& velocity, float smoothTime,
                                float deltaTime);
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

    // The same against the six planes of a camera (Camera::frustumPlanes()).
    static bool IsInFrustum(const eng::Vec3& point, const eng::Camera& cam);

    // `worldPos` projected to the screen by `worldCam`, as a local point of the canvas's rectangle (origin at
    // its pivot, canvas units, y up); zero when the conversion fails (no rectangle, or a degenerate one; one
    // log line).
    static eng::Vec2 WorldToCanvasPoint(const eng::Canvas& canvas, const eng::Vec3& worldPos,
                                        const eng::Camera& worldCam, const eng::Camera* uiCam = nullptr);
    // Places `rectToAlign` so that its pivot sits on the screen where `worldCam` shows `worldPos`: the point
    // in the rectangle of the canvas above it becomes its position (x, y). In this engine a rectangle is
    // placed by its anchoredPosition (its Transform's localPosition is not used), so that is what is set;
    // the pivot lands on the same canvas point whatever the anchors. Nothing changes (one log line) when the
    // rectangle has no canvas above it or the conversion fails.
    static void AllignRectToWorldPoint(eng::RectTransform& rectToAlign, const eng::Vec3& worldPos,
                                       const eng::Camera& worldCam, const eng::Camera* uiCam = nullptr);
    // `worldPosition` as a local point of `rect`, projected by the UI camera of the camera rig; with no UI
    // camera given, Camera::main() projects. Zero when there is no camera or the conversion fails (one log
    // line).
    static eng::Vec2 GetAnchoredPositionFromWorldPoint(const eng::RectTransform& rect,
                                                       const eng::Vec3& worldPosition,
                                                       const eng::Camera* uiCam = nullptr);

    // The component-wise average; the zero vector for an empty list.
    static eng::Vec3 CenterOfVectors(std::span<const eng::Vec3> vectors);

    // The blend of two gradients at t: at every key time of both (colour keys first, then alpha keys; a time
    // already collected is taken once), both are evaluated and interpolated linearly by t; the result has one
    // colour key and one alpha key per collected time.
    static eng::Gradient LerpGradient(const eng::Gradient& a, const eng::Gradient& b, float t);
};
