#pragma once
// The renderer: the engine module that draws every camera's view of the world, then the 2D overlay.
//
// Null mode and graphics mode: a Renderer starts without graphics and draws nothing (unit tests and headless
// runs need no GL). InitGraphics() — called by the window once its OpenGL 3.3 context is current — switches
// it to drawing. In graphics mode Render() draws while `drawing` is on; headless runs turn it on only for the
// frames they capture. Drawing only reads the world, so a run plays the same with or without pictures.
//
// A frame: cameras with a target texture first (by depth), then the screen cameras (by depth). Per camera:
// clear (sky gradient, colour, depth), collect the draw items of visible renderers on the camera's culling
// mask inside its frustum, a shadow pass for the main light, then opaque items (by queue, then shader, then
// front to back) and transparent ones (by queue, then back to front). The outline's mask/fill passes rely on
// the stencil buffer. Last, the overlay (DrawList2D, top-left pixels) is drawn over the screen.
//
// llvmpipe note: a glFlush every few dozen draw calls cuts software-rendered frames by a third or more
// (flushEveryDrawCalls; 0 turns it off). Main thread only; the GL context must be current on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/Engine.h"

namespace eng {

class Camera;
namespace gpu {
struct PassUniforms;
}

// A mesh drawn in its own texture space into an image's texture (painting marks onto an object): the
// material's vertex stage puts each vertex at its texture coordinate; it gets `model` as "_ObjectToWorld" and
// `viewProjection` as "_MatrixVP", so it can project the surface's world position (a projector's box). One
// draw per viewport (x, y, width, height in texels; none: the whole texture). The painted texture stays on
// the GPU; the image's CPU pixels are left as they are and must not change afterwards.
struct UvPaint {
    MeshPtr mesh;
    int submesh = -1;  // -1: every triangle
    Mat4 model{1.0f};
    MaterialPtr material;
    Mat4 viewProjection{1.0f};
    ImagePtr target;
    std::vector<glm::ivec4> viewports;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int shadowCasters = 0;
    int meshUploads = 0;    // meshes whose vertex data went to the GPU this frame (new or changed)
    double renderMs = 0.0;  // CPU time spent in Render() (the GPU may lag behind)
};

class Renderer : public EngineModule {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // Switches to graphics mode; needs a current GL 3.3 context. False (with one log line) if GL is unusable:
    // the renderer then stays in null mode.
    bool InitGraphics();
    // Frees every GL object (call before the context goes). Back to null mode.
    void ShutdownGraphics();
    bool hasGraphics() const;

    // Whether Render() draws (default on). Headless runs switch it per frame.
    void SetDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    // The default framebuffer's size in pixels (sets Screen too).
    void SetDrawableSize(int width, int height);

    RenderSettings& settings() { return settings_; }
    int flushEveryDrawCalls = 32;
    // Where the GLSL files are (default: the build's assets folder + "/shaders"). Set it before
    // InitGraphics: programs already compiled keep their source.
    void SetShaderDirectory(std::string dir) { shaderDir_ = std::move(dir); }

    // The 2D overlay: a list submitted for the next drawn frame only, and/or a source pulled every drawn
    // frame (the UI canvas). Both are drawn, the source first.
    void SubmitOverlay(const DrawList2D& list) { submitted_.push_back(list); }
    void SetOverlaySource(std::function<const DrawList2D*()> source) { overlaySource_ = std::move(source); }
    // Drawn after the overlay (the developer overlay hooks in here); not called in null mode.
    void SetAfterOverlayHook(std::function<void()> hook) { afterOverlay_ = std::move(hook); }

    void Render() override;
    void EndFrame() override;
    // Draws one camera now (into its target texture, read back into its image, or the screen).
    void RenderCamera(Camera& camera);

    // Waits until the GPU finished every command (frame-time measurements, before reading pixels).
    void Finish() const;
    // The default framebuffer as an image (rows top-down); empty in null mode.
    Image ReadPixels() const;
    // Saves the last drawn frame as a PNG; false (with a log line) when nothing can be captured or written.
    bool Screenshot(const std::string& path) const;

    // Paints now (see UvPaint); false in null mode or when the request cannot be drawn.
    bool PaintInUvSpace(const UvPaint& paint);
    // The GPU copy of an image as rows top-down (what painting left in it); empty in null mode.
    Image ReadTexture(const ImagePtr& image) const;

    // The draw items `camera` would draw this frame, culled, in draw order (CPU side; works in null mode).
    std::vector<DrawItem> CollectVisible(const Camera& camera) const;

    const RenderStats& stats() const { return stats_; }

private:
    struct Gl;
    void ClearView(const Camera& camera, const gpu::PassUniforms& pass);
    void DrawItems(const std::vector<DrawItem>& items, const gpu::PassUniforms& pass);

    Engine& engine_;
    std::unique_ptr<Gl> gl_;
    RenderSettings settings_;
    std::string shaderDir_;
    bool drawing_ = true;
    int width_ = 0, height_ = 0;
    std::vector<DrawList2D> submitted_;
    std::function<const DrawList2D*()> overlaySource_;
    std::function<void()> afterOverlay_;
    RenderStats stats_;
};

// Writes an image as a PNG (rows top-down). False, with one log line, if it cannot.
bool SavePng(const Image& image, const std::string& path);

}  // namespace eng
