// Pointer scripts replayed through the engine's own input queue.
#include <gtest/gtest.h>

#include <sstream>

#include "app/PointerScript.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "support/EngineTest.h"

namespace {

// Feeds small JSON-lines scripts to app::LoadPointerScript, which schedules their actions on an
// eng::ScriptedPointer built over the fixture's Input module. One test then ticks the engine and
// reads the input state frame by frame. The others never tick: they look at the returned error
// texts and at what the pointer was left holding. A bad line costs one error and its own action,
// while an unreadable source costs one error and schedules nothing.
class PointerScriptTest : public testing_support::EngineTest {
protected:
    eng::Input& input = engine.AddModule<eng::Input>();
};

TEST_F(PointerScriptTest, PressMoveAndReleaseLandOnTheirFramesWithTimeTurnedIntoTheNextFrame) {
    eng::ScriptedPointer pointer(input);
    std::istringstream script(
        "// a tap-and-drag\n"
        "{\"frame\": 3, \"action\": \"press\", \"position\": [100, 200]}\n"
        "\n"
        "{\"time\": 0.1, \"action\": \"move\", \"position\": [150, 220]}\n"
        "{\"frame\": 10, \"action\": \"release\"}\n");
    const app::PointerScriptResult r = app::LoadPointerScript(script, pointer, 1.0 / 60.0);
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    // Five lines give three actions: the comment line and the blank line are neither counted nor
    // reported as errors.
    EXPECT_EQ(r.actions, 3);

    // The frame count is already 1 after the first tick, so the loop starts there. Down and up
    // each hold for a single frame, while the held state covers frames 3 to 9 and is already false
    // on the release frame.
    for (uint64_t frame = 1; frame <= 11; ++frame) {
        engine.Tick();
        ASSERT_EQ(time().frameCount(), frame);
        EXPECT_EQ(input.GetPointerDown(), frame == 3) << "frame " << frame;
        EXPECT_EQ(input.GetPointerUp(), frame == 10) << "frame " << frame;
        EXPECT_EQ(input.GetPointer(), frame >= 3 && frame < 10) << "frame " << frame;
        // 0.1 s of the 60 Hz clock is six frames after frame 1, whose real time is 0.
        if (frame == 6) {
            EXPECT_EQ(input.pointerPosition(), eng::Vec2(100, 200));
        }
        if (frame == 7) {
            EXPECT_EQ(input.pointerPosition(), eng::Vec2(150, 220));
        }
    }
    EXPECT_EQ(input.pointerPosition(), eng::Vec2(150, 220)) << "the release stays where the finger was";
}

struct BadLine {
    std::string line;
    const char* why;  // a word the error must contain
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PointerScriptBadLine : public PointerScriptTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(PointerScriptBadLine, IsReportedWithItsNumberAndSkippedWhileTheRestPlays) {
    eng::ScriptedPointer pointer(input);
    // The bad line sits between two good ones, so the loader has to carry on past it to reach the
    // release at frame 4.
    std::istringstream script(std::string("{\"frame\": 2, \"action\": \"press\", \"position\": [1, 2]}\n") +
                              GetParam().line + "\n{\"frame\": 4, \"action\": \"release\"}\n");
    const app::PointerScriptResult r = app::LoadPointerScript(script, pointer, 1.0 / 60.0);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("line 2"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find(GetParam().why), std::string::npos) << r.errors[0];
    EXPECT_EQ(r.actions, 2);
    // A bad line wrongly scheduled at frame 3 would leave this at 4 and show up in the action
    // count instead; this check catches one landing after the release.
    EXPECT_EQ(pointer.lastFrame(), 4u) << "the bad line scheduled nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PointerScriptBadLine,
    ::testing::Values(BadLine{"press at 3", "JSON"}, BadLine{"[1, 2]", "JSON"},
                      BadLine{"{\"action\": \"press\", \"position\": [1, 2]}", "\"frame\" or \"time\""},
                      BadLine{"{\"frame\": 0, \"action\": \"release\"}", "from 1"},
                      BadLine{"{\"frame\": 2.5, \"action\": \"release\"}", "whole number"},
                      BadLine{"{\"time\": -1, \"action\": \"release\"}", "seconds"},
                      BadLine{"{\"frame\": 3, \"action\": \"press\"}", "needs a \"position\""},
                      BadLine{"{\"frame\": 3, \"action\": \"move\", \"position\": [1]}", "[x, y]"},
                      BadLine{"{\"frame\": 3, \"action\": \"tap\", \"position\": [1, 2]}", "unknown"},
                      BadLine{"{\"frame\": 3, \"action\": 7}", "\"action\" must be the text"},
                      BadLine{"{\"frame\": 3}", "\"action\" must be the text"},
                      BadLine{"{\"time\": 1e300, \"action\": \"release\"}", "\"time\" must be"},
                      BadLine{"{\"time\": 1e400, \"action\": \"release\"}", "1e400 at line 1, column 10"},
                      BadLine{"{\"frame\": 1000000000000, \"action\": \"release\"}", "from 1 to 1000000000"},
                      BadLine{"{\"frame\": 3, \"action\": \"move\", \"position\": [1e300, 2]}", "[x, y]"},
                      BadLine{"{\"frame\": 3, \"action\": \"release\", \"pad\": \"" +
                                  std::string(100000, 'x') + "\"}",
                              "longer than 64.0 KiB"},
                      BadLine{std::string(300, '[') + std::string(300, ']'), "deeper than 256"}));

TEST_F(PointerScriptTest, AnEndlessFileIsOneErrorAndNothingIsScheduled) {
    eng::ScriptedPointer pointer(input);
    // /dev/zero never ends and holds no newline, so only a cap on the bytes read lets this call
    // return.
    const app::PointerScriptResult r = app::LoadPointerScript("/dev/zero", pointer, 1.0 / 60.0);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("/dev/zero: more than the 64 MiB"), std::string::npos) << r.errors[0];
    EXPECT_TRUE(pointer.finished());
}

TEST_F(PointerScriptTest, AMissingFileIsOneErrorAndNothingIsScheduled) {
    eng::ScriptedPointer pointer(input);
    testing_support::TempDir dir;
    const app::PointerScriptResult r = app::LoadPointerScript(dir / "none.jsonl", pointer, 1.0 / 60.0);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("none.jsonl"), std::string::npos);
    EXPECT_TRUE(pointer.finished());
}

}  // namespace
