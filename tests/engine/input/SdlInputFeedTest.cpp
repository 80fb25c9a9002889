// The SDL feed: one pointer stream whatever SDL synthesises, coordinates in bottom-left pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SdlInputFeed.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec2;

// Mouse positions are whole window units with y growing downwards from the top. The which field
// separates a real mouse (0 here) from SDL_TOUCH_MOUSEID, the id of the copies SDL makes from
// touches.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Touch coordinates are fractions of the window, 0 to 1, not pixels. The default touch id only has
// to differ from SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// For a size change data1 and data2 carry width and height; focus loss does not need them.
SDL_Event Window(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// One event sequence, with the presses and releases the game should see and where the pointer ends
// up.
struct FeedCase {
    const char* name;
    std::vector<SDL_Event> events;
    int downs, ups;
    Vec2 lastPosition;  // bottom-left pixels, on a 1000 x 500 screen
};

class SdlFeedTable : public testing_support::EngineTest, public testing::WithParamInterface<FeedCase> {};

TEST_P(SdlFeedTable, GivesOnePointerStream) {
    eng::Input& input = engine.AddModule<eng::Input>();
    input.SetScreenSize({1000, 500});
    for (const SDL_Event& e : GetParam().events) eng::FeedSdlEvent(input, &e);
    int downs = 0, ups = 0;
    // All events are fed before the first frame, and a press and its release take separate frames,
    // so run enough frames to drain the queue: 12 is twice the longest list.
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        downs += input.GetPointerDown();
        ups += input.GetPointerUp();
    }
    EXPECT_EQ(downs, GetParam().downs);
    EXPECT_EQ(ups, GetParam().ups);
    EXPECT_EQ(input.pointerPosition(), GetParam().lastPosition);
}

// Expected y is 500 minus the top-left y: 500 - 60 = 440 for the click, 500 - 0.25 * 500 = 375 for
// the lifted finger. Ignored events must not move the pointer either, hence (0, 0) for the right
// button and (100, 450) for the second finger. After a focus loss the real button up must not
// count as another release.
const FeedCase kFeedCases[] = {
    {"MouseClick", {MouseButton(true, 100, 50), MouseButton(false, 120, 60)}, 1, 1, {120, 440}},
    {"RightButtonIgnored", {MouseButton(true, 100, 50, 0, SDL_BUTTON_RIGHT)}, 0, 0, {0, 0}},
    // A touch: SDL sends the finger and a synthetic mouse copy; only the finger counts.
    {"TouchWithSyntheticMouse",
     {Finger(SDL_FINGERDOWN, 0.5f, 0.5f), MouseButton(true, 500, 250, SDL_TOUCH_MOUSEID),
      Finger(SDL_FINGERMOTION, 0.6f, 0.5f), MouseMove(600, 250, SDL_TOUCH_MOUSEID),
      Finger(SDL_FINGERUP, 0.6f, 0.25f), MouseButton(false, 600, 125, SDL_TOUCH_MOUSEID)},
     1,
     1,
     {600, 375}},
    // The mouse with SDL's synthetic touch copy: only the mouse counts.
    {"MouseWithSyntheticTouch",
     {MouseButton(true, 10, 10), Finger(SDL_FINGERDOWN, 0.01f, 0.02f, 1, SDL_MOUSE_TOUCHID),
      Finger(SDL_FINGERUP, 0.01f, 0.02f, 1, SDL_MOUSE_TOUCHID), MouseButton(false, 10, 10)},
     1,
     1,
     {10, 490}},
    {"SecondFingerIgnored",
     {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1), Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2),
      Finger(SDL_FINGERMOTION, 0.8f, 0.8f, 2), Finger(SDL_FINGERUP, 0.9f, 0.9f, 2)},
     1,
     0,
     {100, 450}},
    {"FocusLossReleases",
     {MouseButton(true, 0, 0), Window(SDL_WINDOWEVENT_FOCUS_LOST), MouseButton(false, 0, 0)},
     1,
     1,
     {0, 500}},
};

// The row names become part of the test names, so each must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, SdlFeedTable, testing::ValuesIn(kFeedCases),
                         [](const testing::TestParamInfo<FeedCase>& i) { return std::string(i.param.name); });

