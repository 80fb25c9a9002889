/*
 * Checks the application's run loops and window handling from outside: the text of a screenshot
 * request, the pausing and quitting that window events cause, headless and windowed runs of the
 * showcase, and the size the game lays itself out for. The run tests build an engine on a
 * simulated clock, add the renderer, register the shaders, fill the world and then hand the engine
 * to the runner. Screen size is reached through static calls and so is shared between tests, which
 * is why a test that runs or sizes a window ends by resetting it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Showcase.h"
#include "app/WindowRunner.h"
#include "core/GameShaders.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace {

// frame and path are compared only when ok is true, so the rejected rows just fill them with 0 and
// "".
struct ParseCase {
    const char* text;
    bool ok;
    int frame;
    const char* path;
};

class ScreenshotRequestParse : public ::testing::TestWithParam<ParseCase> {};

// The log is part of the contract: an accepted request logs no error, a rejected one exactly one.
TEST_P(ScreenshotRequestParse, ReadsFrameColonPath) {
    const ParseCase& c = GetParam();
    eng::log::Capture capture;
    app::ScreenshotRequest r;
    EXPECT_EQ(app::ParseScreenshotRequest(c.text, r), c.ok);
    if (c.ok) {
        EXPECT_EQ(r.frame, c.frame);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(capture.Count(eng::log::Level::Error), 0u);
    } else {
        EXPECT_EQ(capture.Count(eng::log::Level::Error), 1u);
    }
}

// "1:C:/x.png" must split at the first colon, so the path keeps its own. Frame 0 is refused
// because frames count from 1, and "12a" shows that letters after the number are not dropped in
// silence.
INSTANTIATE_TEST_SUITE_P(Requests, ScreenshotRequestParse,
                         ::testing::Values(ParseCase{"30:/tmp/a.png", true, 30, "/tmp/a.png"},
                                           ParseCase{"1:C:/x.png", true, 1, "C:/x.png"},
                                           ParseCase{"0:a.png", false, 0, ""},
                                           ParseCase{"x:a.png", false, 0, ""},
                                           ParseCase{"12a:a.png", false, 0, ""},
                                           ParseCase{"30", false, 0, ""}, ParseCase{"30:", false, 0, ""},
                                           ParseCase{":a.png", false, 0, ""}));

// Focus and minimise combine: the game resumes only when the window is both focused and restored.
class WindowEventTest : public testing_support::EngineTest {};

TEST_F(WindowEventTest, PauseFollowsFocusAndMinimiseTogetherAndCloseQuits) {
    eng::WindowFocusState state;
    using E = eng::WindowEvent;
    // Each expected value depends on the steps before it. Minimised, FocusLost, Restored is still
    // paused because focus is missing, and the FocusGained after it resumes. The last pair shows
    // that minimising pauses even with focus held.
    const struct {
        E event;
        bool paused;
    } steps[] = {{E::FocusLost, true}, {E::FocusGained, false}, {E::Minimised, true}, {E::FocusLost, true},
                 {E::Restored, true},  {E::FocusGained, false}, {E::Minimised, true}, {E::Restored, false}};
    for (const auto& s : steps) {
        eng::ApplyWindowEvent(s.event, state, engine);
        EXPECT_EQ(engine.applicationPaused(), s.paused) << static_cast<int>(s.event);
    }
    // Eight focus and minimise events have gone by without a quit request, so the one below comes
    // from Close.
    EXPECT_FALSE(engine.quitRequested());
    eng::ApplyWindowEvent(E::Close, state, engine);
    EXPECT_TRUE(engine.quitRequested());
}

// The state a showcase run reaches, to compare runs with and without pictures.
std::vector<eng::Vec3> RunShowcase(const app::HeadlessRunOptions& o, app::HeadlessRunReport& report,
                                   int& code) {
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eo.seed = 3;
    eng::Engine engine(eo);
    // The shared generator outlives one call of this helper, so it is seeded again here; otherwise
    // the second run could start from the random state the first one left.
    eng::Random::Shared().Seed(3);
    engine.AddModule<eng::Renderer>(engine);
    RegisterGameShaders();  // the showcase is the game's look
    app::BuildShowcase(engine.world());
    code = app::RunHeadless(engine, o, &report);
    std::vector<eng::Vec3> state;
    // The result is one flat list, particle positions first and root positions after them, so two
    // runs compare equal only if counts and order match as well as the values.
    for (auto* ps : engine.world().FindObjectsOfType<eng::ParticleSystem>())
        for (const auto& p : ps->particles()) state.push_back(p.position);
    for (auto* g : engine.world().roots()) state.push_back(g->transform().position());
    eng::Screen::ResetToDefault();
    return state;
}

TEST(HeadlessRun, ScreenshotsAreWrittenAndDrawingDoesNotChangeThePlay) {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testing_support::TempDir dir;
    app::HeadlessRunOptions plain;
    plain.frames = 12;
    plain.width = 180;
    plain.height = 320;
    // Copied from plain, so the two runs differ in nothing but the screenshots.
    app::HeadlessRunOptions pictures = plain;
    // Frame 12 of a 12-frame run checks that the last frame can be pictured too.
    pictures.screenshots = {{5, (dir / "five.png").string()}, {12, (dir / "twelve.png").string()}};
    app::HeadlessRunReport a, b;
    int codeA = -1, codeB = -1;
    const auto stateA = RunShowcase(plain, a, codeA);
    const auto stateB = RunShowcase(pictures, b, codeB);
    EXPECT_EQ(codeA, 0);
    // Fatal, because file_size below throws when a picture is missing.
    ASSERT_EQ(codeB, 0);
    EXPECT_EQ(a.framesDrawn, 0) << "no pictures asked: nothing drawn";
    EXPECT_EQ(b.framesDrawn, 2) << "only the requested frames are drawn";
    EXPECT_EQ(b.screenshotsWritten, 2);
    EXPECT_GT(std::filesystem::file_size(dir / "five.png"), 1000u);
    EXPECT_GT(std::filesystem::file_size(dir / "twelve.png"), 1000u);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(stateA.empty());
    EXPECT_EQ(stateA, stateB);
}

TEST(HeadlessRun, AnUnwritableScreenshotIsReportedInTheExitCode) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::HeadlessRunOptions o;
    o.frames = 2;
    o.width = 64;
    o.height = 64;
    // The folder does not exist, so the write fails. The run still returns normally, with code 2
    // and an error that names the path.
    o.screenshots = {{1, "/nonexistent-dir/x.png"}};
    app::HeadlessRunReport r;
    int code = -1;
    eng::log::Capture capture;
    RunShowcase(o, r, code);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "/nonexistent-dir/x.png"));
}

// Quits the application after a number of frames.
class QuitAfter : public eng::Component {
public:
    int frames = 3;
    int seen = 0;
    void Update() override {
        // Testing for equality asks to quit once, in the Update that reaches the count.
        if (++seen == frames) world().engine()->Quit();
    }
};

TEST(WindowedRun, TicksAndDrawsEveryFrameUntilTheGameQuits) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eng::Engine engine(eo);
    auto& renderer = engine.AddModule<eng::Renderer>(engine);
    RegisterGameShaders();
    app::BuildShowcase(engine.world());
    auto* quit = engine.world().CreateGameObject("Quit")->AddComponent<QuitAfter>();
    quit->frames = 4;
    // The options set only the window's size; what ends the loop is the Quit in the fourth Update.
    // No fifth tick may follow, so seen must be exactly 4.
    app::WindowedRunOptions o;
    o.window.width = 200;
    o.window.height = 300;
    EXPECT_EQ(app::RunWindowed(engine, o), 0);
    EXPECT_EQ(quit->seen, 4);
    EXPECT_GT(renderer.stats().drawCalls, 20) << "the last frame was drawn";
    EXPECT_FALSE(renderer.hasGraphics()) << "graphics are shut down before the window goes";
    eng::Screen::ResetToDefault();
}

// SDL takes a resize or a fullscreen toggle for done at once, whether or not the window system follows (X11
// without a window manager leaves the window small; the offscreen driver keeps its surface). The game lays
// itself out for the window it really has, or its buttons end up off the edge.
TEST(WindowSize, ARequestTheWindowSystemDoesNotFollowLeavesTheLayoutAtTheSizeTheWindowReallyHas) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eng::Engine engine(eo);
    auto& renderer = engine.AddModule<eng::Renderer>(engine);
    auto& ui = engine.AddModule<eng::UiSystem>();
    auto& input = engine.AddModule<eng::Input>();
    eng::WindowOptions wo;
    wo.headless = true;
    wo.width = 200;
    wo.height = 300;
    auto window = eng::Window::Create(wo);
    ASSERT_NE(window, nullptr) << "no offscreen GL context";
    ASSERT_TRUE(renderer.InitGraphics());
    app::SyncWindowSizes(*window, renderer, engine);
    EXPECT_EQ(ui.screenSize(), eng::Vec2(200, 300));

    // Capturing starts after the setup, so the warning count below covers only the resize.
    eng::log::Capture capture;
    window->SetSize(400, 500);  // SDL now says 400x500; the surface stays 200x300
    // Syncing on each of 40 frames gives a mismatch time to prove lasting, and would also show a
    // warning that repeats.
    for (int frame = 0; frame < 40; ++frame) {
        app::SyncWindowSizes(*window, renderer, engine);
        engine.Tick();
    }
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(window->windowSize(), eng::Vec2(200, 300));
    EXPECT_EQ(ui.screenSize(), eng::Vec2(200, 300)) << "the canvas is laid out for the real window";
    EXPECT_FLOAT_EQ(ui.dpiScale(), 1.0f);
    EXPECT_EQ(input.screenSize(), eng::Vec2(200, 300));
    EXPECT_EQ(eng::Screen::width(), 200);
    EXPECT_EQ(eng::Screen::height(), 300);
    // The pixels read back confirm the size that is really drawn, apart from what the window and
    // the layout report.
    const eng::Image frame = renderer.ReadPixels();
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(frame.height, 300);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u) << "the lasting difference is told once";
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "400x500"));

    // The window is declared after the engine and so is destroyed before it. The graphics have to
    // be released here, while the window still exists.
    renderer.ShutdownGraphics();
    eng::Screen::ResetToDefault();
}

}  // namespace
