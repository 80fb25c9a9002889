#pragma once
// Shaders: a named GLSL program plus the fixed-function state it draws with, and the registry that names
// them.
//
// A Shader is plain data; the GL program is compiled by the renderer on first use, once per set of enabled
// keywords (each keyword becomes a #define). Each stage is a file in the renderer's shader folder or, when no
// file is named, source text held here. `textures` names the samplers bound to texture units 0, 1, ... in
// that order; `defaults` gives the values a draw starts from for the shader's own uniforms, so an item whose
// material leaves one unset draws with the shader's value, never with the previous item's.
//
// The registry: the program registers its shaders at start (Register) and names which of them the engine's
// own components draw with (Assign: the default for plain materials, lines, billboards, particles). Find
// looks a shader up by name; an unknown name logs once and gives the default. Until a default is assigned it
// is the engine's flat shader, a plain surface in "_Color". Register before anything draws: a program
// already compiled for a name keeps its source. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PropertySet.h"

namespace eng {

// Erase keeps what is drawn over, times one minus the source alpha (colour and alpha alike): rubbing out.
enum class BlendMode { Opaque, Alpha, Additive, Premultiplied, Erase };
enum class CullMode { Back, Front, Off };
enum class DepthTest { LessEqual, Always, Greater };
enum class StencilOp { None, WriteOne, NotEqualOne };

// Render queues: opaque first, then transparent back to front, then overlays.
namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
// Queues from 2500 up draw after the opaque ones, back to front, and cast no shadow.
inline constexpr bool IsTransparent(int queue) {
    return queue >= 2500;
}
}  // namespace RenderQueue

// What the engine's own components draw with; the program assigns one of its shaders to each.
enum class ShaderRole {
    Default,           // Material() and a material description without a shader; unknown names too
    Line,              // LineRenderer and TrailRenderer strips
    Billboard,         // Billboard quads
    ParticleAlpha,     // ParticleSystem, alpha blended; its material sets "_Look" to the particle look
    ParticleAdditive,  // ParticleSystem, additive; "_Look" as above
};

struct Shader {
    // Texture units 0.. are the shader's samplers; the renderer keeps the last one for its shadow map.
    static constexpr size_t kMaxTextures = 7;

    std::string name;
    std::string vertexFile;  // in the renderer's shader folder; empty: vertexSource
    std::string fragmentFile;
    std::string vertexSource;  // GLSL after the "#version" line and the defines
    std::string fragmentSource;
    std::string fragmentPrelude;       // a file put before the fragment stage (shared functions); empty: none
    std::vector<std::string> defines;  // always-on defines (a variant of a shared source file)
    std::vector<std::string> textures = {"_MainTex"};
    PropertySet defaults;  // a texture default is used when the material's is unset or cannot be drawn
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    DepthTest depthTest = DepthTest::LessEqual;
    bool depthWrite = true;
    bool colorWrite = true;
    StencilOp stencil = StencilOp::None;
    bool castsShadows = true;
    bool lit = true;  // receives the light, shadows and fog uniforms
    // Its vertex stage has a SKINNED variant: it poses each vertex with SkinMatrix() and SkinNormal() of
    // the renderer's skinning.glsl (bone indices and weights in attributes 4 and 5, the bone matrices in the
    // SkinBones block). Skinned meshes drawn with any other shader are posed on the CPU.
    bool gpuSkinning = false;
    int queue = RenderQueue::kGeometry;

    // Adds `shader` under its name, replacing one of the same name (materials made before keep the old).
    static void Register(Shader shader);
    // The shader of this name, or the default one after one warning.
    static std::shared_ptr<const Shader> Find(const std::string& name);
    // Whether a shader of this name is registered (no warning).
    static bool Exists(const std::string& name);
    static std::vector<std::string> RegisteredNames();

    // Makes the registered shader `name` the one `role` draws with; an empty name gives the role back to
    // the default (and the default back to the flat shader). An unregistered name logs and changes nothing.
    static void Assign(ShaderRole role, const std::string& name);
    static std::shared_ptr<const Shader> For(ShaderRole role);
    static std::shared_ptr<const Shader> Default() { return For(ShaderRole::Default); }
    // The engine's flat shader (also what the renderer draws a shader with when its program fails).
    static std::shared_ptr<const Shader> Flat();
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace eng
