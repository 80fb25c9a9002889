/*
 * Drives the engine's frames, either in a real window or headless. Both loops take the engine's
 * renderer or add one, start its graphics, connect it to the UI, and then call Tick, inside which
 * the drawing happens; swapping follows the tick. The windowed loop reads the window's size before
 * every tick, the headless one sets its size once before the first. The hooks hold plain pointers,
 * so whatever they point to must outlive them or be unhooked first.
 */
#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputFeed.h"
#include "engine/platform/DevOverlay.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace app {
namespace {

// The engine holds the module either way, so the reference stays good after the call and repeated
// calls do not add a second renderer.
eng::Renderer& EnsureRenderer(eng::Engine& engine) {
    if (auto* r = engine.GetModule<eng::Renderer>()) return *r;
    return engine.AddModule<eng::Renderer>(engine);
}

// A headless run passes no window and no overlay and gets only the link from the UI's draw list to
// the renderer. The modules are looked up once, here, so one added later is not connected.
void WireModules(eng::Engine& engine, eng::Renderer& renderer, eng::Window* window, eng::DevOverlay* dev) {
    if (auto* ui = engine.GetModule<eng::UiSystem>())
        renderer.SetOverlaySource([ui] { return &ui->drawList(); });
    if (!window) return;
    eng::Input* input = engine.GetModule<eng::Input>();
    // The developer overlay sees events first (F3, and the mouse while it is over its panel).
    eng::Haptics* haptics = engine.GetModule<eng::Haptics>();
    // The order matters: haptics sees every event, even those the overlay keeps for itself, and
    // the game's input gets only what the overlay did not take.
    window->SetEventHook([input, dev, haptics](const void* e) {
        if (haptics) haptics->OnSdlEvent(e);  // controllers plugged in or out
        if (dev && dev->HandleEvent(e)) return;
        if (input) eng::FeedSdlEvent(*input, e);
    });
    if (dev) renderer.SetAfterOverlayHook([dev] { dev->Draw(); });
}

}  // namespace

void SyncWindowSizes(eng::Window& window, eng::Renderer& renderer, eng::Engine& engine) {
    // The size the window really has, not the one asked for (a fullscreen toggle that the window system did
    // not follow leaves the window small).
    int w = 0, h = 0;
    window.GetDrawableSize(w, h);
    renderer.SetDrawableSize(w, h);
    const eng::Vec2 units = window.windowSize();
    if (auto* ui = engine.GetModule<eng::UiSystem>()) {
        // Drawable pixels per window unit: 2560 pixels across a 1280 unit window give 2. A window
        // that reports no width falls back to 1 instead of dividing by zero.
        const float dpi = units.x > 0 ? static_cast<float>(w) / units.x : 1.0f;
        // This runs every frame, so the UI is told only when the size or the scale has really
        // changed.
        if (ui->screenSize() != eng::Vec2(static_cast<float>(w), static_cast<float>(h)) ||
            ui->dpiScale() != dpi)
            ui->SetScreenSize(w, h, dpi);
    }
    if (auto* input = engine.GetModule<eng::Input>()) {
        // Input needs both measures: the window's own units and the size in pixels.
        eng::SetSdlWindowSize(*input, units);
        input->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    }
}

// On failure out is left untouched, so the caller's earlier values stay.
bool ParseScreenshotRequest(const std::string& text, ScreenshotRequest& out) {
    // The first colon splits the text, so the path may contain more of them: "12:C:/a.png" gives
    // frame 12 and the path "C:/a.png".
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        eng::log::Error("--screenshot-at '{}': expected FRAME:PATH; request ignored", text);
        return false;
    }
    int frame = 0;
    try {
        size_t used = 0;
        frame = std::stoi(text.substr(0, colon), &used);
        // stoi stops quietly at the first character that is not part of the number. For
        // "12x:a.png" it uses 2 characters while the colon is at 3, so the frame becomes 0 and is
        // refused below. Text with no number, or one too big for an int, throws and ends up the
        // same way.
        if (used != colon) frame = 0;
    } catch (const std::exception&) {
        frame = 0;
    }
    if (frame < 1) {
        eng::log::Error("--screenshot-at '{}': the frame must be a whole number from 1; request ignored",
                        text);
        return false;
    }
    out.frame = frame;
    out.path = text.substr(colon + 1);
    return true;
}

