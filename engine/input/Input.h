#pragma once
// Input: the primary pointer and a few keyboard keys, as the game reads them once per frame.
//
// Platform layers (the SDL feed, a scripted pointer, a bot) never touch the state directly: they queue events
// (PushPointerDown/Move/Up, PushKeyDown/Up, PushFocusLost) and the Input phase at the start of each frame
// applies the queue in arrival order. Queries then read the same answers for the whole frame.
//
// Queue semantics: a frame consumes events until one would undo a transition already made this frame (a
// release after a press of the same frame, a press after a release, and the same for each key). That event
// and everything behind it wait for the next frame. So a press and a release that arrive within one frame
// still give GetPointerDown() on this frame and GetPointerUp() on the next; no click is ever lost, and order
// is kept. A release arriving with no press held is dropped (nothing to release).
//
// Coordinates: pointerPosition() is in screen pixels with the origin at the BOTTOM-LEFT corner and y up (the
// convention of the level editor's engine and of the camera's screen rays). The UI canvas works top-left with
// y down; ToTopLeft()/FromTopLeft() convert, given the screen size set with SetScreenSize(). The UI hooks
// (hit test and pointer sink) receive top-left positions.
//
// pointerDelta() is how far the pointer moved this frame through move events. A press that puts the pointer
// somewhere new (a finger landing) is a jump, not a movement, and adds no delta.
//
// Moments: every pointer event carries the moment it happened on the engine's real clock
// (Time::realtimeSinceStartup): a platform passes how long before it was pushed the event happened (its own
// event timestamp), measured to the start of the next Input phase; an event pushed with no age happened
// then. pointerSamples() lists the pointer events applied this frame in order, each with that real moment
// and the game-clock moment it falls on: within a frame game time runs evenly from the previous frame's
// game time to this one's, so a real moment inside the frame maps in proportion, and one from before it
// (an event that waited behind an undone transition, or a late platform stamp) maps to the frame's start.
// Whoever needs where the pointer was at a moment (a motion that must not depend on how often frames come)
// reads these instead of the once-a-frame position.
//
// Lifetime: a module of one Engine (engine.AddModule<Input>()); Current() finds the current engine's. Main
// thread only: platform threads must hand their events to the main thread first.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Engine.h"

namespace eng {

// clang-format off
enum class Key : uint8_t {
    Unknown = 0,
    Escape, Space, Enter, Tab, Backspace, Backquote,
    Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    LeftAlt, RightAlt, LeftShift, RightShift, LeftCtrl, RightCtrl,
    Count
};
// clang-format on
// The key that toggles the interface on the debug screen.
inline constexpr Key kDebugKey = Key::Q;

// Where the UI system receives pointer events (top-left screen pixels). Any of the three may be empty.
struct UiPointerSink {
    std::function<void(Vec2)> pointerDown;
    std::function<void(Vec2)> pointerMove;
    std::function<void(Vec2)> pointerUp;
};

namespace detail {
// A class named Input cannot override EngineModule::Input() (the name is taken by its constructor), so the
// phase hook is forwarded through this base.
class InputPhaseModule : public EngineModule {
public:
    void Input() final { BeginInputFrame(); }
    virtual void BeginInputFrame() = 0;
};
}  // namespace detail

class Input final : public detail::InputPhaseModule {
public:
    Input() = default;

    // The current engine's Input module, or null when it has none.
    static Input* Current();

    // --- Queries (stable for the whole frame) ---
    bool GetPointerDown() const { return pointerDown_; }
    bool GetPointer() const { return pointerHeld_; }
    bool GetPointerUp() const { return pointerUp_; }
    Vec2 pointerPosition() const { return position_; }  // bottom-left, pixels
    Vec2 pointerPositionTopLeft() const { return ToTopLeft(position_); }
    Vec2 pointerDelta() const { return delta_; }

    // One pointer event applied this frame.
    struct PointerSample {
        enum class Kind : uint8_t { Down, Move, Up };
        Kind kind = Kind::Move;
        Vec2 position{};        // bottom-left pixels, where the pointer was after the event
        double realtime = 0.0;  // when it happened, on the real clock
        double time = 0.0;      // the game-clock moment of that real moment (see above)
    };
    const std::vector<PointerSample>& pointerSamples() const { return samples_; }

    bool GetKey(Key k) const { return keys_[Index(k)].held; }
    bool GetKeyDown(Key k) const { return keys_[Index(k)].down; }
    bool GetKeyUp(Key k) const { return keys_[Index(k)].up; }

