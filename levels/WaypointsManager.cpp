/*
 * Keeps the level's route and leads the connected units along it. Awake collects the child
 * waypoints and builds the line; AddUnit picks a unit's first waypoint ahead. Each FixedUpdate
 * raises OnWaypointMove for a unit, then OnWaypoint or OnSegment once it is close to its target,
 * and the handlers subscribed in Start set the next target. Past the last waypoint OnEndWay marks
 * the unit finished and it is stepped no more. Waypoints and unit objects are held weakly, so each
 * use checks for null.
 */
#include "levels/WaypointsManager.h"

#include <cstddef>
#include <limits>
#include <string>

#include "core/Extensions.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

// Falls back to the waypoint target when the manager is gone.
eng::Vec3 WaypointsManager::ConnectedUnit::GetCurrentPosition() const {
    const WaypointsManager* m = manager.get();
    return (m && m->useCurvedPath) ? segmentPosition : pointPosition;
}

void WaypointsManager::Awake() {
    UpdateWaypoints();
}  // which registers the instance

// useCurvedPath is read once here, so it has to be set before Start for units to advance along
// segments.
void WaypointsManager::Start() {
    OnWaypoint.Subscribe(this, &WaypointsManager::SetNextWaypoint);
    if (useCurvedPath) OnSegment.Subscribe(this, &WaypointsManager::SetNextSegment);
    OnEndWay.Subscribe(this, &WaypointsManager::EndWay);
}

// The order in which the children are returned is the route order. Units are not touched, so their
// waypointNumber then indexes the new list.
void WaypointsManager::UpdateWaypoints() {
    ClaimInstance();
    waypoints.clear();
    int number = 1;
    for (Waypoint* w : gameObject().GetComponentsInChildren<Waypoint>()) {
        if (w->destroying()) continue;
        w->gameObject().SetName("Waypoint " + std::to_string(number++));
        w->currentManager.Reset(this);
        waypoints.emplace_back(w);
    }
    BuildLine();
}

void WaypointsManager::OnWaypointMoved() {
    BuildLine();
}

// Dead waypoints are left out, so the line may have fewer points than `waypoints` has entries.
void WaypointsManager::BuildLine() {
    std::vector<eng::Vec3> points;
    points.reserve(waypoints.size());
    for (const auto& w : waypoints)
        if (Waypoint* p = w.get()) points.push_back(p->transform().position());
    waypointsSegments = useCurvedPath ? Core::Extensions::GetCurvedPath(points, kCurvedSegmentSize) : points;
}

// Also clears entries whose waypoint is already gone. Example: with waypointNumber 3, removing
// entry 1 makes the unit's next target the former entry 4.
void WaypointsManager::RemoveWaypoint(Waypoint* waypoint) {
    // Units keep their indices: one targeting a later waypoint skips the one that moved into its place,
    // as the level's route has always behaved.
    std::erase_if(waypoints,
                  [waypoint](const eng::WeakRef<Waypoint>& w) { return w.get() == waypoint || !w.get(); });
    BuildLine();
}

