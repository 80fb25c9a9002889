#pragma once
// Camera-facing strips: LineRenderer (a polyline the game sets, e.g. the aimed bullet's path), TrailRenderer
// (a ribbon left behind a moving object) and Billboard (a camera-facing textured quad, sprites in 3D).
//
// Width and colour are sampled along the strip's normalised length (0 at the first point, 1 at the last):
// width = widthCurve(t) * widthMultiplier (an empty curve counts as 1), colour = colorGradient(t) * the
// material's _Color. Geometry is rebuilt for each camera from the current data; building never changes state.
// The trail samples its object's position in LateUpdate (game time, so slow motion stretches it) and drops
// points older than `time`. Main thread only.
#include <vector>

#include "engine/core/Curve.h"
#include "engine/render/RenderComponent.h"

namespace eng {

// Builds a camera-facing strip through `points` (world space) into `out` (replaced).
void BuildCameraFacingStrip(const std::vector<Vec3>& points, const std::vector<float>& widths,
                            const std::vector<Color>& colors, const CameraView& view, MeshData& out);

class LineRenderer : public RenderComponent {
public:
    LineRenderer();

    bool useWorldSpace = true;
    bool loop = false;
    AnimationCurve widthCurve;
    float widthMultiplier = 0.1f;
    Gradient colorGradient;

    void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    void SetPosition(int index, const Vec3& p);
    void SetPositionCount(int count) { positions_.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    const std::vector<Vec3>& positions() const { return positions_; }
    // The points in world space (applying the transform when !useWorldSpace).
    std::vector<Vec3> WorldPositions() const;

    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;

private:
    std::vector<Vec3> positions_;
    MeshPtr strip_ = std::make_shared<MeshData>();
};

class TrailRenderer : public RenderComponent {
public:
    TrailRenderer();

    float time = 0.5f;  // seconds a point lives
    float minVertexDistance = 0.05f;
    AnimationCurve widthCurve;  // t = 0 at the head (newest), 1 at the tail
    float widthMultiplier = 0.15f;
    Gradient colorGradient;
    bool emitting = true;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vec3 GetPosition(int index) const { return points_[static_cast<size_t>(index)].position; }

    void OnEnable() override;
    void LateUpdate() override;
    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;

private:
    struct Point {
        Vec3 position;
        double born;
    };
    std::vector<Point> points_;  // oldest first
    MeshPtr strip_ = std::make_shared<MeshData>();
};

class Billboard : public RenderComponent {
public:
    Billboard();

    Vec2 size{1.0f, 1.0f};
    Color color = Color::White();
    // Turn only about world Y (trees, signs) instead of facing the camera fully.
    bool lockUpAxis = false;

    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;

private:
    MeshPtr quad_ = std::make_shared<MeshData>();
};

}  // namespace eng
