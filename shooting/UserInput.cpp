#include "shooting/UserInput.h"

#include <cmath>

#include "core/User.h"
#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "shooting/CameraManager.h"

namespace {

// Measured in the units of GetRelativeMousePosition: local units of the UI camera, or pixels when
// it falls back to the screen position.
constexpr float kSwipeMinDistance = 0.2f;
constexpr double kSwipeMaxSeconds = 1.0;
// Compared with a squared length, so the stick counts as at rest below a magnitude of 0.1.
constexpr float kJoystickRestSqr = 0.01f;

bool HasNaN(eng::Vec2 v) {
    return std::isnan(v.x) || std::isnan(v.y);
}

// Shortens a vector without turning it: (3, 4) with max 1 has length 5 and becomes (0.6, 0.8). A
// NaN vector fails the comparison and comes back unchanged, so callers can still detect it with
// HasNaN.
eng::Vec2 ClampMagnitude(eng::Vec2 v, float max) {
    const float len = glm::length(v);
    return (len > max && len > 0.0f) ? v * (max / len) : v;
}

// Without an engine this is 0, which makes SmoothDamp return its input unchanged.
float ScaledDeltaTime() {
    eng::Engine* e = eng::Engine::TryCurrent();
    return e ? e->time().deltaTime() : 0.0f;
}

double TimeSinceLevelLoad() {
    eng::Engine* e = eng::Engine::TryCurrent();
    return e ? e->time().timeSinceLevelLoad() : 0.0;
}

}  // namespace

namespace {

// The rays start from the camera rig's main camera; a scene without a rig uses the main-tagged camera.
eng::Camera* RigMainCamera() {
    // A rig whose camera reference is empty falls through to the main-tagged camera too.
    if (CameraManager* rig = CameraManager::instance)
        if (eng::Camera* cam = rig->mainCamera.get()) return cam;
    return eng::Camera::main();
}

// The relative positions are taken in the rig's UI camera.
eng::Camera* RigUiCamera() {
    // There is no fallback camera here: on null, GetRelativeMousePosition switches to screen
    // pixels.
    CameraManager* rig = CameraManager::instance;
    return rig ? rig->uiCamera.get() : nullptr;
}

// The input UI module's joystick picture, told through the class-wide events it subscribes to (the input,
// below the interface, never names the screen).
class InputModuleJoystick final : public IInputJoystickView {
public:
    void MoveJoystick(eng::Vec2 direction) override { UserInput::onJoystickMove.Raise(direction); }
    void FadeJoystick() override { UserInput::onJoystickFade.Raise(); }
};

// One shared, stateless object serves all callers; it lives until the program ends and must not be
// deleted.
IInputJoystickView* InputModuleJoystickView() {
    static InputModuleJoystick view;
    return &view;
}

}  // namespace

std::function<eng::Camera*()> UserInput::mainCameraSource = RigMainCamera;
std::function<eng::Camera*()> UserInput::uiCameraSource = RigUiCamera;
std::function<IInputJoystickView*()> UserInput::joystickViewSource = InputModuleJoystickView;
eng::Event<eng::Vec2> UserInput::onJoystickMove;
eng::Event<> UserInput::onJoystickFade;

void UserInput::ResetHooks() {
    mainCameraSource = RigMainCamera;
    uiCameraSource = RigUiCamera;
    joystickViewSource = InputModuleJoystickView;
}

// Built on first use and kept for the life of the program, so Tuning can hand out a reference to
// it.
const UserInputSettings& UserInput::DefaultSettings() {
    static const UserInputSettings defaults;
    return defaults;
}

// The asset is looked up on each call, so one assigned later takes effect without a restart. The
// flag limits the warning to one per component, as this runs every frame.
const UserInputSettings& UserInput::Tuning() {
    if (const UserInputSettings* s = settings.get()) return *s;
    if (!warnedNoSettings_) {
        warnedNoSettings_ = true;
        eng::log::Warning("UserInput on '{}': no UserInputSettings asset; using the defaults of a new one",
                          gameObject().name());
    }
    return DefaultSettings();
}

