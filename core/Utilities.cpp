#include "core/Utilities.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

// Writing the separator before every number but the first avoids a trailing comma: {3, -1} gives
// "3,-1". An empty list gives "", which the import functions read as none, not as an empty list.
std::string Utilities::ExportNumbersToString(std::span<const int> numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(numbers[i]);
    }
    return out;
}

// Cuts one piece per turn, from `start` to the next comma or to the end of the text. For "4,-2"
// the pieces are "4" and "-2". For "4," the second piece is empty, so the whole text is refused;
// numbers already read are dropped with it.
std::optional<std::vector<int>> Utilities::TryImportNumbersFromString(std::string_view data) {
    if (data.empty()) return std::nullopt;
    std::vector<int> numbers;
    size_t start = 0;
    while (true) {
        const size_t comma = data.find(',', start);
        const size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - start;
        const std::string_view piece = data.substr(start, length);
        int value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // std::from_chars stops at the first character it cannot use and still reports success, so
        // "12x" reads 12. Comparing `end` with the end of the piece is what refuses it. A number
        // outside the int range is caught through `ec`.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        numbers.push_back(value);
        if (comma == std::string_view::npos) break;
        // The comma lies inside the text, so `start` is at most data.size() and substr stays in
        // range even after a trailing comma.
        start = comma + 1;
    }
    return numbers;
}

std::optional<std::vector<int>> Utilities::ImportNumbersFromString(std::string_view data) {
    auto numbers = TryImportNumbersFromString(data);
    // Empty text stays out of the log because it stands for a list that was never filled, not for
    // malformed data.
    if (!numbers && !data.empty())
        eng::log::Warning("number list \"{}\" is not decimal integers joined by \",\"; no numbers read",
                          data);
    return numbers;
}

double Utilities::GetTimestamp() {
    // A duration counted in double keeps the fraction of a second that a cast to whole seconds
    // would cut off.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

namespace {

// The whole text (spaces around it allowed) as a finite decimal number.
std::optional<double> ParseDecimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also accepts words such as "inf" and "nan", hence the finite check after the
    // usual test that the whole text was consumed.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

float Utilities::SecondsPassedFromTimestamp(const std::string& timestamp) {
    // The text is tried as it stands first. "12,5" fails here because parsing stops at the comma,
    // then passes as "12.5" below. "1,234.5" fails both times, since the swap leaves two points.
    std::optional<double> value = ParseDecimal(timestamp);
    if (!value) {
        // Timestamps written where "," is the decimal separator.
        std::string swapped = timestamp;
        std::replace(swapped.begin(), swapped.end(), ',', '.');
        value = ParseDecimal(swapped);
    }
    if (!value) return -1.0f;
    // The subtraction must happen in double. Near 1.7 billion seconds neighbouring floats are 128
    // apart, so narrowing either operand first would lose short intervals.
    return static_cast<float>(GetTimestamp() - *value);
}

std::string Utilities::ReturnIntegerSuffix(int number) {
    switch (number) {
        case 1: return "ST";
        case 2: return "ND";
        case 3: return "RD";
        default: return "TH";
    }
}

namespace {

// Whether a step from `current` ended at or beyond `target`. A number passes it by crossing it (a step that
// starts on the target counts as passing when it does not rise above it); a vector passes it when it ends on
// the far side of the plane through the target, across the way it was heading.
bool PassedTarget(float current, float target, float output) {
    return (target - current > 0.0f) == (output > target);
}
bool PassedTarget(eng::Vec2 current, eng::Vec2 target, eng::Vec2 output) {
    return glm::dot(target - current, output - target) > 0.0f;
}

// A critically damped spring (omega = 2 / smoothTime) integrated exactly for a constant target; the
// exponential is the usual rational approximation of exp(-omega * dt). The one spring of the game.
template <class V>
V SpringStep(V current, V target, V& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const V change = current - target;
    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V output = target + (change + temp) * decay;
    // Never overshoot: a big step lands on the target and stops there.
    if (PassedTarget(current, target, output)) {
        output = target;
        velocity = (output - target) / deltaTime;
    }
    return output;
}

}  // namespace

float Utilities::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return SpringStep(current, target, velocity, smoothTime, deltaTime);
}

eng::Vec2 Utilities::SmoothDamp(eng::Vec2 current, eng::Vec2 target, eng::Vec2& velocity, float smoothTime,
                                float deltaTime) {
    return SpringStep(current, target, velocity, smoothTime, deltaTime);
}

// Moves the target instead of wrapping the value: from 350 to 10 the difference is 20, so the
// damping runs towards 370. The velocity therefore keeps its sign across the 0/360 seam.
float Utilities::SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float deltaTime) {
    return SmoothDamp(current, current + eng::DeltaAngle(current, target), velocity, smoothTime, deltaTime);
}

