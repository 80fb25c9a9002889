/*
 * Collects pointer, key and focus events in one queue and turns them into per-frame state.
 * BeginInputFrame clears the one-frame flags, polls the sources, stamps the new events with real
 * moments, then hands events to Apply until one has to wait. Apply updates the held state, the
 * position and the samples, and forwards pointer events to the UI sink. An event that has to wait
 * stays at the front of the queue, which preserves arrival order across frames.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

Input* Input::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<Input>() : nullptr;
}

void Input::SetScreenSize(Vec2 pixels) {
    // The negated comparisons also refuse NaN.
    if (!(pixels.x > 0.0f) || !(pixels.y > 0.0f)) {
        log::Warning("Input: screen size {}x{} is not positive; keeping {}x{}", pixels.x, pixels.y, screen_.x,
                     screen_.y);
        return;
    }
    screen_ = pixels;
}

void Input::PushPointer(Kind kind, Vec2 position, bool here, double secondsAgo) {
    Event e{kind, position, Key::Unknown, here};
    // A negative or non-finite age counts as zero, so an event is never stamped later than the
    // frame's end.
    e.age = std::isfinite(secondsAgo) ? std::max(0.0, secondsAgo) : 0.0;
    queue_.push_back(e);
}
void Input::PushPointerDown(Vec2 position, double secondsAgo) {
    PushPointer(Kind::PointerDown, position, false, secondsAgo);
}
void Input::PushPointerMove(Vec2 position, double secondsAgo) {
    PushPointer(Kind::PointerMove, position, false, secondsAgo);
}
void Input::PushPointerUp(Vec2 position, double secondsAgo) {
    PushPointer(Kind::PointerUp, position, false, secondsAgo);
}
void Input::PushPointerUpHere(double secondsAgo) {
    PushPointer(Kind::PointerUp, {}, true, secondsAgo);
}
void Input::PushKeyDown(Key k) {
    // Unknown is dropped here because Index also maps out-of-range keys to slot 0, which therefore
    // has to stay unpressed.
    if (k != Key::Unknown) queue_.push_back({Kind::KeyDown, {}, k});
}
void Input::PushKeyUp(Key k) {
    if (k != Key::Unknown) queue_.push_back({Kind::KeyUp, {}, k});
}
void Input::PushFocusLost() {
    queue_.push_back({Kind::FocusLost, {}, Key::Unknown});
}

int Input::AddSource(Source source) {
    const int id = nextSourceId_++;
    sources_.emplace_back(id, std::move(source));
    return id;
}

void Input::RemoveSource(int id) {
    std::erase_if(sources_, [id](const auto& s) { return s.first == id; });
}

void Input::StampQueue() {
    // Sources and platform feeds of this frame have pushed: what happened before now happened by now.
    for (Event& e : queue_) {
        // An event held over from an earlier frame keeps its first stamp; stamping it again would
        // move it to a later moment.
        if (e.stamped) continue;
        e.realtime = frameRealEnd_ - e.age;
        e.stamped = true;
    }
}

double Input::GameTimeAt(double realtime) const {
    const double span = frameRealEnd_ - frameRealStart_;
    // With no real time elapsed, as on a first frame, there is nothing to interpolate over and the
    // division below would be by zero.
    if (!(span > 0.0) || realtime >= frameRealEnd_) return frameGameEnd_;
    if (realtime <= frameRealStart_) return frameGameStart_;
    // For a frame running from real 2.00 to 2.02 and game 1.00 to 1.01, an event at real 2.015 is
    // three quarters through and maps to 1.0075.
    return frameGameStart_ + (frameGameEnd_ - frameGameStart_) * ((realtime - frameRealStart_) / span);
}

void Input::Record(PointerSample::Kind kind, const Event& e) {
    // Stores position_ rather than the event's own position, so callers update position_ first.
    // That gives releases in place and focus losses a valid position.
    samples_.push_back({kind, position_, e.realtime, GameTimeAt(e.realtime)});
}

void Input::BeginInputFrame() {
    // Only the one-frame flags are reset; pointerHeld_ and each key's held flag persist until a
    // release is applied.
    pointerDown_ = pointerUp_ = false;
    delta_ = {};
    samples_.clear();
    // Without an engine the frame's clock bounds keep their previous values.
    if (Engine* owner = engine() ? engine() : Engine::TryCurrent()) {
        const Time& t = owner->time();
        frameRealEnd_ = t.realtimeSinceStartup();
        frameRealStart_ = frameRealEnd_ - t.unscaledDeltaTime();
        frameGameEnd_ = t.time();
        frameGameStart_ = frameGameEnd_ - t.deltaTime();
    }
    for (auto& k : keys_) k.down = k.up = false;

    if (!sources_.empty()) {
        const uint64_t frame = Engine::TryCurrent() ? Engine::Current().time().frameCount() : 0;
        // A source may remove itself while polled: iterate over a copy of the ids (kept between frames).
        std::vector<int> ids;
        // Taking the buffer into a local keeps its capacity while leaving the member untouched
        // during the calls.
        ids.swap(sourceIds_);
        ids.clear();
        for (auto& s : sources_) ids.push_back(s.first);
        for (int id : ids) {
            auto it =
                std::find_if(sources_.begin(), sources_.end(), [id](const auto& s) { return s.first == id; });
            // The lookup by id skips a source that an earlier one removed in this pass. Sources
            // added during the pass are first polled in the next phase.
            if (it != sources_.end()) {
                Source fn = it->second;  // the source may remove itself inside the call
                fn(*this, frame);
            }
        }
        sourceIds_.swap(ids);
    }

    StampQueue();
    while (!queue_.empty()) {
        // The refused event is not popped, so it is tried again next frame, once the flags that
        // blocked it are cleared.
        if (!Apply(queue_.front())) break;
        queue_.pop_front();
    }
}

void Input::ApplicationPause(bool paused) {
    if (paused) PushFocusLost();
}

void Input::ReleasePointer(Vec2 position) {
    pointerHeld_ = false;
    // The state is updated before the sink runs, so a UI handler querying this module already sees
    // the pointer released.
    pointerUp_ = true;
    if (uiSink_.pointerUp) uiSink_.pointerUp(ToTopLeft(position));
}

bool Input::Apply(const Event& e) {
    switch (e.kind) {
        case Kind::PointerDown:
            if (pointerHeld_) return true;  // a second press while held (another device): ignored
            if (pointerUp_) return false;   // released this frame: the new press starts the next frame
            position_ = e.position;
            pointerHeld_ = pointerDown_ = true;
            Record(PointerSample::Kind::Down, e);
            if (uiSink_.pointerDown) uiSink_.pointerDown(ToTopLeft(position_));
            return true;
        case Kind::PointerMove:
            // Moves count whether or not the pointer is held, and several in one frame add up.
            delta_ += e.position - position_;
            position_ = e.position;
            Record(PointerSample::Kind::Move, e);
            if (uiSink_.pointerMove) uiSink_.pointerMove(ToTopLeft(position_));
            return true;
        case Kind::PointerUp:
            if (!pointerHeld_) return true;  // nothing held: nothing to release
            if (pointerDown_) return false;  // pressed this frame: the release is seen next frame
            if (!e.here) {
                delta_ += e.position - position_;
                // A release elsewhere counts as movement, so the delta includes the last stretch
                // of a drag.
                position_ = e.position;
            }
            Record(PointerSample::Kind::Up, e);
            ReleasePointer(position_);
            return true;
        case Kind::KeyDown: {
            KeyState& k = keys_[Index(e.key)];
            // Returning true discards the repeat; returning false would block the queue for as
            // long as the key stayed down.
            if (k.held) return true;  // key repeat
            if (k.up) return false;
            k.held = k.down = true;
            return true;
        }
        case Kind::KeyUp: {
            KeyState& k = keys_[Index(e.key)];
            if (!k.held) return true;
            if (k.down) return false;
            k.held = false;
            k.up = true;
            return true;
        }
        case Kind::FocusLost: {
            // Everything held is released; anything pressed this frame keeps its press and is released next
            // frame.
            bool wait = false;
            if (pointerHeld_) {
                if (pointerDown_) {
                    wait = true;
                } else {
                    // Recorded before the release, with the focus event's own moment and the
                    // pointer's last position.
                    Record(PointerSample::Kind::Up, e);
                    ReleasePointer(position_);
                }
            }
            for (auto& k : keys_) {
                if (!k.held) continue;
                if (k.down) {
                    wait = true;
                    continue;
                }
                k.held = false;
                k.up = true;
            }
            // A waiting focus loss is applied twice. If A was held earlier and B was pressed this
            // frame, A is released now and B on the next pass, which skips A because it is no
            // longer held.
            return !wait;
        }
    }
    return true;
}

}  // namespace eng