void UserInput::ClearAllEvents() {
    onTapRaycast.Clear();
    onSwipe.Clear();
    onTap.Clear();
    onJoystick.Clear();
    onDrag.Clear();
}

bool UserInput::isTouchHoverUI() {
    const eng::Input* input = eng::Input::Current();
    return input && input->IsPointerOverUI();
}

eng::Vec2 UserInput::GetRelativeMousePosition() {
    const eng::Input* input = eng::Input::Current();
    return RelativePosition(input ? input->pointerPosition() : eng::Vec2(0.0f));
}

eng::Vec2 UserInput::RelativePosition(eng::Vec2 screen) {
    if (!uiCameraSource) return screen;  // tests that want plain pixels
    eng::Camera* ui = uiCameraSource();
    if (!ui) {
        if (!warnedNoUiCamera_) {
            warnedNoUiCamera_ = true;
            eng::log::Warning("UserInput: no UI camera; swipe, joystick and drag use screen pixels instead");
        }
        return screen;
    }
    if (!ui->orthographic) {
        // A perspective camera's local units grow with the depth of its own position (and turn over behind
        // it): a drag would steer harder, softer or backwards as the camera moves.
        if (!warnedNoUiCamera_) {
            warnedNoUiCamera_ = true;
            eng::log::Warning(
                "UserInput: the UI camera '{}' is not orthographic; swipe, joystick and drag use "
                "screen pixels instead",
                ui->gameObject().name());
        }
        return screen;
    }
    const eng::Transform& t = ui->transform();
    const eng::Vec3 world = ui->ScreenToWorldPoint(eng::Vec3(screen.x, screen.y, t.position().z));
    const eng::Vec3 local = t.InverseTransformPoint(world);
    return {local.x, local.y};
}

void UserInput::Update() {
    SyncDragTrack();
    ProcessInput();
}

const std::deque<UserInput::TimedDrag>& UserInput::DragTrack() {
    SyncDragTrack();
    return dragTrack_;
}

void UserInput::SyncDragTrack() {
    // Once a frame, from whichever comes first: a physics step of a steered bullet or this Update.
    const uint64_t frame = world().time().frameCount();
    if (trackSyncedFrame_ == frame) return;
    const bool continued = trackSyncedFrame_ + 1 == frame;
    trackSyncedFrame_ = frame;

    const eng::Input* input = eng::Input::Current();
    const bool running = User::instance && User::instance->gameIsRunning();
    const UserInputSettings* s = running ? &Tuning() : nullptr;
    if (!input || !s || (s->doubleFirstActivate && !activateInput)) {
        trackLive_ = false;
        return;
    }
    if (!continued || !trackLive_) {
        // Afresh (the first frame, or after frames that did not record): from where the finger was when
        // this frame began, so movement made meanwhile is no drag.
        trackHeld_ = (input->GetPointer() && !input->GetPointerDown()) || input->GetPointerUp();
        trackLast_ = RelativePosition(input->pointerPosition() - input->pointerDelta());
        trackLive_ = true;
    }
    const bool overUi = isTouchHoverUI();
    using Kind = eng::Input::PointerSample::Kind;
    for (const eng::Input::PointerSample& sample : input->pointerSamples()) {
        const eng::Vec2 p = RelativePosition(sample.position);
        if (sample.kind == Kind::Down || !trackHeld_) {
            trackHeld_ = sample.kind == Kind::Down;  // a press starts afresh where it lands
            trackLast_ = p;
            continue;
        }
        if (sample.kind == Kind::Up) trackHeld_ = false;
        // Over UI the finger's movement waits (the last position stays) for the first sample off it.
        if (overUi) continue;
        const eng::Vec2 delta = ClampMagnitude(p - trackLast_, s->dragMaxMagnitude);
        trackLast_ = p;
        if (HasNaN(delta) || (delta.x == 0.0f && delta.y == 0.0f)) continue;
        dragTrack_.push_back({nextDragId_++, sample.time, delta});
    }
    constexpr size_t kMaxTrack = 8192;
    while (!dragTrack_.empty() && (dragTrack_.size() > kMaxTrack ||
                                   dragTrack_.front().time < dragTrack_.back().time - kDragTrackSeconds))
        dragTrack_.pop_front();
}

