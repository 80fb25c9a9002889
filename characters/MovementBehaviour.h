#pragma once
// Walks a character along a smoothed route through editor-placed waypoints.
//
// The route: at initialisation the waypoints' positions are replaced by a smoothed curve sampled about 0.1
// units apart (Core::Extensions::GetCurvedPath). The walking routine runs once per physics step: it steers
// the host towards the next route sample (reached within 0.3), pauses when it comes within 0.35 of the next
// waypoint and waitOnPoint is positive, and at the last sample raises onEndPath and either starts again at
// sample 0 (looped) or stops the host in the `stopped` state. The host's own UpdateMovement does the moving.
//
// Replays: at every turn start of the host's area (not while replaying) the walk's progress and the host's
// pose are snapshotted; EnableAI during a replay restores that snapshot first, so the replayed turn sees the
// characters where they were when the recorded shot was fired. A walk resumed with a pending pause uses that
// remaining pause for every pause of the resumed run.
//
// Lifetime: a component next to its host Character; the subscription on the area is removed when it is
// destroyed; the routines belong to this component. Main thread only.
#include <vector>

#include "characters/IArtificialBehavior.h"
#include "core/Extensions.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Character;
class IPuzzle;
class PuzzleArea;
class Waypoint;

class MovementBehaviour : public eng::Component,
                          public IArtificialBehavior,
                          public Core::CopyableSettings<MovementBehaviour> {
public:
    struct SerializedMovementInfo {
        int savedWaypoint = 0;
        int savedPoint = 0;
        eng::Vec3 savedPosition{0.0f};
        eng::Quat savedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    eng::WeakRef<Character> host;
    bool movementEnabled = false;
    bool movementLooped = true;
    bool startMoveOnPlayerAttack = false;
    float waitOnPoint = 0.0f;
    float speed = 0.0f;
    std::vector<eng::WeakRef<Waypoint>> movementPoints;
    eng::WeakRef<eng::Transform> movementPointsParent;
    std::vector<eng::Vec3> waypontsPositions;

    eng::Event<> onMovementStarted;
    eng::Event<> onEndPath;

    bool movementIsRunning = false;
    // The host as a puzzle piece (its area gives the turn events); raw only within a call, re-read from host.
    IPuzzle* currentPuzzleCharater = nullptr;
    SerializedMovementInfo savedInfo;
    int currentWayPoint = 0;
    int currentPoint = 0;
    float savedWaitTime = 0.0f;
    float waitTime = 0.0f;

    void InitializeAI() override;
    void EnableAI() override;
    void DisableAI() override;
    // Collects every Waypoint under movementPointsParent, their world positions, and names them
    // "waypoint 1", "waypoint 2"... Called by the stage after it swapped an enemy's model.
    void UpdatePoints();

    // The turn-start snapshot and its restore (public for the area's replay and for tests).
    void SavePosition();
    void LoadPosition();

    // The host's area, or null (no host, the host is no puzzle piece, or it has no area yet).
    PuzzleArea* HostArea() const;

    // The stage's enemy swap copies the editor settings onto the new enemy (Core::Extensions::GetCopyOf);
    // with excludePrivate false the walk's progress comes along too. The host and the subscriptions never do.
    void CopySettingsFrom(const MovementBehaviour& other, bool excludePrivate);

    void Start() override;
    void OnDestroy() override;

private:
    eng::Routine Walk(bool hasResumePause, float resumePause);
    eng::ScopedConnection turnStartConnection_;
    bool initialized_ = false;
};
