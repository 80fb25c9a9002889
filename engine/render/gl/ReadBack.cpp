/*
 * Copies a framebuffer's colour into an Image by way of a scratch buffer, since the rows change
 * order on the way.
 */
#include "engine/render/gl/ReadBack.h"

#include <cstring>
#include <vector>

namespace eng::gpu {

void ReadFramebuffer(GLuint framebuffer, int width, int height, Image& out) {
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::vector<uint8_t> rows(out.rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width) * 4;
    // With height 3, output row 0 takes scratch row 2, row 1 keeps its place and row 2 takes row
    // 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
    out.MarkChanged();
}

}  // namespace eng::gpu
