#pragma once
// WaterTower: marks a water tower of a level. It has no behaviour of its own: the tower is built in its
// template from the trap pieces (an activator whose parts are the legs and the tank, and a KillOnInteract
// on the tank that kills what the falling tank lands on), which break, fall and reset with the area.
// LethalZones: the column under the tank, where it drops when its legs are knocked away.
// Main thread only.
#include <vector>

#include "engine/scene/Component.h"
#include "traps/LethalZone.h"

class WaterTower : public eng::Component {
public:
    std::vector<LethalZone> LethalZones() const { return traps::KillPartZones(gameObject()); }
};
