#pragma once
// Lets templates name the route classes (Waypoint, WaypointsManager, DynamicObjectsEditor) and set their
// editor fields.
namespace eng {
class TypeRegistry;
}

void RegisterWaypointTypes(eng::TypeRegistry& registry);
