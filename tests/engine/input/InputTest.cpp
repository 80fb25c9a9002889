// The primary pointer and keys as the game reads them, stepped frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "support/EngineTest.h"

namespace {

using eng::Key;
using eng::Vec2;

// Fixture that adds an Input module to the test engine and reads it one frame at a time. Pushing
// only queues an event; the getters change when a frame runs, so a test pushes first and then
// steps.
class InputTest : public testing_support::EngineTest {
protected:
    eng::Input& input = engine.AddModule<eng::Input>();

    // One frame; returns "D" (down), "U" (up), "H" (held) flags seen this frame, e.g. "DH".
    std::string Step() {
        // The frame must run before the getters are read, as it applies the queue. Letters are
        // appended in the fixed order D, H, U, so a press frame reads DH and a bare release U.
        Frames(1);
        std::string s;
        if (input.GetPointerDown()) s += 'D';
        if (input.GetPointer()) s += 'H';
        if (input.GetPointerUp()) s += 'U';
        return s;
    }
};

// With both changes in one frame, code that polls once a frame could not see the pointer held, so
// the up is kept back: one frame shows the press, the next the release.
TEST_F(InputTest, PressAndReleaseInOneFrameGiveDownThenUpOnTheNextFrame) {
    Frames(1);
    input.PushPointerDown({10, 20});
    input.PushPointerUp({10, 20});
    EXPECT_EQ(Step(), "DH");
    EXPECT_EQ(Step(), "U");
    EXPECT_EQ(Step(), "");
}

TEST_F(InputTest, QueuedEventsKeepTheirOrderAcrossFrames) {
    // Down, up, down, up within one frame: four transitions, one per frame, none lost.
    for (int i = 0; i < 2; ++i) {
        input.PushPointerDown({1, 1});
        input.PushPointerUp({1, 1});
    }
    EXPECT_EQ(Step(), "DH");
    EXPECT_EQ(Step(), "U");
    EXPECT_EQ(Step(), "DH");
    EXPECT_EQ(Step(), "U");
    EXPECT_EQ(input.queuedEvents(), 0u);
}

// An up with no press before it gives no release, neither at once nor on a later frame.
TEST_F(InputTest, ReleaseWithoutPressIsIgnored) {
    input.PushPointerUp({5, 5});
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "");
}

TEST_F(InputTest, PositionAndDeltaFollowMovesButNotThePressJump) {
    input.PushPointerMove({100, 100});
    Step();
    input.PushPointerDown({300, 200});  // a finger lands elsewhere: a jump, no movement
    Step();
    EXPECT_EQ(input.pointerPosition(), Vec2(300, 200));
    EXPECT_EQ(input.pointerDelta(), Vec2(0, 0));
    input.PushPointerMove({310, 205});
    // Moves within a frame add up, measured from the press position: 320 - 300 = 20 and 215 - 200
    // = 15.
    input.PushPointerMove({320, 215});
    Step();
    EXPECT_EQ(input.pointerDelta(), Vec2(20, 15));
    Step();
    EXPECT_EQ(input.pointerDelta(), Vec2(0, 0)) << "no movement this frame";
}

TEST_F(InputTest, TopLeftConversionUsesTheScreenHeight) {
    input.SetScreenSize({800, 600});
    input.PushPointerDown({50, 100});  // bottom-left
    Step();
    // Only y flips: 600 - 100 = 500, and back again 600 - 500 = 100.
    EXPECT_EQ(input.pointerPositionTopLeft(), Vec2(50, 500));
    EXPECT_EQ(input.FromTopLeft({50, 500}), Vec2(50, 100));
    // Capture the log before the bad call so that its warning can be counted; the previous size
    // stays in force.
    eng::log::Capture quiet;
    input.SetScreenSize({0, 600});  // refused
    EXPECT_EQ(input.screenSize(), Vec2(800, 600));
    EXPECT_EQ(quiet.Count(eng::log::Level::Warning), 1u);
}

