#pragma once
// The data forms of meshes and materials, so that level and prop templates describe what they draw:
//
//   {"type": "MeshFilter", "mesh": {"primitive": "cube", "size": [4, 0.2, 4]}},
//   {"type": "MeshRenderer", "materials": [{"shader": "Props/Painted", "color": "#C8A165FF",
//                                           "texture": "textures/planks", "floats": {"_Wear": 0.5}}]}
//
// A PrimitiveDesc names one of the procedural primitives of Mesh.h with its sizes; a MaterialDesc names a
// shader (Shader::Find; none: the default shader) and the properties set on it. Both are turned into shared
// engine objects: identical descriptions give the same MeshPtr / MaterialPtr, the way a level editor's props
// share one mesh and one material asset. Editing a renderer's material() clones it (RenderComponent), so
// sharing never leaks an edit from one crate to the next; editing a shared MeshData in place does change
// every user.
//
// Textures are PNG files under the assets root named by key without the extension ("textures/planks" is
// <root>/textures/planks.png), decoded once and cached while someone holds them. A missing or broken file
// gives one warning and no texture (the shader's white). Main thread only.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"

namespace eng {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

struct PrimitiveDesc {
    PrimitiveType primitive = PrimitiveType::Cube;
    Vec3 size{1.0f};       // cube: the box; plane and quad: x and y (quad) or x and z (plane)
    float radius = 0.5f;   // sphere, capsule, cylinder
    float height = 2.0f;   // capsule (overall), cylinder
    int segments = 16;     // around the axis
    int rings = 10;        // sphere and capsule
    int subdivisions = 1;  // plane
};

struct MaterialDesc {
    std::string name;
    std::string shader;            // empty: Shader::Default()
    Color color = Color::White();  // "_Color"
    std::string texture;           // "_MainTex" by key; empty: none
    Vec2 textureScale{1.0f};
    Vec2 textureOffset{0.0f};
    std::map<std::string, float> floats;  // the shader's float uniforms by name
    std::map<std::string, Color> colors;  // its colour uniforms
    std::map<std::string, Vec4> vectors;
    std::map<std::string, std::string> textures;  // other texture properties by key
    std::vector<std::string> keywords;
    int renderQueue = -1;  // -1: the shader's
};

// Per-renderer overrides without new materials (MaterialPropertyBlock).
struct PropertyBlockDesc {
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, Vec4> vectors;
};

// The primitive's mesh, shared by every identical description.
MeshPtr BuildPrimitive(const PrimitiveDesc& desc);
// The material a description makes, shared by every identical description while someone holds it.
// `assetsRoot` locates texture keys; empty: the current asset service's root.
MaterialPtr BuildMaterial(const MaterialDesc& desc, const std::filesystem::path& assetsRoot = {});
MaterialPropertyBlockPtr BuildPropertyBlock(const PropertyBlockDesc& desc);
// The texture of `key` (see above); null after one warning when it cannot be read.
ImagePtr LoadTexture(const std::string& key, const std::filesystem::path& assetsRoot = {});

}  // namespace eng
