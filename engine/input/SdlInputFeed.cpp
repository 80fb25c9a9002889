/*
 * Turns SDL mouse, finger, key and window events into pushes on Input's queue. FeedSdlEvent is the
 * entry point: it dates the event, picks a branch by type, converts positions to bottom-left
 * drawable pixels and pushes the result. Input::FeedState carries what must last between events:
 * the finger or mouse press that holds the pointer, and the window size used for scaling mouse
 * positions. At most one of the two holds the pointer at a time, so a press by the other is
 * swallowed until release or focus loss.
 */
#include "engine/input/SdlInputFeed.h"

#include <SDL.h>

namespace eng {

namespace {

// How long ago SDL stamped the event (its millisecond clock), so the pointer sample keeps its moment even
// when the frame that reads it comes later. An unstamped event (0) or one stamped over a second ago (a
// stall) counts as just now.
double EventAge(const SDL_Event& e) {
    // SDL2 gives every event the same leading type and timestamp fields, so the stamp can be read
    // before the type is known.
    const Uint32 stamp = e.common.timestamp;
    if (stamp == 0) return 0.0;
    // With a stamp of 4294967290 and a clock of 4, the unsigned difference is 10 ms. A stamp
    // slightly ahead of the clock wraps to a huge age and so falls to 0.0 below.
    const Uint32 age = SDL_GetTicks() - stamp;  // modular: right across the 49-day wrap
    return age <= 1000u ? static_cast<double>(age) / 1000.0 : 0.0;
}

// Until a window size with both sides positive has been stored, window units are taken as equal to
// pixels, which makes the scale in FromWindow 1.
Vec2 WindowUnits(Input& input) {
    Vec2 w = input.feedState().windowUnits;
    return (w.x > 0.0f && w.y > 0.0f) ? w : input.screenSize();
}

// Window units, top-left -> drawable pixels, bottom-left.
Vec2 FromWindow(Input& input, float x, float y) {
    // For an 800x600 window with a 1600x1200 drawable, (400, 150) becomes (800, 300) from the top
    // left; FromTopLeft then flips it.
    const Vec2 win = WindowUnits(input);
    const Vec2 px = input.screenSize();
    const Vec2 topLeft{x * px.x / win.x, y * px.y / win.y};
    return input.FromTopLeft(topLeft);
}

// Normalised 0..1, top-left -> drawable pixels, bottom-left.
Vec2 FromNormalised(Input& input, float x, float y) {
    const Vec2 px = input.screenSize();
    return input.FromTopLeft({x * px.x, y * px.y});
}

// The feed's own holds must be cleared together with the push. The matching up event may not
// arrive after focus loss, and a stale hold would block later presses. If it does arrive, it
// matches no hold and is ignored.
void ReleaseAll(Input& input) {
    Input::FeedState& f = input.feedState();
    f.finger = -1;
    f.mouseHeld = false;
    input.PushFocusLost();
}

}  // namespace

void SetSdlWindowSize(Input& input, Vec2 windowUnits) {
    input.feedState().windowUnits = windowUnits;
}

Key KeyFromSdlScancode(int scancode) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    // The offset arithmetic needs Key's letters to be consecutive and in SDL's order:
    // SDL_SCANCODE_C is A + 2, so it gives Key::A + 2. The digit and function key ranges below
    // rely on the same layout.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, outside the 1 to 9 range above, so it needs its own case.
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_GRAVE: return Key::Backquote;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        default: return Key::Unknown;
    }
}

// True means the event was recognised as input, even if nothing was pushed, as for a second finger
// or a key repeat. Synthetic copies, other mouse buttons, unmapped keys and resizes return false.
bool FeedSdlEvent(Input& input, const void* sdlEvent) {
    if (!sdlEvent) return false;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Input::FeedState& f = input.feedState();
    const double ago = EventAge(e);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // a touch's copy: the finger event counts
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            const Vec2 p = FromWindow(input, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (f.finger >= 0 || f.mouseHeld) return true;  // a finger holds the pointer already
                f.mouseHeld = true;
                input.PushPointerDown(p, ago);
            } else {
                // A release without an accepted press is swallowed: the press was ignored while a
                // finger held the pointer, or ReleaseAll has already ended it.
                if (!f.mouseHeld) return true;
                f.mouseHeld = false;
                input.PushPointerUp(p, ago);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (f.finger >= 0) return true;  // the finger owns the pointer
            // Moves are pushed with or without a held button, so hovering also updates the
            // pointer.
            input.PushPointerMove(
                FromWindow(input, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), ago);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                return false;  // the mouse's copy: the mouse event counts
            const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
            const Vec2 p = FromNormalised(input, e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                if (f.finger >= 0 || f.mouseHeld) return true;  // single touch: the first finger only
                f.finger = id;
                input.PushPointerDown(p, ago);
            } else if (id == f.finger) {
                // Only the finger that pressed can move or release the pointer. A second finger
                // still down after the first lifts does not take over; it has to lift and press
                // again.
                if (e.type == SDL_FINGERMOTION) {
                    input.PushPointerMove(p, ago);
                } else {
                    f.finger = -1;
                    input.PushPointerUp(p, ago);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key k = KeyFromSdlScancode(e.key.keysym.scancode);
            if (k == Key::Unknown) return false;
            if (e.type == SDL_KEYDOWN) {
                // Auto-repeat is dropped, so holding a key gives one down and, on release, one up.
                if (!e.key.repeat) input.PushKeyDown(k);
            } else {
                input.PushKeyUp(k);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: ReleaseAll(input); return true;
                case SDL_WINDOWEVENT_LEAVE:
                    // Motion keeps coming while a button is held outside (mouse capture); only a free pointer
                    // leaves.
                    return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    const Vec2 units{static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
                    Vec2 pixels = units;
                    // Pixels can outnumber window units on high-density displays, so the drawable
                    // size is asked for separately. If the window is gone or reports no pixels,
                    // the sizes are taken as equal.
                    if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                        int pw = 0, ph = 0;
                        SDL_GetWindowSizeInPixels(w, &pw, &ph);
                        if (pw > 0 && ph > 0) pixels = {static_cast<float>(pw), static_cast<float>(ph)};
                    }
                    // Both sizes change together, so the ratio in FromWindow stays consistent. A
                    // zero side keeps the previous sizes, which avoids a division by zero there.
                    if (units.x > 0.0f && units.y > 0.0f) {
                        SetSdlWindowSize(input, units);
                        input.SetScreenSize(pixels);
                    }
                    return false;  // the window layer handles resizes too
                }
                default: return false;
            }
        default: return false;
    }
}

}  // namespace eng
