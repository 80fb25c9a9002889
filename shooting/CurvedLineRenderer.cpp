/*
 * Turns the positions of the point objects into a smoothed polyline, and on request into a mesh
 * frozen as one camera sees it. GetPoints refills linePositions, SetPointsToLine compares them
 * with the positions of the last rebuild, and ApplySmoothed passes them through the smoother to
 * the line renderer. The bake reads the smoothed vertices back from that renderer, not from
 * linePositions, so ApplySmoothed has to run before BuildStrip. ClearLine empties all of these
 * stages together, while AnimateLine and HideLines touch only the material.
 */
#include "shooting/CurvedLineRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/LineSmoother.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "shooting/CameraManager.h"

void CurvedLineRenderer::Start() {
    if (!lineRenderer) lineRenderer = GetComponent<eng::LineRenderer>();
}

void CurvedLineRenderer::Update() {
    if (!realtimeMode) return;
    GetPoints();
    SetPointsToLine();
}

// Serves callers that need the line while realtimeMode is off. It still goes through the movement
// test, so unmoved points cause no rebuild.
void CurvedLineRenderer::CalculateLine() {
    GetPoints();
    SetPointsToLine();
}

void CurvedLineRenderer::GetPoints() {
    // Dead references are skipped below, so an index here need not match the same index in
    // linePoints.
    linePositions.clear();
    for (const auto& p : linePoints)
        if (CurvedLinePoint* point = p.get()) linePositions.push_back(point->transform().position());
}

void CurvedLineRenderer::ApplySmoothed() {
    if (eng::LineRenderer* line = lineRenderer.get())
        line->SetPositions(LineSmoother::SmoothLine(linePositions, lineSegmentSize));
}

void CurvedLineRenderer::SetPointsToLine() {
    // A changed count resets the cache to zeros, so each point away from the world origin counts
    // as moved. Going from 3 to 4 points with one at (2, 0, 5) gives a distance of about 5.39 and
    // forces a rebuild.
    if (relativeLinePositionsOld.size() != linePositions.size())
        relativeLinePositionsOld.assign(linePositions.size(), eng::Vec3{0.0f});
    bool moved = false;
    for (size_t j = 0; j < linePositions.size(); ++j) {
        // The old position is kept when the step is too small, so slow drift adds up: 0.000004 per
        // frame passes the threshold on the third frame, at 0.000012.
        if (glm::distance(linePositions[j], relativeLinePositionsOld[j]) < kMoveEpsilon) continue;
        relativeLinePositionsOld[j] = linePositions[j];
        moved = true;
    }
    if (moved) ApplySmoothed();
}

void CurvedLineRenderer::ClearLine() {
    if (linePoints.empty()) return;
    for (const auto& p : linePoints)
        if (CurvedLinePoint* point = p.get()) world().Destroy(&point->gameObject());
    linePoints.clear();
    GetPoints();
    relativeLinePositionsOld.clear();
    // Emptied here directly, because SetPointsToLine never rebuilds for an empty list and the old
    // curve would stay visible.
    if (eng::LineRenderer* line = lineRenderer.get()) line->SetPositionCount(0);
}

void CurvedLineRenderer::AnimateLine() {
    eng::MeshRenderer* baked = outputMeshRenderer.get();
    eng::RenderComponent* target = realtimeMode ? static_cast<eng::RenderComponent*>(lineRenderer.get())
                                                : static_cast<eng::RenderComponent*>(baked);
    if (!target) return;
    eng::MaterialPtr m = target->material();
    if (!m) return;
    eng::Vec2 offset = m->GetTextureOffset("_MainTex");
    offset.x += 3.0f * world().time().deltaTime();
    m->SetTextureOffset("_MainTex", offset);
}

void CurvedLineRenderer::HideLines() {
    eng::MeshRenderer* baked = outputMeshRenderer.get();
    eng::MaterialPtr m = baked ? baked->material() : nullptr;
    if (!m) {
        gameObject().SetActive(false);
        return;
    }
    // Two running fades would both write the same alpha, so the earlier one ends first.
    hideTween_.Kill();
    eng::WeakRef<CurvedLineRenderer> self(this);
    hideTween_ = eng::Tween::To([m] { return m->GetColor("_TintColor").a; },
                                [m](float a) {
                                    eng::Color c = m->GetColor("_TintColor");
                                    c.a = a;
                                    m->SetColor("_TintColor", c);
                                },
                                0.0f, kHideSeconds)
                     .SetIgnoreTimeScale()
                     .OnComplete([self] {
                         if (CurvedLineRenderer* line = self.get()) line->gameObject().SetActive(false);
                     });
}

