#pragma once
// The main light's shadow map, drawn once per camera before the camera's own pass (internal to the
// renderer: GL types inside).
//
// The map covers an orthographic box along the light, centred half the shadow distance in front of the
// camera. The box's centre is snapped to whole texels of the map in light space: without the snap, every
// small camera move shifts which world point lands on which texel and the shadow edges crawl. The box is
// three radii deep on each side so that casters behind the camera's focus (a wall off to the side) still
// shade it. Casters come from every renderer on the camera's culling mask, not only those the camera sees,
// for the same reason. Depth is biased twice: a polygon offset while drawing, and the light's shadowBias
// folded into the matrix the lit shaders sample with.
#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/render/Light.h"
#include "engine/render/gl/GpuCache.h"

namespace eng {
class Camera;
class World;
struct RenderStats;
}  // namespace eng

namespace eng::gpu {

class ShadowPass {
public:
    // Draws the casters of `world` seen by `camera`'s culling mask into the map, as `light` shines.
    void Render(const Camera& camera, const Light& light, const RenderSettings& settings, World& world,
                GpuCache& cache, FlushCadence& flush, int flushEvery, RenderStats& stats);
    void Free();

    // World space to the map's texture space and depth (with the light's bias); kept from the last Render.
    const Mat4& matrix() const { return matrix_; }
    GLuint texture() const { return texture_; }

private:
    void EnsureMap(int size);

    GLuint fbo_ = 0, texture_ = 0;
    int size_ = 0;
    Mat4 matrix_{1.0f};
};

}  // namespace eng::gpu