void UserInput::ProcessInput() {
    if (!User::instance || !User::instance->gameIsRunning()) return;
    const eng::Input* input = eng::Input::Current();
    if (!input) return;  // no pointer in this engine: nothing to turn into events
    const UserInputSettings& s = Tuning();

    // With this setting the first touch only arms the input. The frame of its release returns as
    // well, so that release raises no event and the next press is the first one reported.
    if (s.doubleFirstActivate && !activateInput) {
        if (input->GetPointerUp()) activateInput = true;
        return;
    }

    const bool down = input->GetPointerDown();
    const bool held = input->GetPointer();
    const bool up = input->GetPointerUp();

    // The Empty tests spare the ray casts and the UI checks when nobody listens. The two calls
    // differ in when they cast: on the press frame for taps, on all held frames for holds.
    if (!onTapRaycast.Empty()) RaycastKind(onTapRaycast, down, up);
    if (!onHoldRaycast.Empty()) RaycastKind(onHoldRaycast, held, up);
    if (!onTap.Empty() && down && !isTouchHoverUI()) onTap.Raise();
    if (!onTapHold.Empty() && held && !isTouchHoverUI()) onTapHold.Raise();
    if (!onTapRelease.Empty() && up && !isTouchHoverUI()) onTapRelease.Raise();
    if (!onSwipe.Empty()) Swipe();
    // Joystick has to come before Drag, which moves the shared joystickLastInputPosition to the
    // current pointer when it finishes.
    if (!onJoystick.Empty()) Joystick(s);
    if (!onDrag.Empty()) Drag(s);
}

// Raises true with the hit when a cast finds something, and nothing on a miss. The release raises
// false with an empty hit whatever is under the pointer, even over the UI or without a camera, so
// a subscriber can end what it began. If both fall in one frame, true comes first.
void UserInput::RaycastKind(eng::Event<bool, eng::RaycastHit>& event, bool castNow, bool released) {
    if (castNow && !isTouchHoverUI()) {
        eng::Camera* cam = mainCameraSource ? mainCameraSource() : nullptr;
        if (!cam) {
            if (!warnedNoMainCamera_) {
                warnedNoMainCamera_ = true;
                eng::log::Warning("UserInput: no main camera; tap and hold ray casts hit nothing");
            }
        } else {
            const UserInputSettings& s = Tuning();
            // Input::Current() is used unchecked because ProcessInput has already returned if
            // there is none.
            const eng::Ray ray = cam->ScreenPointToRay(eng::Input::Current()->pointerPosition());
            // A radius other than 0 widens the ray into a sphere, so a near miss still finds a
            // target.
            std::optional<eng::RaycastHit> hit =
                s.TapAutoTargetRadius != 0.0f
                    ? eng::Physics::SphereCast(ray.origin, s.TapAutoTargetRadius, ray.direction,
                                               eng::Physics::kInfinity, s.inputLayerMask)
                    : eng::Physics::Raycast(ray.origin, ray.direction, eng::Physics::kInfinity,
                                            s.inputLayerMask);
            if (hit) event.Raise(true, *hit);
        }
    }
    if (released) event.Raise(false, eng::RaycastHit{});
}

void UserInput::Swipe() {
    if (isTouchHoverUI()) return;
    const eng::Input* input = eng::Input::Current();
    const eng::Vec2 p = GetRelativeMousePosition();
    if (input->GetPointerDown()) {
        swipeLastInputPosition = eng::Vec3(p.x, p.y, 0.0f);
        touchTime = static_cast<float>(TimeSinceLevelLoad());
    }
    if (input->GetPointerUp() && TimeSinceLevelLoad() - touchTime < kSwipeMaxSeconds) {
        // Only the horizontal distance counts; true means toward larger x. Pressed at 1.0 and
        // released at 1.3, 1.0 is below 1.1 and true is raised; released at 1.15, neither test
        // passes and nothing is raised.
        if (swipeLastInputPosition.x < p.x - kSwipeMinDistance) onSwipe.Raise(true);
        if (swipeLastInputPosition.x > p.x + kSwipeMinDistance) onSwipe.Raise(false);
    }
}

