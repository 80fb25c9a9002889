/*
 * Ties the route components and the records nested in DynamicObjectsEditor to the names used in
 * data. The records are registered from the inside out: a point, then the group that lists points,
 * then the component that lists groups.
 */
#include "levels/RegisterWaypointTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "levels/DynamicObjectsEditor.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"

void RegisterWaypointTypes(eng::TypeRegistry& r) {
    r.Component<Waypoint>("Waypoint")
        .Field("changeCameraAngle", &Waypoint::changeCameraAngle)
        .Field("jump", &Waypoint::jump);
    r.Component<WaypointsManager>("WaypointsManager")
        .Field("useCurvedPath", &WaypointsManager::useCurvedPath);
    r.Record<DynamicObjectsEditor::DynamicPoint>("DynamicPoint")
        .Field("position", &DynamicObjectsEditor::DynamicPoint::position)
        .Field("done", &DynamicObjectsEditor::DynamicPoint::done);
    r.Record<DynamicObjectsEditor::DynamicGroup>("DynamicGroup")
        .Field("dynamicPoints", &DynamicObjectsEditor::DynamicGroup::dynamicPoints)
        .Field("prefab", &DynamicObjectsEditor::DynamicGroup::prefab)
        .Field("pointColor", &DynamicObjectsEditor::DynamicGroup::pointColor)
        .Field("dynamicLoadDistance", &DynamicObjectsEditor::DynamicGroup::dynamicLoadDistance);
    // Keys are matched as text, so "EditGroup" keeps its capital letter, like the member, although
    // its neighbour "groups" is in lower case.
    r.Component<DynamicObjectsEditor>("DynamicObjectsEditor")
        .Field("groups", &DynamicObjectsEditor::groups)
        .Field("EditGroup", &DynamicObjectsEditor::EditGroup);
}
