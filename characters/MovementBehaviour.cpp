/*
 * Steers a character along a sampled route with one coroutine, Walk, which EnableAI starts and
 * DisableAI stops. Setup runs once, from Start or from an earlier EnableAI. Walk keeps its
 * progress in currentPoint (route sample), currentWayPoint (next place to pause) and waitTime
 * (rest of a pause). Because these are members and not locals, they outlast a stopped routine, and
 * SavePosition and LoadPosition can store them and put them back together with the pose.
 */
#include "characters/MovementBehaviour.h"

#include <glm/geometric.hpp>

#include "characters/Character.h"
#include "core/Extensions.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/IPuzzle.h"
#include "levels/PuzzleArea.h"
#include "levels/Waypoint.h"

namespace {
constexpr float kReachSample = 0.3f;     // a route sample counts as reached within this distance
constexpr float kReachWaypoint = 0.35f;  // a waypoint's pause starts within this distance
constexpr float kSegmentSize = 0.1f;     // spacing of the smoothed route's samples
}  // namespace

void MovementBehaviour::Start() {
    InitializeAI();
}

// Runs its body once, whichever of Start and EnableAI comes first. The host's area is read here a
// single time, so the host must already have its area for turn starts to be recorded.
void MovementBehaviour::InitializeAI() {
    if (initialized_) return;
    initialized_ = true;
    Character* h = GetComponent<Character>();
    host.Reset(h);
    if (movementEnabled && h) {
        h->SetSpeed(speed, speed);
        h->canMove = true;
        h->canRotate = true;
        h->speedFactor = 1.0f;
        h->outline = false;  // walking characters are never outlined
        // A level names only the route's parent: its waypoints are the route.
        if (movementPoints.empty() && movementPointsParent) UpdatePoints();
        // Walk compares the host with the waypoints' live positions, so they must not travel along
        // if their parent hangs under the walker.
        if (eng::Transform* parent = movementPointsParent.get()) parent->SetParent(nullptr, true);
        // The route as the waypoints' current positions when none was collected in the editor.
        if (waypontsPositions.empty()) {
            for (auto& wp : movementPoints)
                if (Waypoint* w = wp.get()) waypontsPositions.push_back(w->transform().position());
        }
        // The smoothed samples replace the raw positions, so this has to follow the collecting
        // above. From here on, indices into this list are not waypoint indices.
        waypontsPositions = Core::Extensions::GetCurvedPath(waypontsPositions, kSegmentSize);
        h->electricityCondition.onElectricHit.Subscribe(lifetime(), [this] { DisableAI(); });
        h->onDead.Subscribe(lifetime(), [this] { DisableAI(); });
    }
    // Casting a null host gives null, which Walk checks before it waits for a turn.
    currentPuzzleCharater = dynamic_cast<IPuzzle*>(h);
    if (PuzzleArea* area = HostArea())
        turnStartConnection_ = area->onAreaTurnStart.Subscribe(lifetime(), [this] { SavePosition(); });
}

void MovementBehaviour::OnDestroy() {
    turnStartConnection_.Disconnect();
}

PuzzleArea* MovementBehaviour::HostArea() const {
    Character* h = host.get();
    auto* puzzle = dynamic_cast<IPuzzle*>(h);
    return puzzle ? puzzle->puzzleArea() : nullptr;
}

// Clears both lists before looking at the parent, so a missing parent leaves an empty route.
void MovementBehaviour::UpdatePoints() {
    movementPoints.clear();
    waypontsPositions.clear();
    eng::Transform* parent = movementPointsParent.get();
    if (!parent) return;
    auto found = parent->gameObject().GetComponentsInChildren<Waypoint>(true);
    int index = 1;
    for (Waypoint* w : found) {
        movementPoints.emplace_back(w);
        waypontsPositions.push_back(w->transform().position());
        w->gameObject().SetName("waypoint " + std::to_string(index++));
    }
}

void MovementBehaviour::SavePosition() {
    PuzzleArea* area = HostArea();
    // A snapshot taken during a replay would overwrite the one the replay starts from.
    if (area && area->turnIsReplaying()) return;
    Character* h = host.get();
    if (!h) return;
    savedInfo.savedWaypoint = currentWayPoint;
    savedInfo.savedPoint = currentPoint;
    savedInfo.savedPosition = h->transform().position();
    savedInfo.savedRotation = h->transform().rotation();
    savedWaitTime = waitTime;
}

void MovementBehaviour::LoadPosition() {
    Character* h = host.get();
    if (!h) return;
    // Through the body when there is one, so a kinematic move still pending from before cannot undo it.
    if (eng::Rigidbody* body = h->rg.get()) {
        body->SetPosition(savedInfo.savedPosition);
        body->SetRotation(savedInfo.savedRotation);
    }
    h->transform().SetPositionAndRotation(savedInfo.savedPosition, savedInfo.savedRotation);
    // Progress goes back together with the pose; otherwise the host would head for a sample that
    // belongs to another place on the route.
    currentWayPoint = savedInfo.savedWaypoint;
    currentPoint = savedInfo.savedPoint;
    waitTime = savedWaitTime;
}

