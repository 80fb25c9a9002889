/*
 * Turns point paths, trails and single quads into camera-facing meshes, rebuilt on each
 * CollectDraws call. Lines and trails gather world-space points, sample a width and a colour for
 * each, and pass the three parallel arrays to BuildCameraFacingStrip; the result is emitted with
 * an identity matrix because its vertices are already in world space. Billboards instead size a
 * quad and place it with a matrix. Each renderer reuses one mesh object, so every rebuild has to
 * carry the version onward for the renderer to notice the new geometry.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

float SampleWidth(const AnimationCurve& curve, float multiplier, float t) {
    return (curve.length() == 0 ? 1.0f : curve.Evaluate(t)) * multiplier;
}

Bounds PointBounds(const std::vector<Vec3>& pts, float pad) {
    if (pts.empty()) return {};
    Vec3 mn = pts[0], mx = pts[0];
    for (const Vec3& p : pts) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Bounds::FromMinMax(mn - Vec3(pad), mx + Vec3(pad));
}

MaterialPtr LineMaterial() {
    auto m = std::make_shared<Material>(Shader::For(ShaderRole::Line));
    m->name = "Default-Line";
    return m;
}

}  // namespace

void BuildCameraFacingStrip(const std::vector<Vec3>& points, const std::vector<float>& widths,
                            const std::vector<Color>& colors, const CameraView& view, MeshData& out) {
    // Replacing the mesh resets its version to 0, so the old count is saved here and continued
    // below.
    const uint64_t version = out.version;
    out = MeshData{};
    out.name = "Strip";
    out.version = version + 1;
    // Added before the early return, so a path of fewer than two points still yields one, empty,
    // sub-mesh.
    out.submeshes.resize(1);
    const size_t n = points.size();
    if (n < 2) return;
    for (size_t i = 0; i < n; ++i) {
        // Neighbours are clamped at the ends: the first and last points follow their only segment,
        // while inner points take the direction from previous to next, which smooths the corners.
        const Vec3 prev = points[i == 0 ? 0 : i - 1];
        const Vec3 next = points[i + 1 < n ? i + 1 : n - 1];
        Vec3 tangent = next - prev;
        // Coinciding neighbours leave no direction; this and the fallbacks below keep normalize
        // from dividing by zero.
        if (glm::dot(tangent, tangent) < 1e-12f) tangent = view.forward;
        Vec3 toCamera = view.position - points[i];
        if (glm::dot(toCamera, toCamera) < 1e-12f) toCamera = -view.forward;
        Vec3 side = glm::cross(tangent, toCamera);
        // The cross product vanishes where the path runs straight towards the camera, so the
        // camera's up vector picks the side instead.
        if (glm::dot(side, side) < 1e-12f) side = glm::cross(tangent, view.up);
        if (glm::dot(side, side) < 1e-12f) side = kRight;
        side = glm::normalize(side) * (widths[i] * 0.5f);
        // Runs by point index, not by distance: five points give 0, 0.25, 0.5, 0.75 and 1. The
        // early return for n < 2 keeps the divisor above zero.
        const float v = static_cast<float>(i) / static_cast<float>(n - 1);
        const Vec3 normal = glm::normalize(toCamera);
        for (float s : {-1.0f, 1.0f}) {
            out.positions.push_back(points[i] + side * s);
            out.normals.push_back(normal);
            out.uvs.push_back({v, s < 0 ? 0.0f : 1.0f});
            out.colors.push_back(colors[i]);
        }
        if (i > 0) {
            // Point i owns vertices 2i and 2i + 1, so the segment ending at i = 1 has a = 0 and
            // gives triangles (0, 1, 3) and (0, 3, 2).
            const uint32_t a = static_cast<uint32_t>(2 * (i - 1));
            out.submeshes[0].insert(out.submeshes[0].end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    out.RecalculateBounds();
}

LineRenderer::LineRenderer() {
    SetSharedMaterial(LineMaterial());
    castShadows = false;
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || static_cast<size_t>(index) >= positions_.size()) {
        log::Warning("LineRenderer '{}': SetPosition({}) outside 0..{}; ignored", name(), index,
                     static_cast<int>(positions_.size()) - 1);
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    std::vector<Vec3> pts = positions_;
    if (!useWorldSpace)
        for (Vec3& p : pts) p = transform().TransformPoint(p);
    // Closing the loop repeats the first point, so the last segment counts towards bounds and
    // length too. Two points are left open, since closing them would only retrace the same
    // segment.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}

Bounds LineRenderer::worldBounds() const {
    // The strip reaches half its width to each side, so padding by the whole multiplier covers
    // width curve values up to 2.
    return PointBounds(WorldPositions(), widthMultiplier);
}

void LineRenderer::CollectDraws(const CameraView& view, std::vector<DrawItem>& out) {
    const std::vector<Vec3> pts = WorldPositions();
    if (pts.size() < 2) return;
    // Sample by arc length so width and colour keys land where the designer put them along the path.
    std::vector<float> along(pts.size(), 0.0f);
    // Points at x = 0, 1 and 4 get distances 0, 1 and 4, and so t = 0, 0.25 and 1.
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    // When all points coincide the length is 0; dividing by 1 instead leaves t at 0 for each.
    const float total = along.back() > 0 ? along.back() : 1.0f;
    std::vector<float> widths(pts.size());
    std::vector<Color> colors(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const float t = along[i] / total;
        widths[i] = SampleWidth(widthCurve, widthMultiplier, t);
        colors[i] = colorGradient.Evaluate(t);
    }
    BuildCameraFacingStrip(pts, widths, colors, view, *strip_);
    EmitMesh(strip_, Mat4(1.0f), out);
}

TrailRenderer::TrailRenderer() {
    SetSharedMaterial(LineMaterial());
    castShadows = false;
}

void TrailRenderer::OnEnable() {
    // Without this, a trail enabled again could stretch from its old place to the new one.
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    const double now = world().time().time();
    // Points are stored in order of birth, so checking the front is enough. This runs before the
    // emitting test, so a trail that stops emitting still fades away.
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time))
        points_.erase(points_.begin());
    if (!emitting) return;
    const Vec3 p = transform().position();
    // Distance is measured from the last stored point, not from the last frame, so slow movement
    // adds up: with the default 0.05, two steps of 0.03 along a line add a point on the second.
    if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance)
        points_.push_back({p, now});
    else
        points_.back().born = now;  // the head stays where the object is
}

Bounds TrailRenderer::worldBounds() const {
    std::vector<Vec3> pts;
    for (auto& p : points_) pts.push_back(p.position);
    return PointBounds(pts, widthMultiplier);
}

void TrailRenderer::CollectDraws(const CameraView& view, std::vector<DrawItem>& out) {
    if (points_.size() < 2) return;
    std::vector<Vec3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    const size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& p = points_[n - 1 - i];  // head first
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        pts.push_back(p.position);
        widths.push_back(SampleWidth(widthCurve, widthMultiplier, t));
        colors.push_back(colorGradient.Evaluate(t));
    }
    BuildCameraFacingStrip(pts, widths, colors, view, *strip_);
    EmitMesh(strip_, Mat4(1.0f), out);
}

Billboard::Billboard() {
    auto m = std::make_shared<Material>(Shader::For(ShaderRole::Billboard));
    m->name = "Default-Billboard";
    SetSharedMaterial(m);
    castShadows = false;
}

Bounds Billboard::worldBounds() const {
    // A uniform scale s has length s times the square root of 3, which the divisor removes. A 1 x
    // 1 quad at scale 2 gets a radius of about 1.41, half its diagonal, so the box holds it
    // whichever way it turns.
    const float r = glm::length(size) * 0.5f * glm::length(transform().lossyScale()) / 1.7320508f;
    return {transform().position(), Vec3(r)};
}

void Billboard::CollectDraws(const CameraView& view, std::vector<DrawItem>& out) {
    const Vec3 centre = transform().position();
    Vec3 toCamera = view.position - centre;
    if (lockUpAxis) toCamera.y = 0.0f;
    // Nothing is left to normalise when the camera sits at the centre or, with the up axis locked,
    // straight above or below it.
    if (glm::dot(toCamera, toCamera) < 1e-10f) toCamera = -view.forward;
    // The quad faces -Z, so look along -toCamera.
    const Quat rot = LookRotation(-glm::normalize(toCamera), lockUpAxis ? kUp : view.up);
    const Vec3 s = transform().lossyScale();
    // The fresh quad brings its own version along, so the old one is kept and raised after the
    // copy.
    const uint64_t version = quad_->version;
    *quad_ = *Mesh::Quad(size * Vec2(s.x, s.y));
    for (Color& c : quad_->colors) c = color;
    quad_->version = version + 1;
    // The matrix holds no scale because the quad's size already includes it.
    EmitMesh(quad_, glm::translate(Mat4(1.0f), centre) * glm::mat4_cast(rot), out);
}

}  // namespace eng