class SdlFeedTest : public testing_support::EngineTest {
protected:
    eng::Input& input = engine.AddModule<eng::Input>();
};

TEST_F(SdlFeedTest, HighDpiWindowScalesMouseToDrawablePixels) {
    input.SetScreenSize({1280, 720});
    // The scale is 1280 / 640 = 2, so x is 100 * 2 = 200 and y is 720 - 50 * 2 = 620.
    eng::SetSdlWindowSize(input, {640, 360});
    const SDL_Event e = MouseButton(true, 100, 50);
    eng::FeedSdlEvent(input, &e);
    Frames(1);
    EXPECT_EQ(input.pointerPosition(), Vec2(200, 620));
}

TEST_F(SdlFeedTest, AStampedEventKeepsItsMomentAndAnUnstampedOneIsNow) {
    Frames(2);
    const SDL_Event down = MouseButton(true, 10, 10);  // unstamped (0)
    SDL_Event move = MouseMove(20, 10);
    move.common.timestamp = SDL_GetTicks() - 40;  // SDL read it 40 ms before this frame
    eng::FeedSdlEvent(input, &down);
    eng::FeedSdlEvent(input, &move);
    Frames(1);
    const double now = time().realtimeSinceStartup();
    // Samples stay in the order fed, even though the move's moment lies 40 ms before the down's.
    // The move gets a looser tolerance because SDL ticks are whole milliseconds.
    ASSERT_EQ(input.pointerSamples().size(), 2u);
    EXPECT_DOUBLE_EQ(input.pointerSamples()[0].realtime, now);
    EXPECT_NEAR(input.pointerSamples()[1].realtime, now - 0.040, 0.0025);
}

TEST_F(SdlFeedTest, SizeChangedWithoutAWindowTakesUnitsAsPixels) {
    // No window size has been set, so there is no scale to apply.
    const SDL_Event e = Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    eng::FeedSdlEvent(input, &e);
    EXPECT_EQ(input.screenSize(), Vec2(800, 600));
}

TEST_F(SdlFeedTest, KeysTranslateAndRepeatsAreDropped) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_Q;
    // SDL sends more key-down events with repeat set while a key is held; the copy differs in that
    // field alone.
    SDL_Event repeat = down;
    repeat.key.repeat = 1;
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    eng::FeedSdlEvent(input, &down);
    Frames(1);
    EXPECT_TRUE(input.GetKeyDown(eng::kDebugKey));
    eng::FeedSdlEvent(input, &repeat);
    Frames(1);
    EXPECT_FALSE(input.GetKeyDown(eng::kDebugKey)) << "a held key's repeats are not new presses";
    eng::FeedSdlEvent(input, &up);
    Frames(1);
    EXPECT_TRUE(input.GetKeyUp(eng::kDebugKey));
}

struct KeyRow {
    int scancode;
    eng::Key key;
};
class SdlKeyTable : public testing::TestWithParam<KeyRow> {};
TEST_P(SdlKeyTable, MapsScancode) {
    EXPECT_EQ(eng::KeyFromSdlScancode(GetParam().scancode), GetParam().key);
}
// Both ends of the letter and digit ranges are checked. SDL numbers 0 after 9, so the digits
// cannot be mapped by one offset from 0. A key without a counterpart gives Unknown.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyTable,
    testing::Values(KeyRow{SDL_SCANCODE_A, eng::Key::A}, KeyRow{SDL_SCANCODE_Z, eng::Key::Z},
                    KeyRow{SDL_SCANCODE_0, eng::Key::Num0}, KeyRow{SDL_SCANCODE_9, eng::Key::Num9},
                    KeyRow{SDL_SCANCODE_F3, eng::Key::F3}, KeyRow{SDL_SCANCODE_F11, eng::Key::F11},
                    KeyRow{SDL_SCANCODE_ESCAPE, eng::Key::Escape},
                    KeyRow{SDL_SCANCODE_SPACE, eng::Key::Space},
                    KeyRow{SDL_SCANCODE_CAPSLOCK, eng::Key::Unknown}));

}  // namespace
