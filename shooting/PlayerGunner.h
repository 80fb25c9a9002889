#pragma once
// PlayerGunner: the playable character. Between puzzle areas it runs along the level's waypoint route; in an
// area it stands engaged and waits for the user; a finger release fires.
//
// The shot, frame by frame: LaunchShell fires the attack animation and starts the area's turn; 0.5 s of game
// time later (the wind-up) bullet time starts (time scale to 0.2 over 0.05 real seconds), the gun creates the
// bullet and the camera flies behind it. When the bullet's flight ends the bullet calls DisableBulletCamera
// (the camera returns to the gunner; bullet time ends once `exitSlomotionDelay` real seconds have been waited
// out) and then LaunchCompleted through the gun (the area's turn closes). A replay fires a recorded
// trajectory without spending a bullet, without bullet time and without the bullet camera: the camera rises
// over the area instead, and comes back to the gunner when it runs on.
//
// Route following is a routine started on game run. It steers every physics step toward the route unit's
// current target while the gunner can move; each time the route manager switches the unit to its next
// waypoint, the reached waypoint may turn the camera (changeCameraAngle) and set the jump state (jump). At
// level start the gunner stands engaged at the spawn point, so the routine runs but does not move it until
// an area (through the stage) releases it.
//
// Lifetime: one gunner per level, created by the idle stage from the selected character skin. Subscriptions
// to the hub, the shop and the touch input are removed on destruction; routines end with the component.
// Every reference to another scene object (area, gun, bullet, token) is weak. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "shooting/IHittable.h"
#include "shooting/IPreview.h"
#include "shooting/Player.h"
#include "shooting/SmartBullet.h"

namespace eng {
class GameObject;
class Transform;
class Collider;
}  // namespace eng

class Gun;
class PuzzleArea;

class PlayerGunner : public Player, public IHittable, public IPreview {
public:
    using SavedTrajectoryPoint = SmartBullet::SavedTrajectoryPoint;

    // --- Scene-editor fields and state, in the game's order ---
    eng::WeakRef<Gun> currentGun;
    // The wear piece the gunner has on (a copy of the selected wear skin's template), null: none.
    eng::WeakRef<eng::GameObject> currentWear;
    // Hand bone the gun is attached to.
    eng::WeakRef<eng::Transform> gunHolder;
    // Declared for the live bullet; the live bullet is tracked by the gun (currentGun->currentShell()).
    eng::WeakRef<SmartBullet> currentShell;
    // Kills over the level; raised by the area when it finishes and shown by the HUD.
    int totalKillsCount = 0;
    // Declared; the recording used for replays lives on the gun.
    std::vector<eng::Vec3> lastLaunchedTrajectory;
    // A finger release may fire. Set by the puzzle area; cleared when a shot starts.
    bool enableShooting = false;
    // Real seconds still to wait before bullet time ends after the bullet camera is left (an explosion sets
    // it to 0.8). Counted down and spent by that wait.
    float exitSlomotionDelay = 0.0f;
    // The area the gunner is engaged in.
    eng::WeakRef<PuzzleArea> currentArea;
    // Prop shown briefly during the idle emotion (optional).
    eng::WeakRef<eng::GameObject> policeToken;
    // Animation state played as the idle emotion; empty = none.
    std::string emotionClip;
    // A live shot is in flight.
    bool isShooting = false;
    // The gunner is standing in an area.
    bool isPlayerEngaged = false;
    // Hits on objects of another class during the current shot.
    int killsCombo = 0;
    // Camera follower offsets saved when the bullet camera starts.
    eng::Vec3 savedCameraEuler{0.0f};
    eng::Vec3 savedCameraPositionOffset{0.0f};
    // Bullet time is on.
    bool bulletTimeMode = false;
    // Pending automatic end of bullet time.
    eng::TweenHandle disableBulletTimeTween;

    // Shots left in the current area.
    int bulletsCount() const { return bulletsCount_; }

