#pragma once
// The level's route: an ordered chain of waypoints and the units (movers) connected to it.
//
// The manager moves nothing. For each unit it keeps the waypoint it is heading to and, on a smoothed route
// (useCurvedPath), the next point of the smoothed line; every physics step it raises OnWaypointMove for each
// unit still on the way, and OnWaypoint / OnSegment when the unit's object comes within radiusTrigger of its
// waypoint target / line target. Its own handlers (subscribed on its first frame) advance those targets;
// asking for a waypoint beyond the last raises OnEndWay, which marks the unit finished (it stays in the list
// but is no longer processed) and logs "<object name> end way.".
//
// The route is collected when the manager is created (Awake; inside a template's creation batch its
// children exist by then) and again on UpdateWaypoints: every Waypoint among its active descendants in
// hierarchy order, renamed "Waypoint 1", "Waypoint 2", ... The line is the waypoint positions themselves, or
// on a smoothed route those positions smoothed with a segment size of 0.25.
//
// Start waypoint of a new unit: among the waypoints farther from waypoint 0 than the unit is, the one nearest
// to the unit. A unit with none ahead of it (or an empty route) gets no target: one log line, waypointNumber
// stays -1 and its targets never advance.
//
// Lifetime: one manager per level, registered in the class-wide Instance (a weak reference, none once the
// level is gone). Units hold their object weakly; a unit whose object was destroyed is skipped. Units are
// owned by the manager and keep their address for its lifetime. Main thread only; unit processing runs in
// FixedUpdate.
#include <memory>
#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "levels/Waypoint.h"

class WaypointsManager : public Core::Singleton<WaypointsManager> {
public:
    // The line segment size used to smooth a curved route.
    static constexpr float kCurvedSegmentSize = 0.25f;

    struct ConnectedUnit {
        eng::WeakRef<eng::GameObject> unit;
        // Arrival radius in world units (the player sets 0.4).
        float radiusTrigger = 0.4f;
        // Index of the next waypoint to take as target; -1 when the unit got no start waypoint.
        int waypointNumber = 0;
        // Index of the current point of the smoothed line.
        int segmentNumber = 0;
        eng::WeakRef<Waypoint> waypoint;
        eng::Vec3 offset{0.0f};
        eng::Vec3 pointPosition{0.0f};
        eng::Vec3 segmentPosition{0.0f};
        bool endWay = false;
        // The manager the unit is connected to (set by AddUnit).
        eng::WeakRef<WaypointsManager> manager;

        // The point the mover steers towards: the line target on a smoothed route, else the waypoint target.
        eng::Vec3 GetCurrentPosition() const;
    };

    // The registered manager of the running level (none before one is created and after it is gone): the
    // class-wide instance, under the name the level code knows it by.
    static inline Core::InstanceRef<WaypointsManager>& Instance = instance;

    // Editor-set: follow a smoothed line through the waypoints.
    bool useCurvedPath = false;

    eng::Event<ConnectedUnit&> OnWaypointMove;
    eng::Event<ConnectedUnit&> OnWaypoint;
    eng::Event<ConnectedUnit&> OnSegment;
    eng::Event<ConnectedUnit&> OnEndWay;

    std::vector<std::unique_ptr<ConnectedUnit>> connectedUnits;
    std::vector<eng::WeakRef<Waypoint>> waypoints;
    std::vector<eng::Vec3> waypointsSegments;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Connects unitObject (see the top of this file); returns the new unit, owned by the manager.
    ConnectedUnit* AddUnit(eng::GameObject& unitObject, std::optional<eng::Vec3> offsetPoint = std::nullopt,
                           bool notSetWaypoint = false);
    // The first unit whose object is unitObject, or null.
    ConnectedUnit* GetUnit(const eng::GameObject* unitObject) const;
    // The waypoint currently targeted (at waypointNumber - 1), or null.
    Waypoint* GetNextWaypoint(const ConnectedUnit& unit) const;

    void RemoveWaypoint(Waypoint* waypoint);
    void UpdateWaypoints();
    void OnWaypointMoved();

    void SetNextWaypoint(ConnectedUnit& unit);
    void SetNextSegment(ConnectedUnit& unit);
    void SetPointPosition(ConnectedUnit& unit, const eng::Vec3& point);
    void SetOffset(ConnectedUnit& unit, const eng::Vec3& offset);

private:
    void BuildLine();
    void EndWay(ConnectedUnit& unit);
    int StartWaypointIndex(const eng::Vec3& unitPosition) const;
};
