#pragma once
// Shaders of the engine's own tests: GLSL held in memory, uniforms of the tests' own ("_Test..."), so the
// tests exercise the registry, the defaults and the renderer with nothing of the game.
#include <string>

#include "engine/render/Shader.h"

namespace render_test {

// Position and UV through, and the light-space position for the shadow map.
inline constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat4 _ShadowMatrix;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
    vec4 world = _ObjectToWorld * vec4(aPosition, 1.0);
    vUv = aUv;
    vShadowPos = _ShadowMatrix * world;
    gl_Position = _MatrixVP * world;
}
)";

// A shader named `name` whose fragment stage is `fragment` (it reads vUv and vShadowPos, writes fragColor).
inline eng::Shader InMemory(const std::string& name, const std::string& fragment) {
    eng::Shader s;
    s.name = name;
    s.vertexSource = kVertex;
    s.fragmentSource = "in vec2 vUv;\nin vec4 vShadowPos;\nout vec4 fragColor;\n" + fragment;
    s.lit = false;
    return s;
}

// Gives every role back to the flat shader, on construction and again on destruction: the registry is the
// process's, and another test may have assigned roles.
class RolesCleared {
public:
    RolesCleared() { Clear(); }
    ~RolesCleared() { Clear(); }
    RolesCleared(const RolesCleared&) = delete;
    RolesCleared& operator=(const RolesCleared&) = delete;

    static void Clear() {
        for (eng::ShaderRole role :
             {eng::ShaderRole::Default, eng::ShaderRole::Line, eng::ShaderRole::Billboard,
              eng::ShaderRole::ParticleAlpha, eng::ShaderRole::ParticleAdditive})
            eng::Shader::Assign(role, "");
    }
};

}  // namespace render_test