eng::Vec3 Utilities::SmoothDampEulerAngle(const eng::Vec3& currentEuler, const eng::Vec3& targetEuler,
                                          eng::Vec3& refEuler, float smooth) {
    return SmoothDampEulerAngle(currentEuler, targetEuler, refEuler, smooth,
                                eng::Engine::Current().time().deltaTime());
}

// The axes are damped independently, so each component of `refEuler` belongs to one axis and must
// not be shared with another rotation.
eng::Vec3 Utilities::SmoothDampEulerAngle(const eng::Vec3& currentEuler, const eng::Vec3& targetEuler,
                                          eng::Vec3& refEuler, float smooth, float deltaTime) {
    return {SmoothDampAngle(currentEuler.x, targetEuler.x, refEuler.x, smooth, deltaTime),
            SmoothDampAngle(currentEuler.y, targetEuler.y, refEuler.y, smooth, deltaTime),
            SmoothDampAngle(currentEuler.z, targetEuler.z, refEuler.z, smooth, deltaTime)};
}

// The matrix is indexed as m[column][row], so each row is gathered across four columns. The left
// plane comes from -w <= x, that is w + x >= 0, hence r3 + r0. With the identity matrix it is (1,
// 0, 0, 1), and a point at x = -2 gets -1, outside.
Utilities::FrustumPlaneSet Utilities::FrustumPlanes(const eng::Mat4& m) {
    // Gribb & Hartmann: each plane is the fourth row of the matrix plus or minus one of the other rows.
    const eng::Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const eng::Vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const eng::Vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const eng::Vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    FrustumPlaneSet planes{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (eng::Vec4& p : planes) {
        // Only xyz sets the length, but w is divided as well, so that dot + w becomes a true
        // distance. A plane with no normal is left alone to avoid dividing by zero.
        const float len = glm::length(eng::Vec3(p));
        if (len > 0.0f) p /= len;
    }
    return planes;
}

// A point exactly on a plane has distance 0 and counts as inside.
bool Utilities::IsInFrustum(const eng::Vec3& point, const FrustumPlaneSet& planes) {
    for (const eng::Vec4& p : planes)
        if (glm::dot(eng::Vec3(p), point) + p.w < 0.0f) return false;
    return true;
}

eng::Vec3 Utilities::CenterOfVectors(std::span<const eng::Vec3> vectors) {
    // Without this return the division by a size of zero would give NaN components.
    if (vectors.empty()) return eng::Vec3(0.0f);
    eng::Vec3 sum(0.0f);
    for (const eng::Vec3& v : vectors) sum += v;
    return sum / static_cast<float>(vectors.size());
}

// The two gradients may have different key times, so neither key list can be blended directly.
// Sampling both at the union of their times gives matching pairs.
eng::Gradient Utilities::LerpGradient(const eng::Gradient& a, const eng::Gradient& b, float t) {
    std::vector<float> times;
    // Times are compared exactly, so two that differ by a rounding error both stay. The list keeps
    // the order of collection, not of time.
    auto collect = [&](float time) {
        if (std::find(times.begin(), times.end(), time) == times.end()) times.push_back(time);
    };
    for (const auto& k : a.colorKeys()) collect(k.time);
    for (const auto& k : b.colorKeys()) collect(k.time);
    for (const auto& k : a.alphaKeys()) collect(k.time);
    for (const auto& k : b.alphaKeys()) collect(k.time);
    std::vector<eng::GradientColorKey> colors;
    std::vector<eng::GradientAlphaKey> alphas;
    for (float time : times) {
        const eng::Color c = eng::Color::Lerp(a.Evaluate(time), b.Evaluate(time), t);
        // Opacity travels in the separate alpha key, so the colour key is given a neutral alpha of
        // 1.
        colors.push_back({eng::Color(c.r, c.g, c.b, 1.0f), time});
        alphas.push_back({c.a, time});
    }
    return eng::Gradient(std::move(colors), std::move(alphas));
}

bool Utilities::IsInFrustum(const eng::Vec3& point, const eng::Camera& cam) {
    for (const eng::Plane& p : cam.frustumPlanes())
        if (p.GetDistanceToPoint(point) < 0.0f) return false;
    return true;
}

namespace {

// A camera's screen point (pixels, bottom-left origin, Screen-sized frame) as a UI pixel (top-left origin,
// y down, the UiSystem's screen size).
eng::Vec2 CameraPixelsToUiPixels(const eng::Vec3& screen) {
    const eng::Vec2 cameraFrame{static_cast<float>(eng::Screen::width()),
                                static_cast<float>(eng::Screen::height())};
    const eng::UiSystem* ui = eng::UiSystem::Current();
    // Without a UiSystem both frames are the same, the scale is 1 and only the flip of y remains.
    // For a 1920x1080 camera frame and a 960x540 UI, the point (480, 270) becomes (240, 540 - 135)
    // = (240, 405).
    const eng::Vec2 uiFrame = ui ? ui->screenSize() : cameraFrame;
    const eng::Vec2 s = uiFrame / cameraFrame;
    return {screen.x * s.x, uiFrame.y - screen.y * s.y};
}

// The local point of `rect` under the screen point where `cam` shows `worldPos`; false when the rectangle
// cannot map screen points (never laid out and no UiSystem to do it, or a zero scale).
bool WorldToRectLocal(const eng::RectTransform& rect, const eng::Vec3& worldPos, const eng::Camera& cam,
                      eng::Vec2& local) {
    if (!rect.laidOut()) {
        if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->Layout();
    }
    return rect.ScreenToLocal(CameraPixelsToUiPixels(cam.WorldToScreenPoint(worldPos)), local);
}

}  // namespace

eng::Vec2 Utilities::WorldToCanvasPoint(const eng::Canvas& canvas, const eng::Vec3& worldPos,
                                        const eng::Camera& worldCam, const eng::Camera* /*uiCam*/) {
    const eng::RectTransform* rect = canvas.rectTransform();
    eng::Vec2 local{0.0f};
    if (!rect || !WorldToRectLocal(*rect, worldPos, worldCam, local)) {
        eng::log::Warning("canvas \"{}\" cannot map screen points (no layout yet?); using the canvas centre",
                          canvas.gameObject().name());
        // Returns a fresh zero, so the result does not depend on what a failed conversion left in
        // `local`.
        return eng::Vec2{0.0f};
    }
    return local;
}

// Works by a difference: if the pivot is now at (10, 20) in the parent and the point is at (50,
// 50), anchoredPosition grows by (40, 30). The canvas is looked up only to require one above; the
// numbers come from the direct parent, which must itself have a RectTransform.
void Utilities::AllignRectToWorldPoint(eng::RectTransform& rectToAlign, const eng::Vec3& worldPos,
                                       const eng::Camera& worldCam, const eng::Camera* /*uiCam*/) {
    eng::Transform* parentTransform = rectToAlign.transform().parent();
    const eng::Canvas* canvas =
        parentTransform ? parentTransform->gameObject().GetComponentInParent<eng::Canvas>() : nullptr;
    const eng::RectTransform* parent =
        parentTransform ? parentTransform->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    eng::Vec2 local{0.0f};
    if (!canvas || !parent || !WorldToRectLocal(*parent, worldPos, worldCam, local)) {
        eng::log::Warning("rectangle \"{}\" is not under a laid-out canvas; it keeps its position",
                          rectToAlign.gameObject().name());
        return;
    }
    // The pivot sits at PivotIn(parent rect), which moves one for one with anchoredPosition. The point is
    // taken in the parent's rectangle: for a rectangle placed directly on the canvas that is the canvas's.
    rectToAlign.anchoredPosition += local - rectToAlign.PivotIn(parent->rect());
}

// The result is measured in `rect` itself, as an offset from its own pivot, whereas
// AllignRectToWorldPoint measures in the parent.
eng::Vec2 Utilities::GetAnchoredPositionFromWorldPoint(const eng::RectTransform& rect,
                                                       const eng::Vec3& worldPosition,
                                                       const eng::Camera* uiCam) {
    const eng::Camera* cam = uiCam ? uiCam : eng::Camera::main();
    eng::Vec2 local{0.0f};
    if (!cam) {
        eng::log::Warning("no camera to project a world point for \"{}\"; using its pivot",
                          rect.gameObject().name());
        return local;
    }
    if (!WorldToRectLocal(rect, worldPosition, *cam, local)) {
        eng::log::Warning("rectangle \"{}\" cannot map screen points (no layout yet?); using its pivot",
                          rect.gameObject().name());
        return eng::Vec2{0.0f};
    }
    return local;
}