TEST_F(InputTest, UiHitTestSeesTopLeftPositionsAndSinkGetsEventsInOrder) {
    input.SetScreenSize({1000, 500});
    // The "button" covers the top 100 pixels of the screen in UI (top-left) space.
    input.SetUiHitTest([](Vec2 topLeft) { return topLeft.y < 100; });
    std::vector<std::string> seen;
    auto rec = [&seen](const char* what) {
        return [&seen, what](Vec2 p) {
            seen.push_back(std::string(what) + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        };
    };
    input.SetUiPointerSink({rec("down"), rec("move"), rec("up")});

    // Pushed positions are bottom-left, but the hit test and the sink get top-left ones: y is 500
    // - 450 = 50, inside the button, and the move below lands at 500 - 100 = 400, outside it.
    input.PushPointerDown({10, 450});  // 50 pixels from the top
    Step();
    EXPECT_TRUE(input.IsPointerOverUI());
    input.PushPointerMove({10, 100});
    input.PushPointerUp({10, 100});
    Step();
    EXPECT_FALSE(input.IsPointerOverUI());
    EXPECT_EQ(seen, (std::vector<std::string>{"down10,50", "move10,400", "up10,400"}));
}

TEST_F(InputTest, NoHitTestMeansNeverOverUi) {
    input.PushPointerDown({10, 10});
    Step();
    EXPECT_FALSE(input.IsPointerOverUI());
}

TEST_F(InputTest, KeysHaveTheSameFrameSemanticsAndWaitingEventsHoldBackLaterOnes) {
    input.PushKeyDown(eng::kDebugKey);
    input.PushKeyUp(eng::kDebugKey);
    input.PushKeyDown(Key::F3);  // queued behind the release, so it waits with it
    Step();
    EXPECT_TRUE(input.GetKeyDown(Key::Q));
    EXPECT_TRUE(input.GetKey(Key::Q));
    EXPECT_FALSE(input.GetKey(Key::F3));
    // This frame applies the release and the F3 press together: only a second change of the same
    // key has to wait a frame.
    Step();
    EXPECT_TRUE(input.GetKeyUp(Key::Q));
    EXPECT_FALSE(input.GetKey(Key::Q));
    EXPECT_TRUE(input.GetKeyDown(Key::F3));
    Step();
    EXPECT_TRUE(input.GetKey(Key::F3));
    EXPECT_FALSE(input.GetKeyDown(Key::F3));
    EXPECT_FALSE(input.GetKeyUp(Key::Q));
    EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST_F(InputTest, FocusLossReleasesThePointerAndKeys) {
    input.PushPointerDown({1, 1});
    input.PushKeyDown(Key::Space);
    Step();
    // No up events are pushed: losing focus must itself release whatever is held, pointer and key
    // alike.
    input.PushFocusLost();
    EXPECT_EQ(Step(), "U");
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST_F(InputTest, FocusLossInThePressFrameReleasesOnTheNextFrame) {
    input.PushPointerDown({1, 1});
    // The release that focus loss implies waits like a real up: it may not share a frame with the
    // press, so the press is still seen.
    input.PushFocusLost();
    EXPECT_EQ(Step(), "DH");
    EXPECT_EQ(Step(), "U");
    EXPECT_EQ(input.queuedEvents(), 0u);
}

TEST_F(InputTest, ApplicationPauseReleasesLikeFocusLoss) {
    input.PushPointerDown({1, 1});
    Step();
    // Pausing makes the release by itself, and input is still updated by the frame that follows.
    engine.SetApplicationPaused(true);
    EXPECT_EQ(Step(), "U");
}

TEST_F(InputTest, ScriptedTapAndDragPlayOnTheirFrames) {
    eng::ScriptedPointer script(input);
    // Each Step advances frameCount by one, so the first lands on f0 - 1 and index i in the lists
    // below is frame f0 - 1 + i. The tap presses on f0 and releases on f0 + 1; the drag presses on
    // f0 + 3, moves over the next six frames and releases on f0 + 10.
    const uint64_t f0 = time().frameCount() + 2;
    script.At(f0).Tap({5, 5});
    script.At(f0 + 3).DragPathAndRelease({{0, 0}, {30, 0}, {30, 30}}, 6);  // 60 px in 6 frames: 10 px a frame

    std::vector<std::string> flags;
    std::vector<Vec2> positions;
    while (time().frameCount() < f0 + 10) {
        flags.push_back(Step());
        positions.push_back(input.pointerPosition());
    }
    // Frames f0-1 .. f0+10 (the loop starts one frame before the first action).
    const std::vector<std::string> expected = {"", "DH", "U", "", "DH", "H", "H", "H", "H", "H", "H", "U"};
    ASSERT_EQ(flags.size(), expected.size());
    EXPECT_EQ(flags, expected);
    // Even speed along the path: 10, 20, 30 along x, then up the corner.
    auto near = [](Vec2 a, Vec2 b) { return glm::distance(a, b) < 1e-3f; };
    // Index 4 is the press at the path's start. Three moves later, at index 7, 30 px bring it to
    // the corner; one more, 40 px in all, gives (30, 10).
    EXPECT_TRUE(near(positions[4], {0, 0}));
    EXPECT_TRUE(near(positions[5], {10, 0}));
    EXPECT_TRUE(near(positions[7], {30, 0}));
    EXPECT_TRUE(near(positions[8], {30, 10}));
    EXPECT_EQ(positions[10], Vec2(30, 30)) << "the last point exactly";
    EXPECT_EQ(positions[11], Vec2(30, 30));
    EXPECT_TRUE(script.finished());
}

TEST_F(InputTest, ScriptedReleaseHappensWhereTheLastMoveOfItsFrameLeftThePointer) {
    eng::ScriptedPointer script(input);
    const uint64_t f = time().frameCount() + 1;
    script.At(f).Press({0, 0});
    // Release takes no position. Both actions share a frame and run in the order chained, so the
    // up happens at (40, 50), not at the press position.
    script.At(f + 1).MoveTo({40, 50}).Release();
    EXPECT_EQ(Step(), "DH");
    EXPECT_EQ(Step(), "U");
    EXPECT_EQ(input.pointerPosition(), Vec2(40, 50));
}

TEST_F(InputTest, ScriptedPointerStopsFeedingOnceDestroyed) {
    {
        eng::ScriptedPointer script(input);
        // Due five frames on, but the script is destroyed first; running eight frames passes that
        // moment and shows that no press was fed.
        script.At(time().frameCount() + 5).Press({1, 1});
    }
    Frames(8);
    EXPECT_FALSE(input.GetPointer());
}

}  // namespace

// ---- the moments of pointer events ----

namespace {

using Kind = eng::Input::PointerSample::Kind;

// One row of the timing table: an event's age in real seconds and the point it should take within
// the frame's stretch of game time.
struct MomentCase {
    const char* name;
    float timeScale;
    double secondsAgo;        // how long before the frame the event happened
    double gameShareOfFrame;  // where in the frame's game time it lands: 0 its start, 1 its end
};

class PointerMoments : public InputTest, public testing::WithParamInterface<MomentCase> {};

// A platform that stamps its events (a mouse's own clock) has them placed inside the frame that reads them,
// on both clocks: however late the frame comes, the sample keeps the moment the hand made it.
TEST_P(PointerMoments, AnEventKeepsItsMomentOnTheRealAndTheGameClock) {
    time().SetTimeScale(GetParam().timeScale);
    Frames(3);
    const double realStart = time().realtimeSinceStartup();
    const double gameStart = time().time();
    input.PushPointerDown({10, 10}, GetParam().secondsAgo);
    Frames(1);
    ASSERT_EQ(input.pointerSamples().size(), 1u);
    const eng::Input::PointerSample& s = input.pointerSamples()[0];
    EXPECT_EQ(s.kind, Kind::Down);
    EXPECT_EQ(s.position, Vec2(10, 10));
    EXPECT_NEAR(s.realtime, time().realtimeSinceStartup() - GetParam().secondsAgo, 1e-9);
    // Measure the frame's game time rather than assume it, since the time scale shortens it. At
    // scale 0.2 an event half a frame old still lands halfway through that shorter stretch.
    const double frameGame = time().time() - gameStart;
    EXPECT_NEAR(s.time, gameStart + GetParam().gameShareOfFrame * frameGame, 1e-6);
    EXPECT_GT(time().realtimeSinceStartup(), realStart);
}

// The shares follow from a frame of 1/60 s: 1 - (1/240) / (1/60) = 0.75 and 1 - (1/120) / (1/60) =
// 0.5. An event 0.5 s old predates the frame, so its game time is held at the frame's start while
// its real time stays 0.5 s back.
INSTANTIATE_TEST_SUITE_P(Input, PointerMoments,
                         testing::Values(MomentCase{"unstamped_is_the_frame_end", 1.0f, 0.0, 1.0},
                                         MomentCase{"a_quarter_frame_ago", 1.0f, 1.0 / 240.0, 0.75},
                                         MomentCase{"in_bullet_time", 0.2f, 1.0 / 120.0, 0.5},
                                         MomentCase{"before_the_frame_is_its_start", 1.0f, 0.5, 0.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(InputTest, SamplesListTheFrameEventsInOrderAndAWaitingEventKeepsItsMoment) {
    Frames(2);
    input.PushPointerDown({1, 1});
    input.PushPointerMove({4, 1});
    input.PushPointerUp({6, 1});    // waits: pressed this frame
    input.PushPointerDown({9, 9});  // waits behind it
    Frames(1);
    // The waiting up takes this frame's time although it is applied a frame later, so keep the
    // value to compare.
    const double firstFrame = time().realtimeSinceStartup();
    ASSERT_EQ(input.pointerSamples().size(), 2u);
    EXPECT_EQ(input.pointerSamples()[0].kind, Kind::Down);
    EXPECT_EQ(input.pointerSamples()[1].kind, Kind::Move);
    EXPECT_EQ(input.pointerSamples()[1].position, Vec2(4, 1));

    Frames(1);
    ASSERT_EQ(input.pointerSamples().size(), 1u);
    const eng::Input::PointerSample& up = input.pointerSamples()[0];
    EXPECT_EQ(up.kind, Kind::Up);
    EXPECT_EQ(up.position, Vec2(6, 1));
    EXPECT_DOUBLE_EQ(up.realtime, firstFrame) << "it happened when it was pushed, not when it was applied";
    EXPECT_NEAR(up.time, time().time() - time().deltaTime(), 1e-6) << "on the game clock: this frame's start";

    // The second press needs a frame of its own, since the last one was used by the release.
    Frames(1);
    ASSERT_EQ(input.pointerSamples().size(), 1u);
    EXPECT_EQ(input.pointerSamples()[0].kind, Kind::Down);
    Frames(1);
    EXPECT_TRUE(input.pointerSamples().empty()) << "a frame without events has no samples";
}

TEST_F(InputTest, AFocusLossReleasesWithASample) {
    Frames(1);
    input.PushPointerDown({3, 3});
    Frames(1);
    // Focus loss is pushed without a position, so the sample takes the pointer's last one.
    input.PushFocusLost();
    Frames(1);
    ASSERT_EQ(input.pointerSamples().size(), 1u);
    EXPECT_EQ(input.pointerSamples()[0].kind, Kind::Up);
    EXPECT_EQ(input.pointerSamples()[0].position, Vec2(3, 3));
}

}  // namespace
