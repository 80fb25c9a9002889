#pragma once
// GL programs of the renderer (internal to it: GL types inside). A program is built from GLSL files in the
// renderer's shader folder or from source text held in memory, behind one header:
//
//     #version 330 core
//     #define <each define> 1
//     [vertex prelude file<newline>#line 1<newline>]<vertex source>
//     | <fragment prelude file><newline>#line 1<newline><fragment source>
//
// The preludes carry functions several shaders share (the vertex one: GPU skinning, SKINNED variants). A
// stage that cannot be read, compiled or linked logs one error naming the program, and the program becomes
// the flat fallback (a plain surface in the material's colour, Shader::Flat) so a broken shader shows as a
// surface instead of a hole. Samplers are bound to their texture units once, when the program is built;
// "_ShadowMap" always samples unit 7, and a "SkinBones" uniform block always reads binding point 0
// (kSkinBonesBinding).
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace eng::gpu {

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    // The 2D samplers on texture units 0, 1, ...: the shader's declared textures first, then every other
    // sampler the GLSL samples (found when the program is built), so any texture a material names by a
    // sampler's name reaches the shader.
    std::vector<std::string> samplers;
    // The uniform's location (cached; -1 when the program has no such active uniform).
    GLint Loc(const std::string& name);
};

// What a program is built from: for each stage a file name, or source text when the file name is empty.
struct ProgramSource {
    std::string vertexFile;
    std::string fragmentFile;
    std::string vertexText;
    std::string fragmentText;
    std::string fragmentPrelude;  // a file name; empty: none
    std::string vertexPrelude;    // a file put before the vertex stage (after the defines); empty: none
    std::vector<std::string> defines;
    std::vector<std::string> samplers;  // bound to texture units 0, 1, ... in this order
};

// Binds `declared` to units 0, 1, ... and every other active 2D sampler of the linked program `p` (the
// shadow map aside) to the units after them, below `firstReservedUnit`; fills p.samplers. A sampler past the
// last free unit logs once and is left on unit 0.
void BindSamplerUnits(Program& p, const std::vector<std::string>& declared, GLint firstReservedUnit);

// The linked program for `source` (files under `folder`), or the fallback after one error naming `key`.
GLuint BuildProgram(const std::string& key, const ProgramSource& source, const std::string& folder);

}  // namespace eng::gpu
