/*
 * Draws 2D command lists on the default framebuffer, using one vertex array whose two buffers are
 * refilled for each list. Draw sets the GL state and program once, uploads a list, then hands it
 * to DrawCommands, which sets scissor and texture per command and issues the draw. Init must run
 * before Draw, with a current GL context. Apart from the scissor test and the vertex array, the
 * state set here is left as is, so a later pass must set its own.
 */
#include "engine/render/gl/OverlayPass.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng::gpu {

void OverlayPass::Init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    // The attribute offsets below are counted in floats: position at byte 0, the next pair at 8
    // and the last four at 16, in a 32-byte vertex.
    static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "Vertex2D is uploaded as 8 packed floats");
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

void OverlayPass::Free() {
    glDeleteVertexArrays(1, &vao_);
    GLuint bufs[2] = {vbo_, ebo_};
    glDeleteBuffers(2, bufs);
    vao_ = vbo_ = ebo_ = 0;
}

void OverlayPass::Draw(const std::vector<const DrawList2D*>& lists, int width, int height, GpuCache& cache,
                       RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so the framebuffer stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Program* p = cache.UseOwnProgram("overlay2d");
    glUniform2f(p->Loc("_ScreenSize"), static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao_);
    // UseOwnProgram declares _MainTex as the sole sampler, which puts it on unit 0; the binds in
    // DrawCommands go to this unit.
    glActiveTexture(GL_TEXTURE0);
    for (const DrawList2D* l : lists) {
        if (l->vertices.empty() || l->indices.empty()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Replaces the whole store, so draws already issued from the previous list keep their
        // data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->vertices.size() * sizeof(Vertex2D)),
                     l->vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->indices.size() * sizeof(uint32_t)),
                     l->indices.data(), GL_STREAM_DRAW);
        DrawCommands(*l, height, cache, stats);
    }
    // The last command may have left its clip on, and a scissor would also cut later clears and
    // draws.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void OverlayPass::DrawCommands(const DrawList2D& l, int height, GpuCache& cache, RenderStats& stats) {
    for (const DrawCommand2D& cmd : l.commands) {
        if (cmd.indexCount == 0) continue;
        // Widened first so a large offset plus count does not wrap in 32 bits and pass the test.
        // With 9 indices, offset 6 and count 3 is drawn; count 4 is skipped.
        if (static_cast<size_t>(cmd.indexOffset) + cmd.indexCount > l.indices.size()) {
            if (cache.FirstWarning("overlay-range"))
                log::Warning("Overlay command reads indices {}..{} of {}; skipped", cmd.indexOffset,
                             cmd.indexOffset + cmd.indexCount, l.indices.size());
            continue;
        }
        if (cmd.clip) {
            glEnable(GL_SCISSOR_TEST);
            const auto& c = *cmd.clip;
            // GL measures from the bottom edge: in a 600-pixel window a clip at y = 100 of height
            // 50 starts at 600 - 100 - 50 = 450. Negative sizes become 0, an empty clip, because
            // glScissor rejects them.
            glScissor(static_cast<GLint>(c.x),
                      static_cast<GLint>(static_cast<float>(height) - c.y - c.height),
                      static_cast<GLsizei>(std::max(0.0f, c.width)),
                      static_cast<GLsizei>(std::max(0.0f, c.height)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Texture may upload and so bind on this unit, but as an argument it runs before the bind.
        // A command without an image gets white.
        glBindTexture(GL_TEXTURE_2D, cache.Texture(cmd.texture, cache.whiteTexture()));
        DrawIndexed({cmd.indexOffset, cmd.indexCount});
        ++stats.drawCalls;
    }
}

}  // namespace eng::gpu
