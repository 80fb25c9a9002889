#pragma once
// The two ways the game's frame loop runs on a desktop.
//
// RunWindowed: a window with a GL context; each frame pumps the platform events (input, pause on focus loss
// or minimise, quit on close or Ctrl+C), ticks the engine (which draws through its Renderer module), swaps,
// and waits for the frame pacer (Engine::targetFrameRate()). While minimised it neither ticks nor draws and
// sleeps in the event queue.
//
// RunHeadless: no window and no drawing, unless frames are asked for. A screenshot request draws that frame
// through SDL's offscreen driver and saves it as a PNG; renderEveryFrame draws every frame and prints the
// mean and 95th-percentile frame time at the end. Drawing only reads the world, so a run plays the same with
// and without pictures. Frames are counted from 1 (the first Tick is frame 1).
//
// Both return a process exit code: 0 on success, 1 when the window or GL cannot start, 2 when a requested
// screenshot could not be written. Main thread only; the engine should have a Renderer module (one is added
// when it has none).
#include <string>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/scene/Engine.h"

namespace eng {
class Renderer;
}

namespace app {

struct ScreenshotRequest {
    int frame = 1;
    std::string path;
};

// Parses "FRAME:PATH" (FRAME >= 1). False, with one log line naming the bad text, otherwise.
bool ParseScreenshotRequest(const std::string& text, ScreenshotRequest& out);

// Lays the renderer, the UI canvas and the input out for the size the window really has (read every frame:
// resizes, fullscreen toggles, and requests the window system did not follow).
void SyncWindowSizes(eng::Window& window, eng::Renderer& renderer, eng::Engine& engine);

struct WindowedRunOptions {
    eng::WindowOptions window;
    int flushEveryDrawCalls = 32;
    bool devOverlay = false;  // start with the developer overlay shown (F3 toggles it)
};

int RunWindowed(eng::Engine& engine, const WindowedRunOptions& options = {});

struct HeadlessRunOptions {
    int frames = 600;  // negative: until the game quits
    std::vector<ScreenshotRequest> screenshots;
    bool renderEveryFrame = false;
    int width = eng::WindowOptions{}.width;
    int height = eng::WindowOptions{}.height;
    int flushEveryDrawCalls = 32;
};

struct HeadlessRunReport {
    int framesRun = 0;
    int framesDrawn = 0;
    int screenshotsWritten = 0;
    double meanFrameMs = 0.0;
    double p95FrameMs = 0.0;
};

int RunHeadless(eng::Engine& engine, const HeadlessRunOptions& options, HeadlessRunReport* report = nullptr);
// The short form the command line uses.
int RunHeadless(eng::Engine& engine, int frames, const std::vector<ScreenshotRequest>& screenshots,
                bool renderEveryFrame);

}  // namespace app