int RunWindowed(eng::Engine& engine, const WindowedRunOptions& options) {
    auto window = eng::Window::Create(options.window);
    if (!window) {
        std::fprintf(stderr, "slowshot: cannot open the game window with OpenGL 3.3 (see the log above)\n");
        return 1;
    }
    eng::Renderer& renderer = EnsureRenderer(engine);
    if (!renderer.InitGraphics()) {
        std::fprintf(stderr, "slowshot: OpenGL 3.3 is not available; the game cannot draw\n");
        return 1;
    }
    renderer.flushEveryDrawCalls = options.flushEveryDrawCalls;
    renderer.SetDrawing(true);
    auto dev = std::make_unique<eng::DevOverlay>(*window, engine, renderer);
    dev->SetVisible(options.devOverlay);
    WireModules(engine, renderer, window.get(), dev.get());
    eng::FramePacer pacer;
    while (!engine.quitRequested()) {
        if (!window->Pump(engine)) break;
        // While minimised the loop skips the tick, the swap and the pacer, and goes back to the
        // top, where quit requests and events are looked at again.
        if (window->minimised()) {
            window->WaitWhileMinimised(engine, 100);
            continue;
        }
        // Sizes are settled after the events and before the tick, so a resize is already in effect
        // for the frame about to be drawn.
        SyncWindowSizes(*window, renderer, engine);
        engine.Tick();
        window->SwapBuffers();
        // The target rate is read anew each frame, so a change the game makes during a tick counts
        // from that frame on.
        pacer.Wait(engine.targetFrameRate());
    }
    // The order of the teardown matters. Both hooks hold a plain pointer to the overlay, so they
    // are cleared before it is destroyed; the overlay goes before the graphics shut down, and the
    // window, which carries the GL context, goes last, when the function returns.
    renderer.SetAfterOverlayHook({});
    window->SetEventHook({});
    dev.reset();
    renderer.ShutdownGraphics();
    return 0;
}

namespace {

// An offscreen window and the renderer when pictures are asked for (null, and exit code 1, when no
// offscreen GL context exists); without pictures, the sizes a picture would have.
std::unique_ptr<eng::Window> OpenHeadlessOutput(eng::Engine& engine, const HeadlessRunOptions& options,
                                                eng::Renderer*& renderer, int& exitCode) {
    // A null window comes back in two cases that only exitCode tells apart: no pictures were asked
    // for (left as it was), or the graphics could not start (set to 1).
    std::unique_ptr<eng::Window> window;
    if (options.screenshots.empty() && !options.renderEveryFrame) {
        // No pictures: the camera conversions and the UI layout still see the size a picture would have.
        eng::Screen::SetSize(options.width, options.height);
        if (auto* ui = engine.GetModule<eng::UiSystem>())
            ui->SetScreenSize(options.width, options.height, 1.0f);
        if (auto* input = engine.GetModule<eng::Input>())
            input->SetScreenSize({static_cast<float>(options.width), static_cast<float>(options.height)});
        return window;
    }
    eng::WindowOptions wo;
    wo.headless = true;
    wo.width = options.width;
    wo.height = options.height;
    window = eng::Window::Create(wo);
    // The caller's pointer is set even if the start then fails, so the caller can still switch
    // drawing off on that renderer.
    renderer = &EnsureRenderer(engine);
    if (!window || !renderer->InitGraphics()) {
        eng::log::Error("Headless run: no offscreen GL context; the run goes on without drawing any frame");
        window.reset();
        exitCode = 1;
    } else {
        renderer->flushEveryDrawCalls = options.flushEveryDrawCalls;
        SyncWindowSizes(*window, *renderer, engine);
        WireModules(engine, *renderer, nullptr, nullptr);
    }
    return window;
}

// Mean and 95th percentile of the drawn frames' times (printed with --render).
void SummariseFrameTimes(const std::vector<double>& frameMs, bool print, HeadlessRunReport& rep) {
    // With no drawn frames the report keeps its zeros, and the division below is never by 0.
    if (frameMs.empty()) return;
    double sum = 0;
    for (double v : frameMs) sum += v;
    rep.meanFrameMs = sum / static_cast<double>(frameMs.size());
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    // The index is 95% of the count, rounded down: of 50 frames it is 47, the 48th smallest time;
    // of 10 it is 9, the slowest. The min keeps it inside the list.
    rep.p95FrameMs =
        sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(sorted.size())))];
    if (print)
        std::printf("frames drawn: %d  mean frame: %.2f ms  p95 frame: %.2f ms\n", rep.framesDrawn,
                    rep.meanFrameMs, rep.p95FrameMs);
}

}  // namespace

