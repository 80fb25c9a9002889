/*
 * Draws a mesh into an image's GPU texture and reads such textures back to the CPU. Paint and Read
 * share one framebuffer, created on first use, and Attach points it at the texture at hand. Both
 * save the caller's target before Attach rebinds it and put it back on return. Paint also changes
 * depth, cull and program state, so it resets the shared DrawStateCache before and after its own
 * draws.
 */
#include "engine/render/gl/UvPaintPass.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/ReadBack.h"

namespace eng::gpu {
namespace {

// The framebuffer and viewport in use before the pass, put back after it.
struct SavedTarget {
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean scissor = GL_FALSE;

    SavedTarget() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    // A copy would restore the target a second time, at the end of its own life.
    SavedTarget(const SavedTarget&) = delete;
    SavedTarget& operator=(const SavedTarget&) = delete;
};

}  // namespace

void UvPaintPass::Free() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
}

// Leaves fbo_ bound whether or not it succeeds, so callers create their SavedTarget first.
bool UvPaintPass::Attach(GLuint texture) {
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool UvPaintPass::Paint(const UvPaint& paint, const RenderSettings& settings, GpuCache& cache,
                        DrawStateCache& state, RenderStats& stats) {
    if (!paint.mesh || !paint.material || !paint.target || paint.target->empty()) return false;
    const GLuint texture = cache.Texture(paint.target, 0);
    GpuMesh* mesh = cache.Mesh(paint.mesh);
    if (!texture || !mesh) return false;

    // Its destructor runs on each return below, including the failed attach.
    const SavedTarget saved;
    if (!Attach(texture)) {
        // The key holds the target's name, so a request repeated each frame does not flood the
        // log.
        if (cache.FirstWarning("uvpaint:" + paint.target->name))
            log::Warning("Painting into '{}': its texture cannot be drawn into; nothing is painted",
                         paint.target->name);
        return false;
    }
    // A scissor box left by the caller would clip the painted area.
    glDisable(GL_SCISSOR_TEST);

    const Shader& shader = *paint.material->shader();
    Program* program = cache.ProgramFor(*paint.material);
    state.Reset();
    state.UseProgram(*program);
    // Comes before the direct GL calls below, so that the shader's own depth and cull settings
    // cannot override them.
    state.UseShaderState(shader);
    // Texture space has no depth and no facing: every triangle of the layout is drawn.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Mirrored parts of a UV layout wind the other way and would vanish with culling on.
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);

    PassUniforms pass;
    pass.viewProjection = paint.viewProjection;
    pass.settings = &settings;
    SetPassUniforms(*program, pass);
    DrawItem item;
    item.mesh = paint.mesh;
    item.submesh = paint.submesh;
    item.model = paint.model;
    item.material = paint.material;
    SetItemUniforms(*program, item, cache);

    const IndexRange range = RangeOf(*mesh, paint.submesh);
    const int side = paint.target->width;
    const int high = paint.target->height;
    const std::vector<glm::ivec4> whole{glm::ivec4(0, 0, side, high)};
    // The same range is drawn once per viewport: 300 indices in two viewports add 2 draw calls and
    // 200 triangles. With no viewports listed, the whole target is used. The pass clears nothing,
    // so blended paint mixes with what the texture holds.
    for (const glm::ivec4& v : paint.viewports.empty() ? whole : paint.viewports) {
        glViewport(v.x, v.y, v.z, v.w);
        DrawRange(*mesh, range);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(range.count / 3);
    }
    // With no vertex array bound, a later index buffer binding cannot alter this mesh's.
    glBindVertexArray(0);
    // The camera passes expect depth writes on and know nothing of this program.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The GL calls above went around the cache, so what it remembers may no longer match the
    // context.
    state.Reset();
    return true;
}

// Returns an empty, unnamed Image when there is no source, no texture or no complete framebuffer.
Image UvPaintPass::Read(const ImagePtr& image, GpuCache& cache) {
    Image out;
    if (!image || image->empty()) return out;
    const GLuint texture = cache.Texture(image, 0);
    if (!texture) return out;
    const SavedTarget saved;
    if (!Attach(texture)) return out;
    ReadFramebuffer(fbo_, image->width, image->height, out);
    // ReadFramebuffer turns GL's bottom-up rows into top-down ones; a texture uploaded from an Image already
    // holds its first row at GL's row 0, so that turn is undone here.
    const size_t row = static_cast<size_t>(out.width) * 4;
    // Stops at half the height, or each pair would be swapped back. With height 5, rows 0 and 1
    // trade with 4 and 3, and row 2 stays.
    for (int y = 0; y < out.height / 2; ++y)
        std::swap_ranges(out.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         out.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         out.rgba.begin() + static_cast<std::ptrdiff_t>((out.height - 1 - y) * row));
    out.name = image->name;
    return out;
}

}  // namespace eng::gpu
