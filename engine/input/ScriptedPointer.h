#pragma once
// A scripted pointer: tests and bots press, move and release by frame number, through Input's own queue.
//
//     eng::ScriptedPointer script(input);
//     script.At(10).Press({640, 360});
//     script.At(11).DragPath({{640, 360}, {700, 360}, {700, 420}}, 30);  // moves on frames 11..40
//     script.At(41).Release();
//
// Each action is queued at the start of its frame's Input phase (frame = Time::frameCount() of that frame),
// exactly as a platform event arriving during the previous frame would be, so everything downstream (UI
// hooks, queue semantics) is exercised. Actions for frames already started are queued at the next Input
// phase. Positions are bottom-left screen pixels, like Input::pointerPosition().
//
// Lifetime: registers itself as a source of the Input module and removes itself when destroyed. A module
// added after Input may own one (the engine destroys its modules newest first, Engine.h); one that outlives
// its Input (held by a test or a runner past its engine) only feeds nothing more and is destroyed safely.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/input/Input.h"

namespace eng {

class ScriptedPointer {
public:
    explicit ScriptedPointer(Input& input);
    ~ScriptedPointer();
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;

    // Schedules on one frame; each call returns the builder of that frame.
    class FrameActions {
    public:
        FrameActions& Press(Vec2 position);
        FrameActions& MoveTo(Vec2 position);
        FrameActions& Release();  // wherever this frame's earlier moves left the pointer
        FrameActions& Release(Vec2 position);
        FrameActions& KeyDown(Key k);
        FrameActions& KeyUp(Key k);
        // Press this frame, release the next.
        FrameActions& Tap(Vec2 position);
        // Press at points[0] on this frame, then move along the polyline at an even speed on the following
        // `frames` frames, reaching the last point on frame + frames. The pointer stays held: release it with
        // At(frame + frames + 1).Release(), or use DragPathAndRelease.
        FrameActions& DragPath(const std::vector<Vec2>& points, int frames);
        // DragPath, then a release at the last point on frame + frames + 1.
        FrameActions& DragPathAndRelease(const std::vector<Vec2>& points, int frames);

    private:
        friend class ScriptedPointer;
        FrameActions(ScriptedPointer& owner, uint64_t frame) : owner_(owner), frame_(frame) {}
        ScriptedPointer& owner_;
        uint64_t frame_;
    };
    FrameActions At(uint64_t frame) { return FrameActions(*this, frame); }

    // The last frame with a scheduled action (0 when none), so a runner knows how long to step.
    uint64_t lastFrame() const { return actions_.empty() ? 0 : actions_.rbegin()->first; }
    bool finished() const { return actions_.empty(); }

private:
    enum class Op : uint8_t { Press, Move, Release, ReleaseHere, KeyDown, KeyUp };
    struct Action {
        Op op;
        Vec2 position{};
        Key key = Key::Unknown;
    };
    void Add(uint64_t frame, Action a) { actions_[frame].push_back(a); }
    void Poll(Input& input, uint64_t frame);

    Input& input_;
    std::weak_ptr<const bool> inputAlive_;
    int sourceId_ = 0;
    std::map<uint64_t, std::vector<Action>> actions_;
};

}  // namespace eng