int RunHeadless(eng::Engine& engine, const HeadlessRunOptions& options, HeadlessRunReport* report) {
    HeadlessRunReport rep;
    // This may be null, and stays so in a run without pictures on an engine that has no renderer;
    // hence the checks further down.
    eng::Renderer* renderer = engine.GetModule<eng::Renderer>();
    int exitCode = 0;
    const std::unique_ptr<eng::Window> window = OpenHeadlessOutput(engine, options, renderer, exitCode);
    const bool drawing = window != nullptr;
    std::vector<double> frameMs;
    // The quit flag is tested before each tick, so a quit during frame 10 ends the run with 10
    // frames counted.
    for (int frame = 1; (options.frames < 0 || frame <= options.frames) && !engine.quitRequested(); ++frame) {
        bool draw = false;
        if (drawing) {
            draw = options.renderEveryFrame ||
                   std::any_of(options.screenshots.begin(), options.screenshots.end(),
                               [frame](const ScreenshotRequest& r) { return r.frame == frame; });
            // Set before the tick, because the renderer draws inside it. Frames nobody asked for
            // are still simulated, just not drawn.
            renderer->SetDrawing(draw);
        } else if (renderer) {
            renderer->SetDrawing(false);
        }
        const auto start = std::chrono::steady_clock::now();
        engine.Tick();
        if (draw) {
            // Finish comes before the clock is read, so the time covers the whole tick, game logic
            // included, and the completed drawing.
            renderer->Finish();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++rep.framesDrawn;
            // Several requests may name the same frame, and each gets its own file. A failed one
            // raises the exit code to 2 but does not stop the run. The pictures are taken before
            // the swap, since the back buffer's content is undefined after it.
            for (const ScreenshotRequest& r : options.screenshots)
                if (r.frame == frame) {
                    if (renderer->Screenshot(r.path))
                        ++rep.screenshotsWritten;
                    else
                        exitCode = std::max(exitCode, 2);
                }
            window->SwapBuffers();
        }
        ++rep.framesRun;
    }
    // Requests beyond the end only warn: one for frame 700 in a 600 frame run leaves the exit code
    // as it is.
    for (const ScreenshotRequest& r : options.screenshots)
        if (r.frame > rep.framesRun)
            eng::log::Warning("--screenshot-at {}:{}: the run ended after {} frames; no screenshot", r.frame,
                              r.path, rep.framesRun);
    SummariseFrameTimes(frameMs, options.renderEveryFrame, rep);
    if (drawing) renderer->ShutdownGraphics();
    // The engine belongs to the caller and lives on, so drawing is switched back on whatever the
    // last frame had set.
    if (renderer) renderer->SetDrawing(true);
    if (report) *report = rep;
    return exitCode;
}

// Size and flush interval stay at their defaults and no report is filled in.
int RunHeadless(eng::Engine& engine, int frames, const std::vector<ScreenshotRequest>& screenshots,
                bool renderEveryFrame) {
    HeadlessRunOptions o;
    o.frames = frames;
    o.screenshots = screenshots;
    o.renderEveryFrame = renderEveryFrame;
    return RunHeadless(engine, o);
}

}  // namespace app
