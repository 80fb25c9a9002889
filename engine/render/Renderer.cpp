// The renderer's frame: which cameras draw in which order, and one camera's pass from its shadow map to its
// read-back. The GL side is split by concept under gl/: the GPU caches (GpuCache), the shadow pass
// (ShadowPass), the state between draws (DrawState), the overlay (OverlayPass) and pixel read-back
// (ReadBack); Renderer::Gl holds one of each, so no GL type leaks into Renderer.h.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/DrawState.h"
#include "engine/render/gl/GpuCache.h"
#include "engine/render/gl/OverlayPass.h"
#include "engine/render/gl/ReadBack.h"
#include "engine/render/gl/ShadowPass.h"
#include "engine/render/gl/UvPaintPass.h"
#include "engine/scene/GameObject.h"

namespace eng {

// Exists only in graphics mode: a null `gl_` is null mode, and the methods that touch GL test for
// it first.
struct Renderer::Gl {
    gpu::GpuCache cache;
    gpu::ShadowPass shadow;
    gpu::OverlayPass overlay;
    gpu::UvPaintPass uvPaint;
    gpu::DrawStateCache state;
    gpu::FlushCadence flush;
    GLuint emptyVao = 0;  // the sky's full-screen triangle needs a vertex array bound, with nothing in it
    uint64_t frames = 0;

