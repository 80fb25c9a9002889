/*
 * Keeps scripted actions in a map ordered by frame and feeds them to Input when their frame comes.
 * The builder methods only add entries to that map; nothing reaches Input until Poll runs as a
 * registered source. Taps and drags are broken down into plain presses, moves and releases spread
 * over successive frames. Actions on one frame run in the order they were added.
 */
#include "engine/input/ScriptedPointer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

ScriptedPointer::ScriptedPointer(Input& input) : input_(input), inputAlive_(input.lifetime()) {
    // The callback captures this, so the object must stay at one address and has to unregister
    // before it dies.
    sourceId_ = input_.AddSource([this](Input& in, uint64_t frame) { Poll(in, frame); });
}

ScriptedPointer::~ScriptedPointer() {
    // Input gone first (its engine destroyed while this pointer was still held): nothing to leave.
    if (!inputAlive_.expired()) input_.RemoveSource(sourceId_);
}

void ScriptedPointer::Poll(Input& input, uint64_t frame) {
    // Comparing with <= also sends actions scheduled for a frame already past, oldest first,
    // instead of leaving them stuck at the front.
    while (!actions_.empty() && actions_.begin()->first <= frame) {
        for (const Action& a : actions_.begin()->second) {
            switch (a.op) {
                case Op::Press: input.PushPointerDown(a.position); break;
                case Op::Move: input.PushPointerMove(a.position); break;
                case Op::Release: input.PushPointerUp(a.position); break;
                case Op::ReleaseHere: input.PushPointerUpHere(); break;
                case Op::KeyDown: input.PushKeyDown(a.key); break;
                case Op::KeyUp: input.PushKeyUp(a.key); break;
            }
        }
        actions_.erase(actions_.begin());
    }
}

using FA = ScriptedPointer::FrameActions;

FA& FA::Press(Vec2 position) {
    owner_.Add(frame_, {Op::Press, position});
    return *this;
}
FA& FA::MoveTo(Vec2 position) {
    owner_.Add(frame_, {Op::Move, position});
    return *this;
}
FA& FA::Release() {
    // The position is left empty because Input releases at wherever the pointer is when the event
    // is applied.
    owner_.Add(frame_, {Op::ReleaseHere, {}});
    return *this;
}
FA& FA::Release(Vec2 position) {
    owner_.Add(frame_, {Op::Release, position});
    return *this;
}
FA& FA::KeyDown(Key k) {
    owner_.Add(frame_, {Op::KeyDown, {}, k});
    return *this;
}
FA& FA::KeyUp(Key k) {
    owner_.Add(frame_, {Op::KeyUp, {}, k});
    return *this;
}
FA& FA::Tap(Vec2 position) {
    owner_.Add(frame_, {Op::Press, position});
    owner_.Add(frame_ + 1, {Op::Release, position});
    return *this;
}

FA& FA::DragPath(const std::vector<Vec2>& points, int frames) {
    if (points.empty()) {
        log::Warning("ScriptedPointer: DragPath at frame {} has no points; nothing scheduled", frame_);
        return *this;
    }
    owner_.Add(frame_, {Op::Press, points.front()});
    // With no frames to spread over, the pointer jumps to the last point on the press frame. A
    // single point needs only the press.
    if (frames < 1 || points.size() == 1) {
        if (points.size() > 1) owner_.Add(frame_, {Op::Move, points.back()});
        return *this;
    }
    // Even speed: sample the polyline at equal arc-length steps.
    std::vector<float> cumulative{0.0f};
    for (size_t i = 1; i < points.size(); ++i)
        cumulative.push_back(cumulative.back() + glm::length(points[i] - points[i - 1]));
    const float total = cumulative.back();
    // The distance s never decreases, so the segment index only moves forward through the path.
    size_t seg = 1;
    for (int f = 1; f <= frames; ++f) {
        // For points (640,360), (700,360), (700,420) over 30 frames the total is 120. Frame 20
        // gives s = 80, which is 20 into the second segment, so t is one third and the pointer is
        // at (700,380).
        const float s = total * static_cast<float>(f) / static_cast<float>(frames);
        while (seg + 1 < points.size() && cumulative[seg] < s) ++seg;
        const float segLength = cumulative[seg] - cumulative[seg - 1];
        // Repeated points make a segment of zero length; t is then 1, which avoids dividing by
        // zero.
        const float t = segLength > 0.0f ? (s - cumulative[seg - 1]) / segLength : 1.0f;
        // The last frame takes the end point itself, so rounding cannot leave the drag slightly
        // short.
        const Vec2 p = f == frames ? points.back() : glm::mix(points[seg - 1], points[seg], t);
        owner_.Add(frame_ + static_cast<uint64_t>(f), {Op::Move, p});
    }
    return *this;
}

FA& FA::DragPathAndRelease(const std::vector<Vec2>& points, int frames) {
    DragPath(points, frames);
    // A negative frame count is treated as 0 here, which puts the release on the frame after the
    // press.
    if (!points.empty())
        owner_.Add(frame_ + static_cast<uint64_t>(std::max(frames, 0)) + 1, {Op::Release, points.back()});
    return *this;
}

}  // namespace eng
