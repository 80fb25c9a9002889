/*
 * Turns a shader's fixed state, a pass's values and a draw item's properties into GL calls. For
 * each item the caller first selects the program, sends the pass uniforms if that was a switch,
 * then applies the shader state and the item's uniforms, because uniform calls write to the
 * program in use. The state cache skips repeated work by remembering the last program and shader,
 * so it must be reset after GL state is changed elsewhere.
 */
#include "engine/render/gl/DrawState.h"

#include <algorithm>
#include <array>

#include <glm/gtc/type_ptr.hpp>

namespace eng::gpu {
namespace {

void SetColorUniform(Program& p, const std::string& name, const Color& c) {
    const GLint l = p.Loc(name);
    if (l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
}

GLenum DepthFunc(DepthTest t) {
    switch (t) {
        case DepthTest::LessEqual: return GL_LEQUAL;
        case DepthTest::Always: return GL_ALWAYS;
        case DepthTest::Greater: return GL_GREATER;
    }
    return GL_LEQUAL;
}

void SetCull(CullMode cull) {
    if (cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
}

void SetBlend(BlendMode blend) {
    switch (blend) {
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: a half-transparent source over
            // an opaque pixel leaves alpha 0.5 + 1 * 0.5 = 1, where the colour factors would give
            // 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Erase:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// The outline's two passes: the mask writes 1 where the body is, the fill draws only where it is not.
void SetStencil(StencilOp stencil) {
    if (stencil == StencilOp::None) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const bool write = stencil == StencilOp::WriteOne;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(write ? GL_ALWAYS : GL_NOTEQUAL, 1, 0xFF);
    // Only pixels that pass the depth test are marked, so hidden parts of the body leave no mask.
    glStencilOp(GL_KEEP, GL_KEEP, write ? GL_REPLACE : GL_KEEP);
}

}  // namespace

// True means the program changed, and the caller must then send the pass uniforms. Programs are
// told apart by address.
bool DrawStateCache::UseProgram(Program& p) {
    if (program_ == &p) return false;
    glUseProgram(p.id);
    program_ = &p;
    return true;
}

void DrawStateCache::UseShaderState(const Shader& s) {
    if (shader_ == &s) return;
    shader_ = &s;
    glColorMask(s.colorWrite, s.colorWrite, s.colorWrite, s.colorWrite);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(DepthFunc(s.depthTest));
    SetCull(s.cull);
    SetBlend(s.blend);
    SetStencil(s.stencil);
}

// Needs `p` to be the program in use. A shader may leave out any of these uniforms, since GL
// ignores location -1.
void SetPassUniforms(Program& p, const PassUniforms& pass) {
    const RenderSettings& rs = *pass.settings;
    const float t = pass.time;
    glUniformMatrix4fv(p.Loc("_MatrixVP"), 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform3fv(p.Loc("_WorldSpaceCameraPos"), 1, glm::value_ptr(pass.eye));
    // At 10 seconds this sends (0.5, 10, 20, 30), so shaders can pick a speed without multiplying.
    glUniform4f(p.Loc("_Time"), t / 20.0f, t, t * 2.0f, t * 3.0f);
    glUniform3fv(p.Loc("_LightDir"), 1, glm::value_ptr(pass.lightDir));
    glUniform3fv(p.Loc("_LightColor"), 1, glm::value_ptr(pass.lightColor));
    glUniform3f(p.Loc("_AmbientSky"), rs.ambientSky.r, rs.ambientSky.g, rs.ambientSky.b);
    glUniform3f(p.Loc("_AmbientGround"), rs.ambientGround.r, rs.ambientGround.g, rs.ambientGround.b);
    SetColorUniform(p, "_FogColor", rs.fogColor);
    glUniform3f(p.Loc("_FogParams"), rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);
    glUniformMatrix4fv(p.Loc("_ShadowMatrix"), 1, GL_FALSE, glm::value_ptr(pass.shadowMatrix));
    glUniform1f(p.Loc("_ShadowStrength"), pass.shadowStrength);
    glUniform1f(p.Loc("_ShadowsOn"), pass.shadowsOn ? 1.0f : 0.0f);
}

// Values are laid down in layers, each overwriting the one before: neutral values, the shader's
// defaults, the material, then the item's block. Starting from neutral for every item keeps the
// previous item's colour from leaking into this one.
void SetItemUniforms(Program& p, const DrawItem& d, GpuCache& cache) {
    glUniformMatrix4fv(p.Loc("_ObjectToWorld"), 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // multiplies a normal's x by 0.5, not 2. Lengths are not kept.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(p.Loc("_NormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform1f(p.Loc("_ReceiveShadows"), d.receiveShadows ? 1.0f : 0.0f);
    // The neutral values of the material's own fields (Material::color, texture scale and offset).
    SetColorUniform(p, "_Color", Color::White());
    glUniform4f(p.Loc("_MainTex_ST"), 1, 1, 0, 0);

    const Shader& shader = *d.material->shader();
    const std::vector<std::string>& slots = p.samplers;
    std::array<GLuint, Shader::kMaxTextures> textures{}, fallbacks{};
    // White leaves a multiplied colour unchanged, so a sampler that nobody sets has no visible
    // effect there.
    fallbacks.fill(cache.whiteTexture());
    textures = fallbacks;
    auto apply = [&](const PropertySet& props) {
        for (const auto& [name, c] : props.colors) SetColorUniform(p, name, c);
        for (const auto& [name, f] : props.floats)
            if (GLint l = p.Loc(name); l >= 0) glUniform1f(l, f);
        for (const auto& [name, v] : props.vectors)
            if (GLint l = p.Loc(name); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
        // Only textures the program has a sampler for are looked up; other names are ignored. The
        // slots index fixed arrays, so there may be no more than kMaxTextures of them.
        for (size_t i = 0; i < slots.size(); ++i)
            if (auto it = props.textures.find(slots[i]); it != props.textures.end())
                textures[i] = cache.Texture(it->second, fallbacks[i]);
    };
    apply(shader.defaults);
    fallbacks = textures;  // a texture the material names but that cannot be drawn shows the shader's default
    apply(d.material->properties());
    // `fallbacks` still holds the shader's defaults here, so a block's texture that cannot be
    // drawn gives the shader's texture, not the material's.
    if (d.block) apply(d.block->properties());
    // Bound only after every layer is resolved, because a first-time upload in the lookups above
    // goes through the active unit and would displace a texture already bound there.
    for (size_t i = 0; i < slots.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
}

}  // namespace eng::gpu