    // The context must still be current here. The draw-state cache is not reset, so it may go on
    // pointing at freed programs; drop the whole Gl afterwards, as ShutdownGraphics does.
    void FreeAll() {
        cache.FreeAll();
        shadow.Free();
        overlay.Free();
        uvPaint.Free();
        glDeleteVertexArrays(1, &emptyVao);
        emptyVao = 0;
    }
};

namespace {

// The first enabled light of the world, and what the shaders see of it (a default sun without one).
struct MainLight {
    const Light* light = nullptr;
    Vec3 direction{0.0f};
    Vec3 color{0.0f};
};

// The first enabled light in the world's order wins; brightness plays no part. Without one `light`
// stays null, which RenderCamera reads as no shadow pass and zero shadow strength, while the
// default sun still lights the scene.
MainLight FindMainLight(World& world) {
    MainLight m;
    for (Light* l : world.FindObjectsOfType<Light>())
        if (l->enabled()) {
            m.light = l;
            break;
        }
    m.direction = m.light ? m.light->direction() : glm::normalize(Vec3(0.4f, -1.0f, 0.3f));
    // Intensity is folded in without a clamp, so the shaders need no uniform for it: colour (1,
    // 0.5, 0) at intensity 2 gives (2, 1, 0).
    m.color = m.light ? Vec3(m.light->color.r, m.light->color.g, m.light->color.b) * m.light->intensity
                      : Vec3(0.9f);
    return m;
}

// Binds the camera's framebuffer and limits drawing to its viewport rectangle, every write enabled.
void BeginView(const Camera& camera, GLuint framebuffer, int fullW, int fullH) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The rectangle is in fractions of the target. The origin is cut down and the size rounded to
    // nearest: on a target 541 wide, x 0.5 and width 0.5 give pixel 270 and 271 pixels, which
    // together reach the edge. A size never falls below 1.
    const GLint vx = static_cast<GLint>(camera.rect.x * static_cast<float>(fullW));
    const GLint vy = static_cast<GLint>(camera.rect.y * static_cast<float>(fullH));
    const GLsizei vw = std::max(1, static_cast<int>(camera.rect.width * static_cast<float>(fullW) + 0.5f));
    const GLsizei vh = std::max(1, static_cast<int>(camera.rect.height * static_cast<float>(fullH) + 0.5f));
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so without it a split-screen camera
    // would wipe its neighbour's part.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // The write masks also gate glClear, so they must be open before ClearView runs. Stencil
    // clears to 0 because the outline's fill looks for pixels that are not 1.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
}

// The sky gradient behind everything: one full-screen triangle whose pixels look up their view ray.
void DrawSky(const gpu::PassUniforms& pass, gpu::GpuCache& cache, GLuint emptyVao) {
    // Colour needs no clear, as the triangle covers every pixel of the view. With the depth test
    // off GL writes no depth either, so the sky leaves the cleared depth behind and everything
    // drawn later can pass in front of it.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    gpu::Program* p = cache.UseOwnProgram("sky");
    // Takes a clip-space position back to the world, from which the shader gets each pixel's view
    // ray. RenderCamera must therefore fill in `viewProjection` before it calls ClearView.
    const Mat4 inv = glm::inverse(pass.viewProjection);
    glUniformMatrix4fv(p->Loc("_InverseVP"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(p->Loc("_WorldSpaceCameraPos"), 1, glm::value_ptr(pass.eye));
    const auto rgb = [](const Color& c) { return Vec3(c.r, c.g, c.b); };
    glUniform3fv(p->Loc("_SkyTop"), 1, glm::value_ptr(rgb(pass.settings->skyTop)));
    glUniform3fv(p->Loc("_SkyHorizon"), 1, glm::value_ptr(rgb(pass.settings->skyHorizon)));
    // The lower sky takes the fog colour, so the two change together.
    glUniform3fv(p->Loc("_SkyGround"), 1, glm::value_ptr(rgb(pass.settings->fogColor)));
    glUniform3fv(p->Loc("_LightDir"), 1, glm::value_ptr(pass.lightDir));
    glUniform3fv(p->Loc("_LightColor"), 1, glm::value_ptr(pass.lightColor));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

Renderer::Renderer(Engine& engine)
    : engine_(engine), shaderDir_(std::string(SLOWSHOT_ASSETS_DIR) + "/shaders") {}

// release() lets go of Gl without running its destructor, so nothing is freed here. Freeing is
// ShutdownGraphics' work, while the context is still alive.
Renderer::~Renderer() {
    // The context may already be gone at exit; leaking GL names then is harmless, touching GL is not.
    if (gl_) gl_.release();  // NOLINT(bugprone-unused-return-value)
}

bool Renderer::hasGraphics() const {
    return gl_ != nullptr;
}

// Calling it again after success does nothing and returns true. `gl_` is created only once both
// checks have passed, so a failure leaves null mode intact.
bool Renderer::InitGraphics() {
    if (gl_) return true;
    if (!SDL_GL_GetCurrentContext()) {
        log::Error("Renderer: no current OpenGL context; staying in null mode (nothing is drawn)");
        return false;
    }
    // The version comes as ten times the major number plus the minor: 33 is 3.3 and 41 is 4.1. The
    // query needs a current context, hence the check before it.
    const int version = epoxy_gl_version();
    if (version < 33) {
        log::Error("Renderer: OpenGL {}.{} is older than the 3.3 the game needs; nothing is drawn",
                   version / 10, version % 10);
        return false;
    }
    gl_ = std::make_unique<Gl>();
    gl_->cache.Init(shaderDir_);
    glGenVertexArrays(1, &gl_->emptyVao);
    gl_->overlay.Init();
    log::Info("Renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Does nothing in null mode, so a second call is harmless. The GL names go first, then the struct
// that holds them; InitGraphics can start afresh afterwards.
void Renderer::ShutdownGraphics() {
    if (!gl_) return;
    gl_->FreeAll();
    gl_.reset();
}

// Until the first call both sizes are 0, which ReadPixels answers with an empty image.
void Renderer::SetDrawableSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    Screen::SetSize(width_, height_);
}

std::vector<DrawItem> Renderer::CollectVisible(const Camera& camera) const {
    std::vector<DrawItem> items;
    const CameraView view{camera.transform().position(), camera.transform().forward(),
                          camera.transform().up(), gl_ != nullptr};
    for (RenderComponent* r : engine_.world().FindObjectsOfType<RenderComponent>()) {
        if (!r->enabled() || !camera.cullingMask.Contains(r->gameObject().layer())) continue;
        const Bounds b = r->worldBounds();
        // The small margin gives flat bounds, such as a quad with no thickness, some extent in the
        // frustum test.
        if (!camera.IntersectsFrustum(b.center, b.extents + Vec3(1e-3f))) continue;
        r->CollectDraws(view, items);
    }
    // Stable: the passes of one renderer keep their list order (the outline's mask before its fill).
    const Vec3 eye = view.position, fwd = view.forward;
    // Depth is measured along the view direction from the item's origin, not as straight distance:
    // with the eye at zero looking along +z, an item at (3, 0, 4) has depth 4, not 5. Large or
    // overlapping transparent meshes are thus ordered by their origins alone.
    auto depthOf = [&](const DrawItem& d) { return glm::dot(Vec3(d.model[3]) - eye, fwd); };
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        // The queues are equal here, so testing one is enough. Of two items in queue 3000 at
        // depths 2 and 9, the one at 9 draws first, so the nearer blends over it.
        if (RenderQueue::IsTransparent(qa)) return depthOf(a) > depthOf(b);
        // Compared by address, which only serves to group equal shaders and save state changes;
        // the order of the groups means nothing and can differ between runs.
        if (a.material->shader() != b.material->shader()) return a.material->shader() < b.material->shader();
        return depthOf(a) < depthOf(b);
    });
    return items;
}

void Renderer::Render() {
    if (!gl_ || !drawing_) return;
    const auto start = std::chrono::steady_clock::now();
    // Counters start over with each drawn frame. A RenderCamera call made outside Render adds to
    // the last frame's numbers until then.
    stats_ = {};
    // The cache keeps a running total, so the frame's own count is the difference taken at the
    // end.
    const uint64_t uploadsBefore = gl_->cache.meshUploads();
    ++gl_->frames;
    // `frames` counts drawn frames only, as the early return comes first: the sweep runs on drawn
    // frames 120, 240 and so on.
    if (gl_->frames % 120 == 0) gl_->cache.Sweep();
    // This engine's cameras (not the process's current engine's), by depth then creation order.
    std::vector<Camera*> cams;
    for (Camera* c : engine_.world().FindObjectsOfType<Camera>())
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Texture cameras go first, so the screen cameras can show this frame's captures instead of
    // the previous frame's.
    for (Camera* c : cams)
        if (c->targetTexture && c->isActiveAndEnabled()) RenderCamera(*c);
    bool any = false;
    for (Camera* c : cams)
        if (!c->targetTexture && c->isActiveAndEnabled()) {
            RenderCamera(*c);
            any = true;
        }
    // Without a screen camera nothing else would clear the window, and the overlay would land on
    // old contents. DrawItems ends with the scissor off and the masks open, so a texture camera
    // before this does not cut the clear short.
    if (!any) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The list holds plain pointers into `submitted_`, so that vector must not grow until the
    // overlay is drawn. The source is called before those pointers are taken: an overlay it
    // submits itself is still drawn this frame.
    std::vector<const DrawList2D*> lists;
    if (overlaySource_)
        if (const DrawList2D* l = overlaySource_()) lists.push_back(l);
    for (const auto& l : submitted_) lists.push_back(&l);
    if (!lists.empty()) gl_->overlay.Draw(lists, width_, height_, gl_->cache, stats_);
    if (afterOverlay_) afterOverlay_();
    stats_.meshUploads = static_cast<int>(gl_->cache.meshUploads() - uploadsBefore);
    stats_.renderMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Render leaves the submitted lists alone, so rendering twice without this call in between draws
// them twice.
void Renderer::EndFrame() {
    // Submitted overlays live for one frame, drawn or not (headless frames draw nothing).
    submitted_.clear();
}

// The order of steps matters: the shadow pass comes before BeginView, which then sets the
// framebuffer, viewport and masks for the camera whatever was set before, and the read-back comes
// after the last draw.
void Renderer::RenderCamera(Camera& camera) {
    if (!gl_) return;
    Gl& g = *gl_;
    ++stats_.cameras;
    gpu::GpuTarget* target = camera.targetTexture ? g.cache.Target(camera.targetTexture) : nullptr;
    // A target that cannot be had skips the camera: `image` and `renderCount` stay as they were,
    // though the camera is already counted in the stats.
    if (camera.targetTexture && !target) return;
    const int fullW = target ? target->width : width_, fullH = target ? target->height : height_;
    const std::vector<DrawItem> items = CollectVisible(camera);

    const MainLight main = FindMainLight(engine_.world());
    gpu::PassUniforms pass;
    pass.time = static_cast<float>(engine_.time().time());
    pass.lightDir = main.direction;
    pass.lightColor = main.color;
    pass.settings = &settings_;
    pass.shadowStrength = main.light ? std::clamp(main.light->shadowStrength, 0.0f, 1.0f) : 0.0f;
    if (main.light && main.light->shadows && settings_.shadowMapSize > 0) {
        g.shadow.Render(camera, *main.light, settings_, engine_.world(), g.cache, g.flush,
                        flushEveryDrawCalls, stats_);
        pass.shadowsOn = true;
    }
    pass.shadowMatrix = g.shadow.matrix();

    BeginView(camera, target ? target->fbo : 0, fullW, fullH);
    pass.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    pass.eye = camera.transform().position();
    ClearView(camera, pass);
    DrawItems(items, pass);

    if (camera.targetTexture) {
        RenderTexture& rt = *camera.targetTexture;
        // Counts renders, not captures: it grows with `readBack` off too.
        ++rt.renderCount;
        if (rt.readBack) {
            // Game code may have cleared or taken the pointer, so a fresh image is made when there
            // is none.
            if (!rt.image) rt.image = std::make_shared<Image>();
            gpu::ReadFramebuffer(target->fbo, target->width, target->height, *rt.image);
        }
        // Leaves the screen bound for whoever draws next.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void Renderer::ClearView(const Camera& camera, const gpu::PassUniforms& pass) {
    switch (camera.clearFlags) {
        case ClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        case ClearFlags::Skybox:
            DrawSky(pass, gl_->cache, gl_->emptyVao);
            ++stats_.drawCalls;
            break;
        // Keeps the colours already there, so this camera's objects are layered over an earlier
        // camera's picture whatever their distance.
        case ClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
        // Depth and stencil stay too, so objects of this camera can still be hidden by what an
        // earlier one drew.
        case ClearFlags::Nothing: break;
    }
}

void Renderer::DrawItems(const std::vector<DrawItem>& items, const gpu::PassUniforms& pass) {
    Gl& g = *gl_;
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);  // the engine's front faces wind clockwise on screen
    glActiveTexture(GL_TEXTURE0 + gpu::kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, g.shadow.texture());
    // A texture first drawn in this pass is uploaded through the active unit: never the shadow map's.
    glActiveTexture(GL_TEXTURE0);
    // The shadow pass and the sky change GL state without telling the cache. Without the reset it
    // could take a program or shader state for current and skip setting it.
    g.state.Reset();
    g.cache.PackSkins(items);
    for (const DrawItem& d : items) {
        gpu::Program* p = g.cache.ProgramFor(*d.material, d.skin != nullptr);
        // Uniform values belong to a program, so the pass values are sent again on every switch:
        // programs A, A, B, A send them three times.
        if (g.state.UseProgram(*p)) gpu::SetPassUniforms(*p, pass);
        g.state.UseShaderState(*d.material->shader());
        gpu::SetItemUniforms(*p, d, g.cache);
        if (d.skin) g.cache.UseSkin(d.skin);
        gpu::GpuMesh* m = g.cache.Mesh(d.mesh);
        const gpu::IndexRange range = gpu::RangeOf(*m, d.submesh);
        // An empty mesh or submesh is skipped and not counted as a draw call.
        if (range.count == 0) continue;
        gpu::DrawRange(*m, range);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(range.count / 3);
        g.flush.AfterDraw(flushEveryDrawCalls);
    }
    // Restores what later clears and passes depend on. Blending, culling, the depth test and the
    // program stay as the last item left them.
    glBindVertexArray(0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

void Renderer::Finish() const {
    if (gl_) glFinish();
}

bool Renderer::PaintInUvSpace(const UvPaint& paint) {
    if (!gl_) return false;
    return gl_->uvPaint.Paint(paint, settings_, gl_->cache, gl_->state, stats_);
}

Image Renderer::ReadTexture(const ImagePtr& image) const {
    if (!gl_) return {};
    return gl_->uvPaint.Read(image, gl_->cache);
}

Image Renderer::ReadPixels() const {
    Image img;
    if (!gl_ || width_ <= 0 || height_ <= 0) return img;
    img.name = "Frame";
    gpu::ReadFramebuffer(0, width_, height_, img);
    // The frame is opaque whatever alpha blending left in the buffer.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool Renderer::Screenshot(const std::string& path) const {
    if (!gl_) {
        log::Error("Screenshot {}: there is no graphics context (null renderer); no file written", path);
        return false;
    }
    return SavePng(ReadPixels(), path);
}

}  // namespace eng