// "Ahead" means farther from the first waypoint than the unit is, in a straight line; the nearest
// such waypoint wins. With waypoints at 0, 4, 8 and 12 and the unit at 5, the first two drop out,
// 8 is 3 away and 12 is 7 away, so the result is 2. It is -1 if none qualifies or the first
// waypoint is gone.
int WaypointsManager::StartWaypointIndex(const eng::Vec3& unitPosition) const {
    if (waypoints.empty() || !waypoints[0]) return -1;
    const eng::Vec3 first = waypoints[0]->transform().position();
    const float unitToFirst = glm::distance(unitPosition, first);
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const Waypoint* w = waypoints[i].get();
        if (!w) continue;
        const eng::Vec3 p = w->transform().position();
        if (glm::distance(p, first) <= unitToFirst) continue;  // not ahead of the unit
        const float d = glm::distance(p, unitPosition);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

WaypointsManager::ConnectedUnit* WaypointsManager::AddUnit(eng::GameObject& unitObject,
                                                           std::optional<eng::Vec3> offsetPoint,
                                                           bool notSetWaypoint) {
    // Each unit has its own heap allocation, so the pointer returned stays valid while
    // connectedUnits grows.
    auto owned = std::make_unique<ConnectedUnit>();
    ConnectedUnit& unit = *owned;
    connectedUnits.push_back(std::move(owned));
    unit.unit.Reset(&unitObject);
    unit.manager.Reset(this);
    unit.waypointNumber = StartWaypointIndex(unitObject.transform().position());
    if (unit.waypointNumber < 0)
        eng::log::Warning(
            "WaypointsManager: \"{}\" has no waypoint ahead of it on the route of {} "
            "waypoints; it gets no target and will not move along the route.",
            unitObject.name(), waypoints.size());
    // Must come before the targets are set, since the offset is added at the moment a target is
    // computed.
    if (offsetPoint) SetOffset(unit, *offsetPoint);
    if (!notSetWaypoint) {
        SetNextWaypoint(unit);
        if (useCurvedPath) SetNextSegment(unit);
    }
    return &unit;
}

WaypointsManager::ConnectedUnit* WaypointsManager::GetUnit(const eng::GameObject* unitObject) const {
    if (!unitObject) return nullptr;
    for (const auto& u : connectedUnits)
        if (u->unit.get() == unitObject) return u.get();
    return nullptr;
}

Waypoint* WaypointsManager::GetNextWaypoint(const ConnectedUnit& unit) const {
    // waypointNumber is the entry to take next; the one being approached is just before it.
    const int i = unit.waypointNumber - 1;
    if (i < 0 || i >= static_cast<int>(waypoints.size())) return nullptr;
    return waypoints[static_cast<size_t>(i)].get();
}

void WaypointsManager::SetNextWaypoint(ConnectedUnit& unit) {
    if (unit.waypointNumber < 0) return;  // no start waypoint: logged when the unit was added
    if (unit.waypointNumber >= static_cast<int>(waypoints.size())) {
        OnEndWay.Raise(unit);
        return;
    }
    Waypoint* w = waypoints[static_cast<size_t>(unit.waypointNumber)].get();
    unit.waypoint.Reset(w);
    // Advances even if the waypoint is gone: pointPosition then stays as it was, and the next
    // trigger takes the following entry.
    unit.waypointNumber += 1;
    if (w) SetPointPosition(unit, w->transform().position());
}

void WaypointsManager::SetNextSegment(ConnectedUnit& unit) {
    // The size is cast to int before subtracting, so an empty line gives -1 instead of a huge
    // unsigned number. At the last point the unit keeps its target.
    if (unit.segmentNumber >= static_cast<int>(waypointsSegments.size()) - 1) return;
    unit.segmentNumber += 1;
    unit.segmentPosition = waypointsSegments[static_cast<size_t>(unit.segmentNumber)] + unit.offset;
}

void WaypointsManager::SetPointPosition(ConnectedUnit& unit, const eng::Vec3& point) {
    unit.pointPosition = point + unit.offset;
}

// Affects only targets set afterwards; the current one is not recomputed.
void WaypointsManager::SetOffset(ConnectedUnit& unit, const eng::Vec3& offset) {
    unit.offset = offset;
}

void WaypointsManager::EndWay(ConnectedUnit& unit) {
    unit.endWay = true;
    const eng::GameObject* object = unit.unit.get();
    eng::log::Info("{} end way.", object ? object->name() : std::string("(destroyed unit)"));
}

void WaypointsManager::FixedUpdate() {
    // By index with the count taken first: a handler may connect further units (they wait for the next
    // step), and units are never removed.
    const size_t n = connectedUnits.size();
    for (size_t i = 0; i < n; ++i) {
        // This reference survives a handler adding units, because the vector moves only the owning
        // pointers.
        ConnectedUnit& unit = *connectedUnits[i];
        if (unit.endWay) continue;
        eng::GameObject* object = unit.unit.get();
        if (!object || object->destroying()) continue;
        OnWaypointMove.Raise(unit);
        if (!unit.unit) continue;  // a move handler destroyed the unit's object
        // Read after the move handlers, so arrival is tested in the same step as the movement.
        const eng::Vec3 position = object->transform().position();
        if (glm::distance(position, unit.pointPosition) < unit.radiusTrigger) OnWaypoint.Raise(unit);
        // The object is checked again because an OnWaypoint handler may have destroyed it.
        if (useCurvedPath && unit.unit && glm::distance(position, unit.segmentPosition) < unit.radiusTrigger)
            OnSegment.Raise(unit);
    }
}
