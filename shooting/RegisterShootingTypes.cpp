/*
 * Makes five shooting components known to the type registry, each under a string name and with its
 * own set of editable members. Nothing is created here; the function only fills the registry it is
 * given.
 */
#include "shooting/RegisterShootingTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "shooting/CurvedLinePoint.h"
#include "shooting/CurvedLineRenderer.h"
#include "shooting/DrawManager.h"
#include "shooting/PathHint.h"
#include "shooting/TimeManager.h"

// Each string is a key that template data must match, separate from the C++ member beside it:
// renaming a member leaves templates valid, while changing a string cuts off those that use it.
void RegisterShootingTypes(eng::TypeRegistry& r) {
    // Registered by name alone, with no fields for a template to set.
    r.Component<TimeManager>("TimeManager");
    r.Component<CurvedLinePoint>("CurvedLinePoint")
        .Field("showGizmo", &CurvedLinePoint::showGizmo)
        .Field("gizmoSize", &CurvedLinePoint::gizmoSize)
        .Field("gizmoColor", &CurvedLinePoint::gizmoColor);
    // gizmoSize and gizmoColor repeat keys of CurvedLinePoint, but here they bind to this class's
    // own members.
    r.Component<CurvedLineRenderer>("CurvedLineRenderer")
        .Field("lineSegmentSize", &CurvedLineRenderer::lineSegmentSize)
        .Field("realtimeMode", &CurvedLineRenderer::realtimeMode)
        .Field("showGizmos", &CurvedLineRenderer::showGizmos)
        .Field("gizmoSize", &CurvedLineRenderer::gizmoSize)
        .Field("gizmoColor", &CurvedLineRenderer::gizmoColor)
        .Field("outputMeshFilter", &CurvedLineRenderer::outputMeshFilter)
        .Field("outputMeshRenderer", &CurvedLineRenderer::outputMeshRenderer)
        .Field("lineRenderer", &CurvedLineRenderer::lineRenderer);
    // The key drawMaxLenght is spelled as the member is; data must use that same spelling.
    r.Component<DrawManager>("DrawManager")
        .Field("drawDelay", &DrawManager::drawDelay)
        .Field("drawHeight", &DrawManager::drawHeight)
        .Field("drawMaxLenght", &DrawManager::drawMaxLenght)
        .Field("drawedLine", &DrawManager::drawedLine)
        .Field("pointPrefab", &DrawManager::pointPrefab)
        .Field("drawEnabled", &DrawManager::drawEnabled);
    r.Component<PathHint>("PathHint")
        .Field("drawManager", &PathHint::drawManager)
        .Field("hintLine", &PathHint::hintLine);
}
