#pragma once
// A marker of the level's route: its world position is a route point. The route's manager collects its
// waypoints and sets currentManager; a waypoint destroyed during play takes itself off the registered
// manager's route (WaypointsManager::Instance), so the units' line is rebuilt without it.
// Main thread only; lives with its level.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class WaypointsManager;

class Waypoint : public eng::Component {
public:
    // Set by the manager when it collects its waypoints.
    eng::WeakRef<WaypointsManager> currentManager;
    // Editor-set: when the player passes this waypoint the camera turns to this waypoint's yaw.
    bool changeCameraAngle = false;
    // Editor-set: when the player passes this waypoint it switches to its jump state.
    bool jump = false;

    void OnDestroy() override;
};
