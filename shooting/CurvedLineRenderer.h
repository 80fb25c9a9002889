#pragma once
// A line through a list of point objects, smoothed into a curve (LineSmoother, vertices about
// lineSegmentSize apart) and shown by the polyline renderer on the same object; it can be baked into a still
// mesh that keeps the look the line had from one camera.
//
// Every frame while realtimeMode is on the point positions are read again; the line is rebuilt only when a
// point moved by at least kMoveEpsilon, so a still line costs one comparison per point. A bake (BakeMesh,
// BakeMeshRuntime) sets the smoothed points, waits out the end of this frame and of the next, then builds the
// camera-facing strip as the camera sees it, expresses it in this object's local space (through the inverse
// of the object's world matrix, so any rotation and scale is undone) and hands it to outputMeshFilter; the
// polyline renderer and this component then switch off for good. The texture scroll (AnimateLine) runs on
// game time, the fade of HideLines on real time. Main thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "shooting/CurvedLinePoint.h"

namespace eng {
class Camera;
class LineRenderer;
class MeshFilter;
class MeshRenderer;
struct MeshData;
}  // namespace eng

class CurvedLineRenderer : public eng::Component {
public:
    static constexpr float kMoveEpsilon = 0.00001f;
    static constexpr float kHideSeconds = 0.35f;

    float lineSegmentSize = 0.15f;
    bool realtimeMode = true;
    bool showGizmos = true;
    float gizmoSize = 0.1f;
    eng::Color gizmoColor{1.0f, 0.0f, 0.0f, 0.5f};
    std::vector<eng::WeakRef<CurvedLinePoint>> linePoints;
    eng::WeakRef<eng::MeshFilter> outputMeshFilter;
    eng::WeakRef<eng::MeshRenderer> outputMeshRenderer;
    // Found on this object when the component starts (when not set in data).
    eng::WeakRef<eng::LineRenderer> lineRenderer;

    std::vector<eng::Vec3> linePositions;
    std::vector<eng::Vec3> relativeLinePositions;
    std::vector<eng::Vec3> relativeLinePositionsOld;
    bool meshBaked = false;

    void CalculateLine();
    // linePositions = the world position of every point still alive, in list order.
    void GetPoints();
    // Rebuilds the drawn line when a point moved since the last rebuild.
    void SetPointsToLine();
    // Destroys the point objects and empties the line; nothing happens without points.
    void ClearLine();
    // Scrolls the line's texture sideways by 3 × the frame's game time.
    void AnimateLine();
    // Fades the baked mesh's "_TintColor" alpha to 0, then deactivates this object.
    void HideLines();
    // Shows the object, sets the baked mesh's tint to a faint white and bakes the line from the main camera.
    void GetLineReady();
    void BakeMeshRuntime();
    void BakeMesh(eng::Camera* mainCam);
    // Bakes at once, with the strip left in world space (the object's placement is not applied).
    void BakeMeshNow(eng::Camera* camera);

    // The strip of the line as `camera` sees it, in world space (empty without a line renderer or camera).
    std::shared_ptr<eng::MeshData> BuildStrip(eng::Camera& camera) const;

    void Start() override;
    void Update() override;

private:
    eng::Routine BakeRoutine(eng::WeakRef<eng::Camera> camera);
    void ApplySmoothed();
    eng::TweenHandle hideTween_;
};
