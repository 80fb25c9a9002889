#pragma once
// Follows a path computed on the level's navigation mesh (engine/nav's NavigationSystem). Nothing in the
// levels drives it yet; it is a ready follower for characters standing on a navigation mesh.
//
// The agent only answers path queries from the character's position: it moves and turns nothing (the
// character's own UpdateMovement does). The user calls CalculatePathToDestination once and MoveAlongPath
// every frame; the character is steered corner by corner with its move direction (horizontal, length at
// most 1) and stops at the last corner. EnableAI and DisableAI are not supported: they log an error and do
// nothing.
//
// Every computed path logs its status. Main thread only; the mesh is the current engine's.
#include <vector>

#include "characters/IArtificialBehavior.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Character;

class SmartAI : public eng::Component, public IArtificialBehavior {
public:
    // The character's stand-in on the navigation mesh.
    struct NavigationAgent {
        bool enabled = false;
        bool updatePosition = false;  // the agent never drives the character's position
        bool updateRotation = false;  // nor its rotation
        eng::Vec3 nextPosition{0.0f};
    };

    static constexpr float kSampleDistance = 0.5f;  // the host's nearest mesh point is searched this far
    static constexpr float kReachCorner = 0.25f;

    eng::WeakRef<Character> host;
    NavigationAgent agent;
    bool pathIsRunning = false;
    bool needNewPath = false;
    eng::NavPath agentPath;
    eng::Vec3 pathCurrentPoint{0.0f};
    int pathCurrentStep = 0;

    void InitializeAI() override;
    // Computes the path from the host to `destination`; true when it is followed (complete, 2+ corners).
    bool CalculatePathToDestination(const eng::Vec3& destination);
    void MoveAlongPath();
    void StopPath();
    void EnableAI() override;
    void DisableAI() override;

    void Start() override;

private:
    void NextCorner();
    const eng::NavMesh* Mesh() const;
};
