/*
 * Collects pointer, key and focus events in a queue and turns them into per-frame state. Each
 * frame BeginInputFrame clears the one-frame flags, polls the sources, then feeds the queue to
 * Apply until an event has to wait. Applied pointer events also go to the interface sink,
 * converted to top-left. Held state lasts across frames, which is how Apply tells a new transition
 * from a repeat.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace eng {

Input* Input::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<Input>() : nullptr;
}

void Input::SetScreenSize(Vec2 pixels) {
    // Negated so that NaN is refused too. The height also sets how ToTopLeft flips y.
    if (!(pixels.x > 0.0f) || !(pixels.y > 0.0f)) {
        log::Warning("Input: screen size {}x{} is not positive; keeping {}x{}", pixels.x, pixels.y, screen_.x,
                     screen_.y);
        return;
    }
    screen_ = pixels;
}

void Input::PushPointerDown(Vec2 position) {
    queue_.push_back({Kind::PointerDown, position, Key::Unknown});
}
void Input::PushPointerMove(Vec2 position) {
    queue_.push_back({Kind::PointerMove, position, Key::Unknown});
}
void Input::PushPointerUp(Vec2 position) {
    queue_.push_back({Kind::PointerUp, position, Key::Unknown});
}
void Input::PushPointerUpHere() {
    queue_.push_back({Kind::PointerUp, {}, Key::Unknown, true});
}
void Input::PushKeyDown(Key k) {
    if (k != Key::Unknown) queue_.push_back({Kind::KeyDown, {}, k});
}
void Input::PushKeyUp(Key k) {
    if (k != Key::Unknown) queue_.push_back({Kind::KeyUp, {}, k});
}
void Input::PushFocusLost() {
    queue_.push_back({Kind::FocusLost, {}, Key::Unknown});
}

int Input::AddSource(Source source) {
    // Ids only grow, so an old id does not remove a later source.
    const int id = nextSourceId_++;
    sources_.emplace_back(id, std::move(source));
    return id;
}

void Input::RemoveSource(int id) {
    std::erase_if(sources_, [id](const auto& s) { return s.first == id; });
}

void Input::BeginInputFrame() {
    pointerDown_ = pointerUp_ = false;
    delta_ = {};
    // Only the edges are cleared; held survives until a release is applied.
    for (auto& k : keys_) k.down = k.up = false;

    if (!sources_.empty()) {
        const uint64_t frame = Engine::TryCurrent() ? Engine::Current().time().frameCount() : 0;
        // A source may remove itself while polled: iterate over a copy of the ids.
        std::vector<int> ids;
        // Sources added during polling are not in this copy and first run next frame; removed ones
        // are skipped by the lookup below.
        for (auto& s : sources_) ids.push_back(s.first);
        for (int id : ids) {
            auto it =
                std::find_if(sources_.begin(), sources_.end(), [id](const auto& s) { return s.first == id; });
            if (it != sources_.end()) {
                Source fn = it->second;  // the source may remove itself inside the call
                fn(*this, frame);
            }
        }
    }

    while (!queue_.empty()) {
        // A refused event stays at the front, so everything behind it keeps its order.
        if (!Apply(queue_.front())) break;
        queue_.pop_front();
    }
}

void Input::ApplicationPause(bool paused) {
    if (paused) PushFocusLost();
}

// Both callers first check that the pointer is held and was not pressed this frame, so down and up
// are not set together.
void Input::ReleasePointer(Vec2 position) {
    pointerHeld_ = false;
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
            if (uiSink_.pointerDown) uiSink_.pointerDown(ToTopLeft(position_));
            return true;
        case Kind::PointerMove:
            // Sums several moves: going from (10, 10) to (13, 10) to (15, 14) in one frame gives a
            // delta of (5, 4).
            delta_ += e.position - position_;
            position_ = e.position;
            if (uiSink_.pointerMove) uiSink_.pointerMove(ToTopLeft(position_));
            return true;
        case Kind::PointerUp:
            if (!pointerHeld_) return true;  // nothing held: nothing to release
            if (pointerDown_) return false;  // pressed this frame: the release is seen next frame
            if (!e.here) {
                delta_ += e.position - position_;
                position_ = e.position;
            }
            ReleasePointer(position_);
            return true;
        case Kind::KeyDown: {
            KeyState& k = keys_[Index(e.key)];
            if (k.held) return true;  // key repeat
            // Released this frame, so the press waits. A press, release and press of one key
            // queued together therefore take three frames.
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
            // When this event waits, it is applied again next frame. By then the down flags are
            // cleared, and whatever was already released is no longer held, so nothing is released
            // twice.
            if (pointerHeld_) {
                if (pointerDown_)
                    wait = true;
                else
                    ReleasePointer(position_);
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
            return !wait;
        }
    }
    return true;
}

}  // namespace eng
