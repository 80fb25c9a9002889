#include "levels/Waypoint.h"

#include "levels/WaypointsManager.h"

void Waypoint::OnDestroy() {
    // The registered manager, not currentManager: a waypoint added after the last collection still has to
    // leave the route it may have been put on. A manager that is itself going (level unload) is skipped.
    WaypointsManager* manager = WaypointsManager::Instance.get();
    if (manager && !manager->destroying()) manager->RemoveWaypoint(this);
}
