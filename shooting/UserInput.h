#pragma once
// UserInput: the primary pointer turned into the eight gameplay events (swipe, tap, hold, release, tap ray
// cast, hold ray cast, virtual joystick, drag).
//
// Design: one component in the game scene, reached through the hub (User::instance->userInput). Each frame
// (Update) it does the work of an event kind only while that event has a subscriber, and nothing at all
// while the hub reports the game is not running (or there is no hub). Kinds run in a fixed order within the
// frame: tap ray cast, hold ray cast, tap, hold, release, swipe, joystick, drag. Touches over an on-screen
// UI element are ignored by most kinds so that pressing a button never fires the gun nor steers the bullet;
// the false ray-cast events of a release are raised over UI too, so that line drawing always ends.
//
// Distances of swipe, joystick and drag are in the UI camera's local units (GetRelativeMousePosition).
//
// The drag track: besides the once-a-frame drag event, every movement of the held finger is kept with the
// game-clock moment it happened (from the pointer's own event moments, Input::pointerSamples), whether or
// not anyone listens, for the last kDragTrackSeconds of game time. The steered bullet reads it from its
// physics step, so its turns fall where in the flight the hand made them, however often frames come, and
// movement made before the bullet exists (during the shot's wind-up) is there for it too. A movement is
// cut to dragMaxMagnitude; like the drag event, the track skips the movement of frames over UI (the next
// movement off it catches up) and of frames while the game does not run (no catching up: the finger starts
// afresh from where it is).
//
// Hooks: the cameras and the joystick picture are reached through the static sources below (plain
// functions tests replace). By default the rays start from the camera rig's main camera (the main-tagged
// camera without a rig), the relative positions are taken in the rig's UI camera and the joystick picture is
// the input UI module's. The game's UI camera is orthographic with half the reference height (480) as its
// size, so its local units are the pixels of the 540 x 960 reference screen on any screen: the bullet's
// steering sensitivity is tuned in those units. Without a UI camera, or with a perspective one (whose local
// units change with its depth), the relative position is the screen position in pixels; without a main
// camera the ray casts hit nothing; each of these is logged once per component.
//
// Lifetime: a scene component living one level. Main thread only; events are raised synchronously from
// Update.
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "shooting/UserInputSettings.h"

namespace eng {
class Camera;
}

// The joystick picture of the input UI module (moved while held, faded while up).
class IInputJoystickView {
public:
    virtual ~IInputJoystickView() = default;
    virtual void MoveJoystick(eng::Vec2 direction) = 0;
    virtual void FadeJoystick() = 0;
};

class UserInput : public eng::Component {
public:
    // One movement of the held finger on the drag track.
    struct TimedDrag {
        uint64_t id = 0;        // increasing from 1; tells the movements apart
        double time = 0.0;      // game time of the movement
        eng::Vec2 delta{0.0f};  // UI-camera units since the finger's previous sample
    };
    // How long (game seconds) movements stay on the drag track.
    static constexpr double kDragTrackSeconds = 3.0;

    // --- Scene-editor field ---
    eng::AssetRef<UserInputSettings> settings;

    // --- Events ---
    eng::Event<bool> onSwipe;  // true = to the right
    eng::Event<> onTap;
    eng::Event<> onTapHold;
    eng::Event<> onTapRelease;
    eng::Event<bool, eng::RaycastHit> onTapRaycast;   // true + hit on press; false + empty hit on release
    eng::Event<bool, eng::RaycastHit> onHoldRaycast;  // true + hit each held frame; false + empty on release
    eng::Event<bool, eng::Vec2> onJoystick;           // true + direction held; false + decaying when up
    eng::Event<bool, eng::Vec2> onDrag;               // true + per-frame movement held; false + decaying up

    // --- State (public, shown in the scene editor) ---
    eng::Vec3 swipeLastInputPosition{0.0f};
    eng::Vec2 joystickLastInputPosition{0.0f};  // shared by joystick (press point) and drag (previous frame)
    bool activateInput = false;
    float touchTime = 0.0f;
    eng::Vec2 joystickDirection{0.0f};
    eng::Vec2 joystickRef{0.0f};
    eng::Vec2 dragDamped{0.0f};
    eng::Vec2 dragRef{0.0f};

    // Drops the subscribers of onTapRaycast, onSwipe, onTap, onJoystick and onDrag; those of onTapHold,
    // onTapRelease and onHoldRaycast stay.
    void ClearAllEvents();
    // The pointer position in the UI camera's local space (x, y).
    eng::Vec2 GetRelativeMousePosition();
    // A screen position (bottom-left pixels) in the UI camera's local space.
    eng::Vec2 RelativePosition(eng::Vec2 screen);
    // True when the pointer is over at least one UI element (false without an Input module).
    static bool isTouchHoverUI();
    // The drag track, oldest first, brought up to this frame's pointer events first (so it is complete from
    // a physics step too).
    const std::deque<TimedDrag>& DragTrack();

    // --- Hooks ---
    // The camera the tap and hold rays start from. Default: the rig's main camera, else eng::Camera::main().
    static std::function<eng::Camera*()> mainCameraSource;
    // The UI camera of the relative positions (orthographic). Default: the rig's uiCamera.
    static std::function<eng::Camera*()> uiCameraSource;
    // The joystick picture. Default: a view that raises onJoystickMove and onJoystickFade, which the input
    // UI module (UIInput) hears.
    static std::function<IInputJoystickView*()> joystickViewSource;
    // Class-wide (the screen subscribes when it is created): the default joystick view's two calls.
    static eng::Event<eng::Vec2> onJoystickMove;
    static eng::Event<> onJoystickFade;
    // Puts the three hooks back to their defaults (tests).
    static void ResetHooks();

    void Update() override;

    // The shared neutral settings used when the component has no asset.
    static const UserInputSettings& DefaultSettings();

private:
    void ProcessInput();
    const UserInputSettings& Tuning();
    void RaycastKind(eng::Event<bool, eng::RaycastHit>& event, bool castNow, bool released);
    void Swipe();
    void Joystick(const UserInputSettings& s);
    void Drag(const UserInputSettings& s);
    void SyncDragTrack();

    bool warnedNoSettings_ = false;
    bool warnedNoMainCamera_ = false;
    bool warnedNoUiCamera_ = false;
    bool warnedZeroSensitivity_ = false;
    // The frame the drag kind last ran on (it runs only with subscribers, while the game runs).
    uint64_t dragRanAtFrame_ = ~uint64_t{0} - 1;
    // The drag track and where the finger was at its last sample.
    std::deque<TimedDrag> dragTrack_;
    uint64_t nextDragId_ = 1;
    uint64_t trackSyncedFrame_ = ~uint64_t{0} - 1;
    bool trackLive_ = false;  // the last synced frame recorded (the game ran)
    bool trackHeld_ = false;
    eng::Vec2 trackLast_{0.0f};
};
