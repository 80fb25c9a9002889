#pragma once
// The developer overlay: a small Dear ImGui panel over the game with frame time, render time, draw calls,
// triangles, the time scale and any lines the game adds (the current area, the turn state). F3 toggles it;
// it starts hidden and only the windowed runner creates one, so headless screenshots never show it.
//
// ImGui is optional at build time: with SLOWSHOT_HAS_IMGUI defined (the build links imgui) the panel draws;
// without it the overlay still tracks F3 and its lines but draws nothing, and available() says so.
// Create after the window's GL context and the renderer's graphics; destroy before them. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Engine;
class Renderer;
class Window;

class DevOverlay {
public:
    DevOverlay(Window& window, Engine& engine, Renderer& renderer);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    static bool available();
    bool visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }

    // Every SDL event (an SDL_Event*) goes through here first. Returns true when the overlay consumed it (F3,
    // or pointer/keyboard input while the mouse is over the panel).
    bool HandleEvent(const void* sdlEvent);
    // Draws the panel (the renderer calls it after its 2D overlay).
    void Draw();

    // Extra "label: value" lines, read every drawn frame.
    void AddLine(std::string label, std::function<std::string()> value);

private:
    Window& window_;
    Engine& engine_;
    Renderer& renderer_;
    bool visible_ = false;
    bool initialised_ = false;
    std::vector<std::pair<std::string, std::function<std::string()>>> lines_;
    float smoothedFrameMs_ = 0.0f;
};

}  // namespace eng
