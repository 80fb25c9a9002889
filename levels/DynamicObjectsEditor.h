#pragma once
// Places copies of templates at stored points of the level when the player comes near.
//
// Each group holds points, a template and a load distance. Every frame, for each group whose
// dynamicLoadDistance is above 0, each point not yet done that lies closer to the player than that distance
// gets a copy of the template at the point (no rotation, a root object of the world) and is marked done, so
// it spawns once. Respawn() places a copy at every point of every group whose load distance is 0, marking
// nothing. A group whose template cannot be loaded is logged once and skipped.
//
// The player's position comes through the class-wide hook playerPosition (the player gunner sets it; none
// when there is no player yet, and nothing spawns then). Main thread only; lives with its level.
#include <functional>
#include <optional>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class DynamicObjectsEditor : public eng::Component {
public:
    struct DynamicPoint {
        eng::Vec3 position{0.0f};
        bool done = false;
    };
    struct DynamicGroup {
        std::vector<DynamicPoint> dynamicPoints;
        eng::AssetRef<eng::Template> prefab;
        eng::Color pointColor{1.0f, 1.0f, 1.0f, 1.0f};  // editor display only
        float dynamicLoadDistance = 0.0f;
    };

    // Where the player is now; empty hook or none: no player, nothing spawns by distance.
    static std::function<std::optional<eng::Vec3>()> playerPosition;

    std::vector<DynamicGroup> groups;
    int EditGroup = 0;  // editor only: the group being edited

    void Update() override;
    void Respawn();

private:
    bool Spawn(size_t groupIndex, const eng::Vec3& position);
    std::vector<bool> reportedGroups_;
};