    // --- What the interface shows of the gunner ---
    // Class-wide, as the screens subscribe when they are created, before any gunner exists.
    // Raised with the shots left each time an area hands the gunner its bullet or a shot spends one.
    static eng::Event<int> onBulletsCountChanged;
    // Raised when a shot (not a replay) is fired on one of the first stages: the steering hint shows and
    // hides again `hideAfterSeconds` seconds of real time later.
    static eng::Event<float> onSteeringHint;

    // --- Player ---
    // Assigns the player, sets the speed, wears the selected gun, prepares the ragdoll and subscribes to the
    // hub, the shop and the touch input. Called once by the idle stage.
    void Initialize() override;

    // --- The shot ---
    // Fires (null) or fires a recorded trajectory (replay). Does nothing unless enableShooting.
    void LaunchShell(const std::vector<SavedTrajectoryPoint>* trajectory);
    // The bullet's flight ended (a second call does nothing).
    void LaunchCompleted();
    // Leaves the bullet camera (called by the bullet's end of flight).
    void DisableBulletCamera();
    // Ends the live bullet, if any, and forbids shooting (an enemy fired, a hostage was shot).
    void StopPlayerDrawing();
    // Bullet time on (time scale 0.2); with autoDisable it ends by itself 0.4 real seconds later.
    void SetBulletTime(bool autoDisable);
    void EndBulletTime();

    // --- Areas and the route ---
    // true = stand (idle, cannot move); false = run (running, can move).
    void SetPlayerEngaged(bool value);
    // The gunner entered a new area: adopt it, hand its camera positions to the rig, one bullet.
    void ProceedArea(PuzzleArea* area);
    // Joins the level's waypoint route (arrival radius 0.4).
    void ConnectToWaypoints();

    // --- Looks ---
    // The gunner takes `gun` in hand (destroying the gun held before); null only drops the current one.
    void WearGun(Gun* gun);
    // The idle emotion loop: every 5 to 8 s of game time the emotion clip plays.
    void PlayEmotionRapidly();
    void StopEmotion();

    // --- IHittable: an enemy's bullet kills the gunner; every bullet ends on it ---
    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;

    // --- IPreview (the skin shop's preview) ---
    // Not supported by the gunner: one error line, nothing changes.
    void SetWearPreview(ISkin* skin, eng::GameObject* target) override;
    // "emotion", "get" and "emotion_instant"; other messages are ignored.
    void SendCustomMessage(const std::string& message) override;

    // --- Character ---
    // The gunner dies, its live bullet ends, and the level fails.
    void Dead() override;
    // The base change, then the running sound: "run" looped on channel 2 while running.
    void SetMovementState(MovementState state) override;
    // The gunner's path is laid on the route: it never waits for the floor.
    bool isGrounded() override { return true; }

    void FixedUpdate() override;
    void OnDestroy() override;

protected:
    // Face emotion: the face renderer's material, or else the body's second material.
    void PlayEmotion(int id) override;

private:
    eng::Routine FollowRoute();
    eng::Routine Launch(std::optional<std::vector<SavedTrajectoryPoint>> trajectory, bool replay);
    eng::Routine ExitSlomotion();
    eng::Routine EmotionLoop();
    eng::Routine ShowPoliceToken();
    void EnableBulletCamera();
    void OnGameRunned();
    void OnGameFinished();
    void OnItemSelected(ISkin* skin, int category);
    void WearSkin(const ISkin* skin);
    // Puts on the wear piece of a wear skin in place of the one worn (Equipmentizer::PutOn).
    void WearPiece(const ISkin* skin);
    void RefreshBulletsOnHud();

    int bulletsCount_ = 0;
    eng::RoutineHandle emotionRoutine_;
    eng::RoutineHandle routeRoutine_;
    eng::RoutineHandle tokenRoutine_;
    eng::RoutineHandle exitSlomotionRoutine_;
    // The follower's damping rising back after the bullet camera's glide; ended when the camera returns.
    eng::TweenHandle bulletCameraDampingTween_;
    eng::TweenHandle turnBackTween_;
    eng::ScopedConnection gameStartDelegate;
    eng::ScopedConnection gameFinishedDelegate;
    eng::ScopedConnection wearItemDelegate;
    eng::ScopedConnection tapReleaseDelegate;
};