void UserInput::Joystick(const UserInputSettings& s) {
    const eng::Input* input = eng::Input::Current();
    const eng::Vec2 p = GetRelativeMousePosition();
    if (input->GetPointerDown()) joystickLastInputPosition = p;
    IInputJoystickView* view = (s.vizualizeJoystick && joystickViewSource) ? joystickViewSource() : nullptr;
    const float dt = ScaledDeltaTime();

    if (input->GetPointer()) {
        if (isTouchHoverUI()) return;
        const eng::Vec2 d = p - joystickLastInputPosition;
        eng::Vec2 v(0.0f);
        if (s.normalizeJoystick) {
            const float len = glm::length(d);
            if (len > 1e-5f) v = d / len;
        } else if (s.joystickSens != 0.0f) {
            v = ClampMagnitude(d / s.joystickSens, 1.0f);
        } else {
            if (!warnedZeroSensitivity_) {
                warnedZeroSensitivity_ = true;
                eng::log::Warning(
                    "UserInput: joystickSens is 0 with normalizeJoystick off; the joystick "
                    "raises no held events");
            }
            v = eng::Vec2(NAN);  // an offset divided by zero: no usable direction, skipped as NaN below
        }
        if (!HasNaN(v)) {
            joystickDirection =
                s.joystickDamping != 0.0f
                    ? Utilities::SmoothDamp(joystickDirection, v, joystickRef, s.joystickDamping, dt)
                    : v;
            onJoystick.Raise(true, joystickDirection);
        }
        if (view) view->MoveJoystick(joystickDirection);
        return;
    }

    joystickDirection = s.joystickDamping != 0.0f ? Utilities::SmoothDamp(joystickDirection, eng::Vec2(0.0f),
                                                                          joystickRef, s.joystickDamping, dt)
                                                  : eng::Vec2(0.0f);
    onJoystick.Raise(false, joystickDirection);
    if (glm::dot(joystickDirection, joystickDirection) < kJoystickRestSqr)
        joystickDirection = eng::Vec2(0.0f);
    if (view) view->FadeJoystick();
}

void UserInput::Drag(const UserInputSettings& s) {
    const eng::Input* input = eng::Input::Current();
    const eng::Vec2 p = GetRelativeMousePosition();
    // The drag only follows the finger on the frames it runs (it has subscribers and the game runs). When it
    // did not run on the previous frame, the last position is a press point or an old touch's, so a finger
    // already down (the bullet subscribes after the wind-up) starts from where it is now instead of jumping.
    const uint64_t frame = world().time().frameCount();
    const bool continued = dragRanAtFrame_ + 1 == frame;
    dragRanAtFrame_ = frame;
    if (input->GetPointerDown() || (!continued && input->GetPointer())) joystickLastInputPosition = p;
    const float dt = ScaledDeltaTime();

    if (!input->GetPointer()) {
        if (s.dragDamping > 0.0f) {
            dragDamped = Utilities::SmoothDamp(dragDamped, eng::Vec2(0.0f), dragRef, s.dragDamping, dt);
            onDrag.Raise(false, dragDamped);
        } else {
            onDrag.Raise(false, eng::Vec2(0.0f));
        }
        return;
    }
    if (isTouchHoverUI()) return;
    const eng::Vec2 delta = ClampMagnitude(p - joystickLastInputPosition, s.dragMaxMagnitude);
    if (!HasNaN(delta)) {
        if (s.dragDamping > 0.0f) {
            dragDamped = Utilities::SmoothDamp(dragDamped, delta, dragRef, s.dragDamping, dt);
            onDrag.Raise(true, dragDamped);
        } else {
            onDrag.Raise(true, delta);
        }
    }
    joystickLastInputPosition = p;
}
