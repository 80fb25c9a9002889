#pragma once
// Translates SDL2 events into Input's queue. The window's event pump calls FeedSdlEvent for every event.
//
// One stream per physical device, never both: real mouse events and real finger events are consumed, and
// the synthetic copies SDL makes of each (mouse events with which == SDL_TOUCH_MOUSEID made from touches,
// finger events with touchId == SDL_MOUSE_TOUCHID made from the mouse) are dropped, whatever the SDL hints
// say. Only the left mouse button and the first finger down drive the primary pointer; later fingers are
// ignored until the first one lifts.
//
// Mouse positions arrive in window units, finger positions normalised to 0..1 of the window; both become
// bottom-left drawable pixels using Input::screenSize() and the window size this feed last saw (a
// SIZE_CHANGED event, or SetSdlWindowSize). Focus loss and the pointer leaving the window while not held
// count as a release of everything held (SDL keeps reporting motion outside while a button is held).
//
// The header takes an opaque pointer (const SDL_Event*) so SDL stays out of the engine's public headers.
// Main thread only, like SDL's event pump.
#include "engine/input/Input.h"

namespace eng {

// Feeds one SDL_Event (passed as const SDL_Event*). Returns true when the event was input and was consumed.
bool FeedSdlEvent(Input& input, const void* sdlEvent);

// The window size in window units (what SDL mouse coordinates use). Drawable pixels come from
// Input::SetScreenSize. Until told otherwise both are assumed equal.
void SetSdlWindowSize(Input& input, Vec2 windowUnits);

// The SDL scancode's key, or Key::Unknown (exposed for tests of the table).
Key KeyFromSdlScancode(int scancode);

}  // namespace eng
