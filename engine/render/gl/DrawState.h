#pragma once
// The camera pass's GL state between draws (internal to the renderer: GL types inside).
//
// Items arrive sorted by queue, then shader, so neighbours mostly share a program and a shader. The cache
// remembers the program in use (the pass's uniforms — camera, light, fog, shadow — are set once each time it
// changes) and the shader whose fixed-function state (blend, cull, depth, stencil, colour writes) is set:
// the next item with the same shader sets none of it again. Nothing else may change that state inside a
// pass; Reset() forgets both before each pass, since the shadow pass, the sky and the overlay change it.
//
// Per item, the uniforms are set from scratch in this order: the object's matrices, the neutral values of
// "_Color" and "_MainTex_ST", the shader's defaults, the material's values, the property block's — so one
// material's values never leak into the next item that shares its program (for the uniforms the shader
// gives a default). Textures go to units 0, 1, ... in the program's sampler order (the shader's declared
// textures, then the other samplers its GLSL reads): the block's, else the material's, else the shader's
// default, else plain white.
#include "engine/core/Math.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/gl/GpuCache.h"

namespace eng::gpu {

// What every item of one camera pass sees.
struct PassUniforms {
    Mat4 viewProjection{1.0f};
    Vec3 eye{0.0f};
    float time = 0.0f;
    Vec3 lightDir{0.0f};
    Vec3 lightColor{0.0f};
    const RenderSettings* settings = nullptr;
    Mat4 shadowMatrix{1.0f};
    float shadowStrength = 0.0f;
    bool shadowsOn = false;
};

class DrawStateCache {
public:
    void Reset() {
        program_ = nullptr;
        shader_ = nullptr;
    }
    // Makes `p` the program in use; true when it was not (the pass uniforms are then due).
    bool UseProgram(Program& p);
    // Sets the fixed-function state `s` draws with, unless the last item's shader was `s`.
    void UseShaderState(const Shader& s);

private:
    Program* program_ = nullptr;
    const Shader* shader_ = nullptr;
};

void SetPassUniforms(Program& p, const PassUniforms& pass);
// The item's own uniforms and textures, from scratch (see the header's note).
void SetItemUniforms(Program& p, const DrawItem& item, GpuCache& cache);

}  // namespace eng::gpu
