#pragma once
// SmartBullet: the player's guided bullet.
//
// A live shot (LaunchTrajectory(nullptr)) flies forward by itself at Settings::bulletSpeed / 50 world units a
// second of game time (500 gives 10), moved every physics step and sampled every second step; its flight
// clock starts when it leaves the gun, so the first step covers only the game time since then.
//
// Steering: a finger movement (dx, dy) turns the bullet, in its own axes, by (-dy x bulletSens.y,
// dx x bulletSens.x, 0) degrees (TurnFor). The movements come from the touch input's drag track, each with
// the game-clock moment the hand made it, rather than from the once-a-frame drag event: every physics step
// flies the bullet from one movement's moment to the next and turns it there, so the same hand movement,
// made at the same moment after the shot, bends the path at the same point whether frames come at 30, 60
// or 144 a second or unevenly. The frame update turns the bullet at once by the movements that have arrived,
// so the view answers the hand without waiting for a step; the next step takes them back off its rotation
// and flies through them at their moments. Movement made after the firing release but before the bullet
// left the gun (the wind-up) turns it as it leaves (CountDragSince, called by the gunner); without that
// call the steering counts from the launch. ProceedDrag turns the bullet at once by one movement given from
// outside (the drag event's payload), as if it was made at the last step.
//
// Every hit registered while steerable is stored on the sample recorded last, in order (a sample keeps every
// hit made before the next one; a hit before the first sample gets a sample of its own), so a replay
// re-applies each hit exactly once. Each physics step it also casts a 5-unit ray
// ahead on the "Enemy" layer and frightens the enemy it finds.
//
// A replay (LaunchTrajectory(&recording)) ignores its own contacts (damageDisabled, never dragControl),
// follows the samples by interpolation on the physics step, re-applies the recorded hits at their samples
// and ends when the samples run out.
//
// A live bullet that leaves the level's space (the box around every collider of the current stage, widened
// by kPlaySpaceMargin) can hit nothing more: steered into the sky or turned away from the level it would fly
// on for ever and the turn would never end, so it ends its flight there. Without a stage nothing bounds it.
//
// Ending (DestroyShell): the first request schedules the end-of-flight step 0.1 s of real time later; later
// requests are ignored, so the end (return flight, base end, camera release) runs once. The step releases
// the bullet camera of a gunner host, stops steering (storing the recording on the connected gun), and then
// either ends at once or, with returnAtEnd, switches its collider off and flies back along a curved path at
// 22 units a second to the host's aiming point before the base end.
//
// Lifetime: a scene component living one shot; the gun, the area, the host and the touch input are weak
// references, and the goal subscription ends when steering stops or the bullet dies. Delays are real-time
// delayed calls of the engine's TweenManager linked to the bullet; movement and replay are routines and
// per-step hooks owned by the bullet. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "shooting/ShellBase.h"
#include "shooting/UserInput.h"

class Gun;
class IHittable;

class SmartBullet : public ShellBase {
public:
    // One sample of a flight (value type).
    struct SavedTrajectoryPoint {
        eng::Vec3 nextPoint{0.0f};                       // world position
        eng::Quat nextRotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation
        float passedTime = 0.0f;                         // game seconds since steering began
        // Every hit registered after this sample was taken and before the next one, in order.
        std::vector<eng::WeakRef<IHittable>> hitted;
    };

    // Speed of the return flight, world units per second of game time.
    static constexpr float kReturnSpeed = 22.0f;
    // Real seconds between an end request and the end-of-flight step (and after the return flight).
    static constexpr float kEndStepDelay = 0.1f;
    // Length of the ray that frightens enemies ahead.
    static constexpr float kFearRayLength = 5.0f;
    // How far beyond the box around the level's colliders a live bullet may fly before its flight ends.
    static constexpr float kPlaySpaceMargin = 3.0f;

    // ---- editor field ----
    bool returnAtEnd = false;

    // ---- state ----
    eng::WeakRef<Gun> connectedGun;  // set by the gun right after launch
    bool dragControl = false;        // live and steerable
    float trackDelay = 0.0f;         // game time after which the next sample may be recorded
    std::vector<SavedTrajectoryPoint> trackedTrajectory;
    float trackedTime = 0.0f;  // game time when steering began
    bool destroyed = false;    // the end of flight has been carried out

    // Starts the bullet: a live shot for null, else a replay of the given samples (copied).
    void LaunchTrajectory(const std::vector<SavedTrajectoryPoint>* trajectory);

    IHittable* RegisterHit(eng::Collider& coll) override;
    void DestroyShell() override;

    // Steering (public: the gunner and tests call them). ProceedDrag turns the bullet now by one finger
    // movement (while active and steerable, and longer than a hundredth of a unit).
    void EnableDrag();
    void DisableDrag();
    void ProceedDrag(bool active, eng::Vec2 direction);
    // Counts the drag track's movements made after game time `since` (the firing release) and before the
    // launch: they turn the bullet as it leaves the gun.
    void CountDragSince(double since);
    // The rotation one finger movement turns by, in the bullet's own axes (the sensitivity applied).
    static eng::Quat TurnFor(eng::Vec2 direction);
    // The area's goal-reached handler: ends the connected gun's bullet when no enemy goal is left alive.
    void CheckEnemiesAlive();
    // One step of forward motion and recording.
    void Movement();
    void CheckEnemiesAndFearThem();

    // Routines on the physics step: the replay of recorded samples, and the flight along a polyline at
    // `speed` world units a second of game time. onComplete runs when each is done (may be empty).
    eng::Routine MoveOnPathLerp(std::vector<SavedTrajectoryPoint> trajectory,
                                std::function<void()> onComplete);
    eng::Routine MoveOnPath(std::vector<eng::Vec3> trajectory, float speed, std::function<void()> onComplete);

    // An end request was taken (the end-of-flight step is pending or has run).
    bool endRequested() const { return endRequested_; }
    // The space a live bullet flies in (widened by kPlaySpaceMargin), taken when steering begins; none
    // without a stage.
    const std::optional<eng::Bounds>& playSpace() const { return playSpace_; }

    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void EndOfFlightStep();
    void AfterReturnFlight();
    void MoveBody(const eng::Vec3& position, const eng::Quat& rotation);
    void AppendSample();
    void StoreRecordingOnGun();
    // playSpace_ from the current stage's colliders.
    void TakePlaySpace();

    // The drag track's movements not yet applied: turns the view at once (Update) by those arrived.
    void ShowArrivedDrag();
    const std::deque<UserInput::TimedDrag>* Track();

    bool endRequested_ = false;
    std::optional<eng::Bounds> playSpace_;
    eng::WeakRef<UserInput> steeringInput_;
    uint64_t steppedDrag_ = 0;  // the last track movement the flight has passed (its id)
    uint64_t shownDrag_ = 0;    // the last one the bullet's rotation shows
    double flownUntil_ = 0.0;   // the game time the bullet's position belongs to
    eng::Connection goalConnection_;
    eng::TweenHandle endStepCall_;
};
