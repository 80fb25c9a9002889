#pragma once
// CameraManager: the game's cameras and the scripted camera moves.
//
// The rig holds the main 3D camera, the UI camera and the user camera follower (a TransformFollower on the
// main camera's rig). It applies named presets (CameraFollowerPresetData from the database's cameraPresets),
// keeps the current area's fixed camera positions and performs the scripted moves: the turn at a route
// corner (1 s glide), the zoom while the player runs (scales the follower's position offset, 1 s glide;
// zoomCoeff keeps the product of the factors so ResetZoom restores the offset exactly), the rising replay
// shot (a 9 s real-time Catmull-Rom path from the area's first camera position, looking at the area) and
// cuts to the fixed positions (every third request).
//
// After a replay shot the follower is left on its path looking at the area; the next time the game needs the
// gunner followed again (EndReplayShot, called when the gunner runs on, and by CameraZoom) the path is
// killed, the "Game" preset is applied with the offsets of before the replay and the follower glides back
// onto the player.
//
// Scripted moves switch the follower's per-frame following off for their duration and back on at the end.
// Every glide and path is a tween of the engine's TweenManager bound to the camera's transform. The zoom and
// its reset glide position and rotation together, and wait for a glide still holding the camera (the way back
// from the bullet camera) instead of cutting it short.
//
// While the game is paused (the hub's onGamePaused until onGameResume) no camera move advances: the real-time
// glides, the field-of-view animation and the replay path stand still, those started meanwhile too.
//
// Lifetime: a scene singleton living one level; `instance` is set when it is created and cleared when it
// is destroyed. Cameras, follower and holders are weak references. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "shooting/CameraFollowerPresetData.h"

namespace eng {
class Camera;
class Transform;
}  // namespace eng

class TransformFollower;

class CameraManager : public Core::Singleton<CameraManager> {
public:
    // Duration of the field-of-view animation of an animated preset, seconds of game time.
    static constexpr float kFovAnimationTime = 0.5f;
    // Duration of the corner turn and zoom glides, seconds of game time.
    static constexpr float kGlideTime = 1.0f;
    // The replay shot: field of view and real seconds along the rising path.
    static constexpr float kReplayFov = 73.0f;
    static constexpr float kReplayShotTime = 9.0f;

    // ---- editor fields ----
    eng::WeakRef<TransformFollower> userCamera;
    eng::WeakRef<eng::Camera> uiCamera;
    eng::WeakRef<eng::Camera> mainCamera;

    // ---- state ----
    std::vector<eng::WeakRef<eng::Transform>> locationHolders;
    int currentHolder = -1;
    int switchCount = 0;
    float zoomCoeff = 0.0f;  // product of the zoom factors since the last reset; 0 = not zoomed

    // The preset registered under `name` in the database's cameraPresets; null (one warning naming the
    // preset) when the database, the entry or its asset is missing.
    static std::shared_ptr<const CameraFollowerPresetData> GetPreset(const std::string& name);

    // locationHolders = holders; currentHolder = a random integer in [-1, count - 1].
    void SetCameraHolders(const std::vector<eng::WeakRef<eng::Transform>>& holders);
    // The first six fields to the follower; the field of view at once, or over 0.5 s when animateFov.
    void SetCameraPreset(const CameraFollowerPresetData& preset, bool animateFov);
    // The same by database name; false (and one warning) when the preset is missing.
    bool SetCameraPreset(const std::string& presetName, bool animateFov);
    // Turns the view to `angle` degrees of yaw at a route corner (1 s in-out sine glide).
    void ChangeCameraAngle(float angle);
    // Multiplies the follower's position offset by zoomValue (1 s in-out sine glide), once no other glide
    // holds the camera; zoomCoeff counts it at once.
    void CameraZoom(float zoomValue);
    // Undoes every zoom since the last reset (after any zoom still waiting); nothing when not zoomed.
    void ResetZoom();
    // The rising replay shot over `target` (the puzzle area).
    void AnimateCameraUp(eng::Transform* target);
    // The 5 path points relative to the start: U-F, 3U-1.5F, 5U-3F, 7U-4F, 10U-5F (F = anchor's forward).
    static std::vector<eng::Vec3> GetCameraUpPath(const eng::Transform& anchor);
    // Ends a replay shot still holding the camera: kills its path, applies "Game" with the offsets the
    // follower had when the replay began (the corners' turns and the zoom kept) and glides the follower
    // back onto the player. Nothing when no replay shot holds the camera.
    void EndReplayShot();
    bool replayShotActive() const { return replayShotActive_; }

    // Holds (true) or releases every camera move: the follower's glides and shakes, the field-of-view
    // animation and the replay path. The hub's pause and resume call it.
    void HoldCamera(bool hold);
    bool cameraHeld() const { return held_; }

    // Cuts to the fixed positions (see the design note).
    void SwitchCameraLocation(eng::Transform* target);
    void SwitchCameraLocationStatic(eng::Transform* target);
    void SwitchCameraLocationDynamic(eng::Transform* target);
    void ReturnCameraToPlayer();

    void Awake() override;

private:
    eng::Transform* CameraTransform() const;
    // Moves currentHolder on by one (0 past the last); false when there is no live holder to cut to.
    bool AdvanceHolder();
    void AnimateFov(float fov);
    // Switches the follower's following off, glides (in-out sine, game time, the start going along with the
    // followed gunner) and switches it on at the end.
    static void GlideThenFollow(TransformFollower& follower, float time, TransformFollower::AnimateType type);

    bool held_ = false;
    bool replayShotActive_ = false;
    // The follower's offsets when the replay shot took the camera, given back when it ends.
    eng::Vec3 replaySavedPositionOffset_{0.0f};
    eng::Vec3 replaySavedEulerOffset_{0.0f};
    eng::TweenHandle replayPath_;
    eng::TweenHandle fovTween_;
};