void MovementBehaviour::EnableAI() {
    InitializeAI();
    // A second call while walking must not start a second Walk, as both would advance the same
    // indices.
    if (!movementEnabled || movementIsRunning) return;
    PuzzleArea* area = HostArea();
    // Must come before the pause is read below, because loading replaces waitTime.
    if (area && area->turnIsReplaying()) LoadPosition();
    movementIsRunning = true;
    // If the walk was stopped with 0.4 seconds of a pause left, waitTime is still 0.4 and Walk
    // gets that as its pause length.
    const bool resume = waitTime > 0.0f;
    StartRoutine(Walk(resume, resume ? waitTime : 0.0f));
}

// Leaves the indices and waitTime alone, so the next EnableAI carries on from the same spot. The
// zero direction clears the last one Walk gave to the host.
void MovementBehaviour::DisableAI() {
    Character* h = host.get();
    if (h && h->anim) h->anim->SetBool("Move", false);
    movementIsRunning = false;
    StopAllRoutines();
    if (h) h->SetMoveDirection(eng::Vec3{0.0f});
}

eng::Routine MovementBehaviour::Walk(bool hasResumePause, float resumePause) {
    if (startMoveOnPlayerAttack && currentPuzzleCharater) {
        // Checks once per frame and fetches the area anew each time, so a host without an area
        // keeps waiting.
        while (true) {
            PuzzleArea* area = HostArea();
            if (area && area->turnIsStarted()) break;
            co_await eng::NextFrame();
        }
    }
    onMovementStarted.Raise();

    while (true) {
        Character* h = host.get();
        if (!h || waypontsPositions.empty()) co_return;
        // Restarts the route if the index no longer fits the list, for example after a shorter
        // route was set.
        if (currentPoint < 0 || currentPoint >= static_cast<int>(waypontsPositions.size())) currentPoint = 0;
        const eng::Vec3 p = h->transform().position();
        const eng::Vec3 q = waypontsPositions[static_cast<size_t>(currentPoint)];
        if (glm::distance(p, q) > kReachSample) {
            Waypoint* next = nullptr;
            if (currentWayPoint >= 0 && currentWayPoint < static_cast<int>(movementPoints.size()))
                next = movementPoints[static_cast<size_t>(currentWayPoint)].get();
            // currentWayPoint moves on only after a pause, so with waitOnPoint at 0 it keeps its
            // value.
            if (next && glm::distance(p, next->transform().position()) < kReachWaypoint &&
                waitOnPoint > 0.0f) {
                h->canMove = false;
                h->SetMovementState(MoveableStates::MovementState::idle);
                waitTime = hasResumePause ? resumePause : waitOnPoint;
                // The pause runs on game time, frame by frame.
                while (waitTime > 0.0f) {
                    // Kept in the member so that a stop or a snapshot in mid-pause sees the time
                    // left. The last frame may overshoot: 0.010 minus 0.016 gives -0.006, which is
                    // set to 0 after the loop.
                    waitTime -= world().time().deltaTime();
                    co_await eng::EndOfFrame();
                }
                waitTime = 0.0f;
                // Moving on to the next waypoint keeps the pause from starting again while the
                // host still stands near this one. With four waypoints, index 3 wraps to 0.
                currentWayPoint = (currentWayPoint + 1) % static_cast<int>(movementPoints.size());
                co_await eng::NextFixedStep();
                continue;
            }
            h->canMove = true;
            h->SetMovementState(MoveableStates::MovementState::running);
            // The two points are more than 0.3 apart here, so the length is never zero. Height
            // counts in that distance but is dropped from the steering.
            const eng::Vec3 d = glm::normalize(q - p);
            h->SetMoveDirection(eng::Vec3{d.x, 0.0f, d.z});
            co_await eng::NextFixedStep();
            continue;
        }
        ++currentPoint;
        // Tested after the increment: with 50 samples, reaching index 48 makes currentPoint 49 and
        // ends the route, so the host is not steered to the last sample itself.
        if (currentPoint >= static_cast<int>(waypontsPositions.size()) - 1) {
            onEndPath.Raise();
            currentPoint = 0;
            if (!movementLooped) {
                // Looked up again because a listener of onEndPath may have removed the host.
                if (Character* still = host.get())
                    still->SetMovementState(MoveableStates::MovementState::stopped);
                // Cleared so that a later EnableAI can walk the route again, from sample 0.
                movementIsRunning = false;
                StopAllRoutines();
                co_return;
            }
        }
        co_await eng::NextFixedStep();
    }
}

void MovementBehaviour::CopySettingsFrom(const MovementBehaviour& other, bool excludePrivate) {
    movementEnabled = other.movementEnabled;
    movementLooped = other.movementLooped;
    startMoveOnPlayerAttack = other.startMoveOnPlayerAttack;
    waitOnPoint = other.waitOnPoint;
    speed = other.speed;
    movementPoints = other.movementPoints;
    movementPointsParent = other.movementPointsParent;
    waypontsPositions = other.waypontsPositions;
    // Settings end here; what follows is progress. The snapshot is copied with it, so LoadPosition
    // on the copy restores the same pose and indices.
    if (excludePrivate) return;
    savedInfo = other.savedInfo;
    currentWayPoint = other.currentWayPoint;
    currentPoint = other.currentPoint;
    savedWaitTime = other.savedWaitTime;
    waitTime = other.waitTime;
}
