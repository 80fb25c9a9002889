#pragma once
// One point of a drawn line: its object's world position is the point. The gizmo fields are the scene
// editor's drawing aids and carry no behaviour.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class CurvedLinePoint : public eng::Component {
public:
    bool showGizmo = true;
    float gizmoSize = 0.1f;
    eng::Color gizmoColor{1.0f, 0.0f, 0.0f, 0.5f};
};
