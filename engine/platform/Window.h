#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy), and the event pump
// that turns platform events into engine notifications.
//
// Windowed: resizable, high-DPI aware (drawableSize() is in pixels; window units only matter for the mouse),
// F11 and Alt+Enter toggle borderless fullscreen (SDL_WINDOW_FULLSCREEN_DESKTOP; the windowed size is
// remembered by SDL), a minimum size so nothing is ever 0x0. Headless: the same window on SDL's offscreen
// driver (EGL + Mesa's software rasteriser), hidden, no vsync.
//
// Sizes are those the window really has: SDL takes a fullscreen or resize request for done at once, while
// the window system may never follow (X11 without a window manager keeps the window small; the offscreen
// driver keeps its surface), so the drawable size is read from the GL surface itself (EGL or GLX) and the
// window units are SDL's scaled to it. A difference between SDL's numbers and the surface that lasts is
// logged once.
//
// Pump(): focus lost, minimised or hidden pauses the application (Engine::SetApplicationPaused(true));
// gained, restored or shown resumes it; closing the window and SIGINT/SIGTERM (SDL turns them into a quit
// event) call Engine::Quit(). Every event is also handed to the event hook (as an opaque const SDL_Event*, so
// SDL stays out of headers) — the input feed subscribes there. While minimised, drawing stops and
// WaitWhileMinimised() blocks in the event queue for up to 100 ms at a time instead of spinning.
//
// One window per process; create, pump and swap on the main thread. Destroying the window destroys the
// context: shut the renderer's graphics down first.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace eng {

class Engine;

// What the window's events mean to the application, apart from SDL.
enum class WindowEvent { FocusLost, FocusGained, Minimised, Restored, Close };

struct WindowFocusState {
    bool focused = true;
    bool minimised = false;
};

// Pause while unfocused or minimised, resume only when both are back, quit on close.
void ApplyWindowEvent(WindowEvent event, WindowFocusState& state, Engine& engine);

struct WindowOptions {
    std::string title = "Slowshot";
    // A portrait, phone-shaped window: the game is designed for a tall phone screen.
    int width = 540;
    int height = 960;
    int minWidth = 270;
    int minHeight = 480;
    bool fullscreen = false;
    bool vsync = true;
    // Offscreen driver, hidden window, no vsync (screenshots and frame-time runs without a display).
    bool headless = false;
};

class Window {
public:
    // Opens the window and makes its GL context current; null (with one clear log line) when SDL or GL fails.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event (see the top of the file). Returns false once the engine was told to quit.
    bool Pump(Engine& engine);
    // Translates one event (an SDL_Event*) — Pump's per-event step, public so that tests can feed synthetic
    // events. Returns true when the event was a window/application event that this class consumed.
    bool HandleEvent(Engine& engine, const void* sdlEvent);
    // Blocks up to `timeoutMs` for an event while minimised; pumps it.
    void WaitWhileMinimised(Engine& engine, int timeoutMs = 100);
    void SwapBuffers();
    // Makes this window's GL context current on the calling thread again (after another window took it).
    void MakeCurrent();

    void SetEventHook(std::function<void(const void* sdlEvent)> hook) { hook_ = std::move(hook); }
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    bool minimised() const { return state_.minimised; }
    bool headless() const { return options_.headless; }

    // Asks for a window size in window units; the window system may give another, or none (see the top).
    void SetSize(int width, int height);
    // Drawable pixels and window units (they differ on high-DPI screens), as the window really has them.
    void GetDrawableSize(int& width, int& height) const;
    Vec2 windowSize() const;
    // The opaque SDL_Window* and SDL_GLContext, for the developer overlay's backends.
    void* nativeWindow() const { return window_; }
    void* nativeContext() const { return context_; }
    // Whether the last swap interval request succeeded (-1 adaptive, 1 vsync, 0 none).
    int swapInterval() const { return swapInterval_; }

private:
    explicit Window(const WindowOptions& options) : options_(options) {}
    WindowOptions options_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    std::function<void(const void*)> hook_;
    bool fullscreen_ = false;
    WindowFocusState state_;
    int swapInterval_ = 0;
    // SDL's drawable size when it differs from the surface's, and for how many reads in a row.
    mutable int claimedWidth_ = 0, claimedHeight_ = 0, mismatchReads_ = 0;
};

}  // namespace eng
