#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <set>
#include <string>
#endif

#include "engine/core/Log.h"
#include "engine/platform/WindowSurface.h"
#include "engine/scene/Engine.h"

namespace eng {

namespace {
// The GL driver (Mesa) keeps process-wide state from the first window and context on, reachable only from
// its own globals, and is unloaded when SDL's video stops; the sanitizer build's leak checker would then
// report that state as lost. A suppression cannot name it (the driver keeps no frame pointers and is gone
// by the time leaks are reported), so in that build the libraries loaded while the first window is made
// stay loaded until the process ends, and their globals keep their state reachable.
class DriverLibrariesKept {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverLibrariesKept() : before_(Loaded()) {}
    ~DriverLibrariesKept() {
        for (const std::string& path : Loaded())
            if (!before_.count(path)) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }

private:
    static std::set<std::string> Loaded() {
        std::set<std::string> paths;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                if (info->dlpi_name && info->dlpi_name[0])
                    static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
                return 0;
            },
            &paths);
        return paths;
    }
    std::set<std::string> before_;
#else
    DriverLibrariesKept() = default;
#endif
public:
    DriverLibrariesKept(const DriverLibrariesKept&) = delete;
    DriverLibrariesKept& operator=(const DriverLibrariesKept&) = delete;
};
}  // namespace

void ApplyWindowEvent(WindowEvent event, WindowFocusState& state, Engine& engine) {
    switch (event) {
        case WindowEvent::Close: engine.Quit(); return;
        case WindowEvent::FocusLost: state.focused = false; break;
        case WindowEvent::FocusGained: state.focused = true; break;
        case WindowEvent::Minimised: state.minimised = true; break;
        case WindowEvent::Restored: state.minimised = false; break;
    }
    engine.SetApplicationPaused(!state.focused || state.minimised);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite*/ 0);
    [[maybe_unused]] const DriverLibrariesKept driverLibraries;
    // SDL counts subsystem starts, so every window starts video once and stops it once.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::Error("Window: SDL video cannot start ({}); no window", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w) {
        log::Error("Window: cannot open a {}x{} window ({})", options.width, options.height, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        log::Error("Window: no OpenGL 3.3 core context ({})", SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    std::unique_ptr<Window> win(new Window(options));
    win->window_ = w;
    win->context_ = ctx;
    win->fullscreen_ = options.fullscreen && !options.headless;
    // A hidden offscreen window is never resized by hand; there a minimum would only make SDL report a size
    // its surface does not have.
    if (!options.headless) SDL_SetWindowMinimumSize(w, options.minWidth, options.minHeight);
    // Adaptive vsync first, plain vsync if the driver refuses; the frame pacer caps the rate either way.
    win->swapInterval_ = 0;
    if (options.vsync && !options.headless) {
        if (SDL_GL_SetSwapInterval(-1) == 0)
            win->swapInterval_ = -1;
        else if (SDL_GL_SetSwapInterval(1) == 0)
            win->swapInterval_ = 1;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return win;
}

Window::~Window() {
    // The context goes before its window, and video stops last because both depend on it.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::HandleEvent(Engine& engine, const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_QUIT: engine.Quit(); return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: ApplyWindowEvent(WindowEvent::Close, state_, engine); return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ApplyWindowEvent(WindowEvent::FocusLost, state_, engine);
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    ApplyWindowEvent(WindowEvent::FocusGained, state_, engine);
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    ApplyWindowEvent(WindowEvent::Minimised, state_, engine);
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    ApplyWindowEvent(WindowEvent::Restored, state_, engine);
                    return true;
                default: return false;
            }
        case SDL_KEYDOWN: {
            const bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                  (e.key.keysym.mod & KMOD_ALT);
            if ((e.key.keysym.sym == SDLK_F11 || altEnter) && !e.key.repeat) {
                SetFullscreen(!fullscreen_);
                return true;  // swallowed, so Enter does not also press a button
            }
            return false;
        }
        default: return false;
    }
}

bool Window::Pump(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool consumed = HandleEvent(engine, &e);
        // The hook gets unconsumed events and all window events; a consumed quit or fullscreen key
        // is withheld from it.
        if (!consumed && hook_)
            hook_(&e);
        else if (consumed && hook_ && e.type == SDL_WINDOWEVENT)
            hook_(&e);  // input drops holds on focus loss
    }
    return !engine.quitRequested();
}

void Window::WaitWhileMinimised(Engine& engine, int timeoutMs) {
    SDL_Event e;
    // Handles at most one event; others stay queued for the next call. A timeout returns 0 and
    // changes nothing.
    if (SDL_WaitEventTimeout(&e, timeoutMs)) {
        const bool consumed = HandleEvent(engine, &e);
        if ((!consumed || e.type == SDL_WINDOWEVENT) && hook_) hook_(&e);
    }
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::SetFullscreen(bool on) {
    if (options_.headless || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
        0) {
        log::Warning("Window: cannot switch fullscreen {} ({}); staying as is", on ? "on" : "off",
                     SDL_GetError());
        return;
    }
    // Set only after SDL agreed, so a failed switch leaves the flag as it was and the next toggle
    // tries again.
    fullscreen_ = on;
}

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), std::max(1, width), std::max(1, height));
}

namespace {
// Reads in a row (two a frame) before a difference between SDL's size and the surface's is told: a window
// manager that follows a request answers within a few frames.
constexpr int kMismatchReadsToTell = 60;
}  // namespace

void Window::GetDrawableSize(int& width, int& height) const {
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    int claimedW = 0, claimedH = 0;
    SDL_GL_GetDrawableSize(w, &claimedW, &claimedH);
    width = claimedW;
    height = claimedH;
    int realW = 0, realH = 0;
    if (SDL_GL_GetCurrentWindow() == w && window_surface::CurrentDrawableSize(realW, realH)) {
        width = realW;
        height = realH;
    }
    if (width != claimedW || height != claimedH) {
        if (claimedW != claimedWidth_ || claimedH != claimedHeight_) mismatchReads_ = 0;
        claimedWidth_ = claimedW;
        claimedHeight_ = claimedH;
        if (++mismatchReads_ == kMismatchReadsToTell)
            log::Warning(
                "Window: SDL reports a {}x{} window but the window system left it {}x{} (no window "
                "manager?); the game lays out for {}x{}",
                claimedW, claimedH, width, height, width, height);
    } else {
        mismatchReads_ = 0;
        claimedWidth_ = claimedHeight_ = 0;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

Vec2 Window::windowSize() const {
    SDL_Window* sdl = static_cast<SDL_Window*>(window_);
    int w = 0, h = 0, claimedW = 0, claimedH = 0, realW = 0, realH = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GL_GetDrawableSize(sdl, &claimedW, &claimedH);
    GetDrawableSize(realW, realH);
    // SDL's units per pixel (high-DPI) applied to the pixels the window really has.
    const float sx = claimedW > 0 ? static_cast<float>(w) / static_cast<float>(claimedW) : 1.0f;
    const float sy = claimedH > 0 ? static_cast<float>(h) / static_cast<float>(claimedH) : 1.0f;
    return {static_cast<float>(realW) * sx, static_cast<float>(realH) * sy};
}

}  // namespace eng
