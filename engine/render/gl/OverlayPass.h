#pragma once
// The 2D overlay drawn over the finished frame (internal to the renderer: GL types inside): draw lists in
// top-left pixel coordinates, straight alpha, no depth, each command with its texture and optional clip
// rectangle (a scissor, flipped to GL's bottom-up rows). A command that reads past its list's indices is
// skipped after one warning.
#include <epoxy/gl.h>

#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/render/gl/GpuCache.h"

namespace eng {
struct RenderStats;
}

namespace eng::gpu {

class OverlayPass {
public:
    void Init();
    void Free();
    // Draws the lists in order over the window's framebuffer of `width` x `height` pixels.
    void Draw(const std::vector<const DrawList2D*>& lists, int width, int height, GpuCache& cache,
              RenderStats& stats);

private:
    void DrawCommands(const DrawList2D& list, int height, GpuCache& cache, RenderStats& stats);

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
};

}  // namespace eng::gpu
