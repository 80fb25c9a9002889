#pragma once
// Painting into a texture in a mesh's own texture space (internal to the renderer: GL types inside).
//
// The target is an Image's GPU texture: the pass attaches it to its own framebuffer and draws the mesh with
// the request's material, whose vertex stage is expected to place each vertex at its texture coordinate, so
// every triangle lands where the mesh's UV layout puts it. The CPU pixels of the image are not touched (and
// must not change afterwards, or the next upload overwrites what was painted): the painted texture stays on
// the GPU and every material that names the image draws with it. The pass saves and restores the bound
// framebuffer and viewport, so it may run between two frames or inside a frame's update.
#include <epoxy/gl.h>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/DrawState.h"
#include "engine/render/gl/GpuCache.h"

namespace eng::gpu {

class UvPaintPass {
public:
    void Free();
    // Draws the request; false (nothing drawn) when its mesh, material or target cannot be drawn.
    bool Paint(const UvPaint& paint, const RenderSettings& settings, GpuCache& cache, DrawStateCache& state,
               RenderStats& stats);
    // The GPU copy of `image` (painted or not) as rows top-down, like the image itself; empty when the image
    // has no texture yet.
    Image Read(const ImagePtr& image, GpuCache& cache);

private:
    bool Attach(GLuint texture);

    GLuint fbo_ = 0;
};

}  // namespace eng::gpu