void CurvedLineRenderer::GetLineReady() {
    gameObject().SetActive(true);
    if (eng::MeshRenderer* baked = outputMeshRenderer.get())
        if (eng::MaterialPtr m = baked->material())
            m->SetColor("_TintColor", {1.0f, 1.0f, 1.0f, 20.0f / 255.0f});
    BakeMeshRuntime();
}

void CurvedLineRenderer::BakeMeshRuntime() {
    // The flag goes up before the routine starts, so a second call during its two-frame wait
    // starts no second bake.
    if (meshBaked) return;
    meshBaked = true;
    GetPoints();
    eng::Camera* cam = nullptr;
    if (CameraManager* cm = CameraManager::instance) cam = cm->mainCamera.get();
    StartRoutine(BakeRoutine(cam));
    relativeLinePositions.assign(linePositions.size(), eng::Vec3{0.0f});
}

// Uses linePositions as last read, so they must be current before the call.
void CurvedLineRenderer::BakeMesh(eng::Camera* mainCam) {
    StartRoutine(BakeRoutine(mainCam));
}

std::shared_ptr<eng::MeshData> CurvedLineRenderer::BuildStrip(eng::Camera& camera) const {
    auto mesh = std::make_shared<eng::MeshData>();
    eng::LineRenderer* line = lineRenderer.get();
    if (!line) return mesh;
    const std::vector<eng::Vec3> points = line->WorldPositions();
    const size_t n = points.size();
    std::vector<float> widths(n);
    std::vector<eng::Color> colors(n);
    float total = 0.0f;
    std::vector<float> along(n, 0.0f);
    // Running length up to each point. Points at x = 0, 1 and 4 give 0, 1 and 4, so t becomes 0,
    // 0.25 and 1; a line of zero length uses t = 0 rather than dividing by zero.
    for (size_t i = 1; i < n; ++i) along[i] = total += glm::distance(points[i - 1], points[i]);
    for (size_t i = 0; i < n; ++i) {
        const float t = total > 0.0f ? along[i] / total : 0.0f;
        widths[i] = (line->widthCurve.length() ? line->widthCurve.Evaluate(t) : 1.0f) * line->widthMultiplier;
        colors[i] = line->colorGradient.Evaluate(t);
    }
    eng::CameraView view;
    view.position = camera.transform().position();
    view.forward = camera.transform().forward();
    view.up = camera.transform().up();
    eng::BuildCameraFacingStrip(points, widths, colors, view, *mesh);
    return mesh;
}

void CurvedLineRenderer::BakeMeshNow(eng::Camera* camera) {
    if (!camera) return;
    std::shared_ptr<eng::MeshData> mesh = BuildStrip(*camera);
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    if (eng::MeshFilter* f = outputMeshFilter.get()) f->mesh = mesh;
}

eng::Routine CurvedLineRenderer::BakeRoutine(eng::WeakRef<eng::Camera> camera) {
    ApplySmoothed();
    co_await eng::EndOfFrame();
    co_await eng::EndOfFrame();
    // Resolved only after the waits, since the camera may be destroyed meanwhile; in that case the
    // live line stays as it is.
    eng::Camera* cam = camera.get();
    if (!cam) co_return;
    std::shared_ptr<eng::MeshData> mesh = BuildStrip(*cam);
    // The strip is built in world space; the mesh is drawn through this object's placement, so every vertex
    // goes back through the inverse of the whole world matrix (rotation about any axes and scale alike).
    const eng::Mat4 toLocal = transform().worldToLocalMatrix();
    for (eng::Vec3& v : mesh->positions) v = eng::Vec3(toLocal * eng::Vec4(v, 1.0f));
    // Normals need the inverse transpose to stay perpendicular under uneven scale. For an object
    // scaled by 2 along x, the world normal (0.707, 0.707, 0) becomes (0.894, 0.447, 0) after
    // normalizing.
    const glm::mat3 normalToLocal = glm::transpose(glm::inverse(glm::mat3(toLocal)));
    for (eng::Vec3& nrm : mesh->normals) nrm = glm::normalize(normalToLocal * nrm);
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    if (eng::MeshFilter* f = outputMeshFilter.get()) f->mesh = mesh;
    if (eng::LineRenderer* line = lineRenderer.get()) line->SetEnabled(false);
    SetEnabled(false);
}