    // --- Screen geometry ---
    // Drawable size in pixels (the window feed keeps it current). Defaults to 1280 x 720.
    void SetScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screen_; }
    Vec2 ToTopLeft(Vec2 bottomLeft) const { return {bottomLeft.x, screen_.y - bottomLeft.y}; }
    Vec2 FromTopLeft(Vec2 topLeft) const { return {topLeft.x, screen_.y - topLeft.y}; }

    // --- UI hooks ---
    // Answers whether a top-left screen point lies on an interface element. Without one nothing is over UI.
    void SetUiHitTest(std::function<bool(Vec2 topLeft)> hitTest) { uiHitTest_ = std::move(hitTest); }
    bool IsPointerOverUI() const { return uiHitTest_ && uiHitTest_(ToTopLeft(position_)); }
    // Applied pointer events are forwarded here, in order, during the Input phase.
    void SetUiPointerSink(UiPointerSink sink) { uiSink_ = std::move(sink); }

    // --- Event queue (platform side); positions are bottom-left pixels ---
    // `secondsAgo`: how long before the start of the next Input phase the event happened (0: then).
    void PushPointerDown(Vec2 position, double secondsAgo = 0.0);
    void PushPointerMove(Vec2 position, double secondsAgo = 0.0);
    void PushPointerUp(Vec2 position, double secondsAgo = 0.0);
    // A release wherever the pointer is when the event is applied (after the moves queued before it).
    void PushPointerUpHere(double secondsAgo = 0.0);
    void PushKeyDown(Key k);
    void PushKeyUp(Key k);
    // The window lost focus: the held pointer and all held keys are released.
    void PushFocusLost();
    size_t queuedEvents() const { return queue_.size(); }

    // A source is polled at the start of each Input phase, before the queue is applied, with the frame number
    // being started (Time::frameCount()). Scripted pointers and bots feed the queue from here. The returned
    // id removes it.
    using Source = std::function<void(Input&, uint64_t frame)>;
    int AddSource(Source source);
    void RemoveSource(int id);
    // Expires when this module is destroyed: a source that may outlive it (a scripted pointer held by a test
    // or a runner) checks it before removing itself.
    std::weak_ptr<const bool> lifetime() const { return alive_; }

    // Bookkeeping of a platform feed (SdlInputFeed): which device holds the pointer, the window size.
    struct FeedState {
        Vec2 windowUnits{0.0f, 0.0f};  // 0: same as screenSize()
        int64_t finger = -1;           // the finger that holds the pointer, or -1
        bool mouseHeld = false;        // the left button holds the pointer
    };
    FeedState& feedState() { return feed_; }

    // EngineModule: the Input phase applies the queue; an application pause releases like a focus loss.
    void BeginInputFrame() override;
    void ApplicationPause(bool paused) override;

private:
    enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, FocusLost };
    struct Event {
        Kind kind;
        Vec2 position{};
        Key key = Key::Unknown;
        bool here = false;  // PointerUp at the current position
        double age = 0.0;   // seconds before the next Input phase, until stamped
        bool stamped = false;
        double realtime = 0.0;  // once stamped
    };
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    static size_t Index(Key k) { return static_cast<size_t>(k) < kKeyCount ? static_cast<size_t>(k) : 0; }
    // Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& e);
    void ReleasePointer(Vec2 position);
    void PushPointer(Kind kind, Vec2 position, bool here, double secondsAgo);
    // Gives the queued events not yet stamped their real moments (this Input phase's real time, less age).
    void StampQueue();
    void Record(PointerSample::Kind kind, const Event& e);
    double GameTimeAt(double realtime) const;

    static constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
    std::deque<Event> queue_;
    std::vector<std::pair<int, Source>> sources_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<int> sourceIds_;  // BeginInputFrame's copy of the ids, kept for its capacity
    int nextSourceId_ = 1;
    std::array<KeyState, kKeyCount> keys_{};
    Vec2 screen_{1280.0f, 720.0f};
    Vec2 position_{};
    Vec2 delta_{};
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    std::vector<PointerSample> samples_;
    // This frame's clocks: real and game time at its start and end.
    double frameRealStart_ = 0.0, frameRealEnd_ = 0.0, frameGameStart_ = 0.0, frameGameEnd_ = 0.0;
    std::function<bool(Vec2)> uiHitTest_;
    UiPointerSink uiSink_;
    FeedState feed_;
};

}  // namespace eng
