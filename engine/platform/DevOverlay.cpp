/*
 * Feeds SDL events to Dear ImGui and draws a panel of engine timings, renderer counters and added
 * lines. The constructor starts the ImGui context and its two backends, and initialised_ records
 * whether both came up; event forwarding, drawing and backend shutdown depend on it. HandleEvent
 * runs ahead of Draw so that the panel sees input before its next frame. In a build without ImGui,
 * the toggle and the smoothed frame time still work.
 */
#include "engine/platform/DevOverlay.h"

#include <SDL.h>

#if defined(SLOWSHOT_HAS_IMGUI)
#include <imgui.h>

#include "engine/platform/imgui_backends/imgui_impl_opengl3.h"
#include "engine/platform/imgui_backends/imgui_impl_sdl.h"
#endif

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace eng {

bool DevOverlay::available() {
#if defined(SLOWSHOT_HAS_IMGUI)
    return true;
#else
    return false;
#endif
}

DevOverlay::DevOverlay(Window& window, Engine& engine, Renderer& renderer)
    : window_(window), engine_(engine), renderer_(renderer) {
#if defined(SLOWSHOT_HAS_IMGUI)
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    // The second backend is started only if the first succeeded.
    initialised_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_.nativeWindow()),
                                                window_.nativeContext()) &&
                   ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!initialised_) log::Warning("Developer overlay: the ImGui backends did not start; F3 shows nothing");
#else
    log::Info("Developer overlay: built without Dear ImGui; F3 toggles nothing visible");
#endif
}

DevOverlay::~DevOverlay() {
#if defined(SLOWSHOT_HAS_IMGUI)
    // The backends store their data in the ImGui context, so they shut down before it is
    // destroyed.
    if (initialised_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
#endif
}

// The callback is kept and run by later Draw calls, so whatever it captures must live as long as
// the overlay.
void DevOverlay::AddLine(std::string label, std::function<std::string()> value) {
    lines_.emplace_back(std::move(label), std::move(value));
}

bool DevOverlay::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Key repeats are skipped, or holding F3 would flicker the panel.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        visible_ = !visible_;
        return true;
    }
#if defined(SLOWSHOT_HAS_IMGUI)
    if (initialised_ && visible_) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        const ImGuiIO& io = ImGui::GetIO();
        const bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                             e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL;
        // ImGui still sees input it does not want, but false is returned so the game gets it too.
        if (pointer && io.WantCaptureMouse) return true;
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && io.WantCaptureKeyboard) return true;
    }
#endif
    return false;
}

void DevOverlay::Draw() {
    const Time& t = engine_.time();
    const float ms = t.unscaledDeltaTime() * 1000.0f;
    // Zero means no sample yet, so the first frame is taken whole. After that a tenth of each new
    // time is blended in: 16 ms followed by a 26 ms frame gives 17. This runs before the
    // visibility test, so the average is ready when the panel opens.
    smoothedFrameMs_ = smoothedFrameMs_ == 0.0f ? ms : smoothedFrameMs_ * 0.9f + ms * 0.1f;
#if defined(SLOWSHOT_HAS_IMGUI)
    if (!initialised_ || !visible_) return;
    // Both backends must begin their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.7f);
    ImGui::Begin("Developer (F3)", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
    const RenderStats& s = renderer_.stats();
    ImGui::Text("frame %.2f ms (%.0f fps)", smoothedFrameMs_,
                smoothedFrameMs_ > 0 ? 1000.0f / smoothedFrameMs_ : 0.0f);
    const FrameTimings& ft = engine_.lastFrameTimings();
    ImGui::Text("physics %.2f ms (%d steps), updates %.2f ms", ft.physicsMs, ft.physicsSteps, ft.updateMs);
    ImGui::Text("render (CPU) %.2f ms", ft.renderMs);
    ImGui::Text("draw calls %d, triangles %d, shadow casters %d", s.drawCalls, s.triangles, s.shadowCasters);
    ImGui::Text("time scale %.2f, frame %llu", t.timeScale(),
                static_cast<unsigned long long>(t.frameCount()));
    // An empty callback prints a blank value. Passing texts through %s keeps percent signs in them
    // from being read as formats.
    for (auto& [label, value] : lines_) ImGui::Text("%s: %s", label.c_str(), value ? value().c_str() : "");
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#endif
}

}  // namespace eng
