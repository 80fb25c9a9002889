#pragma once
// Shaders: a named GLSL program (files under assets/shaders/) plus the fixed-function state it draws with.
//
// A Shader is plain data; the GL program is compiled by the renderer on first use, once per set of enabled
// keywords (each keyword becomes a #define). Shaders are found by name (Shader::Find("Slowshot/Lit")); the
// built-in table lists every shader the game uses. An unknown name logs once and falls back to the lit
// shader. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };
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

struct Shader {
    std::string name;
    std::string vertexFile;  // relative to assets/shaders/
    std::string fragmentFile;
    std::vector<std::string> defines;  // always-on defines (a variant of a shared source file)
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    DepthTest depthTest = DepthTest::LessEqual;
    bool depthWrite = true;
    bool colorWrite = true;
    StencilOp stencil = StencilOp::None;
    bool castsShadows = true;
    bool lit = true;  // receives the light, shadows and fog uniforms
    int queue = RenderQueue::kGeometry;

    // The built-in shader of this name, or the lit shader after one warning.
    static std::shared_ptr<const Shader> Find(const std::string& name);
    // Whether a built-in shader has this name (no warning).
    static bool Exists(const std::string& name);
    static std::vector<std::string> BuiltInNames();
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace eng
