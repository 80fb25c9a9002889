#pragma once
// Lets templates name the cameras, the light and everything that draws, and set their fields.
//
// Drawing components take their meshes and materials as data (RenderData.h):
//   MeshFilter          "mesh": {"primitive": "cube"|"sphere"|"capsule"|"cylinder"|"plane"|"quad", "size",
//                        "radius", "height", "segments", "rings", "subdivisions"}
//   MeshRenderer, SkinnedMeshRenderer, LineRenderer, TrailRenderer, Billboard
//                       "materials": [MaterialDesc...] (replaces the list; entries past the mesh's sub-mesh
//                        count draw the whole mesh again as extra passes, e.g. an outline's mask and fill),
//                       "material": MaterialDesc (the same with one entry), "propertyBlock": {"floats",
//                        "colors", "vectors"}, "castShadows", "receiveShadows", "sortingOrder"
//   LineRenderer        "positions", "useWorldSpace", "loop", "widthCurve", "widthMultiplier",
//                        "colorGradient"
//   TrailRenderer       "time", "minVertexDistance", "widthCurve", "widthMultiplier", "colorGradient",
//                        "emitting"
//   Billboard           "size", "color", "lockUpAxis", "texture" (a texture key on its own material)
//   ParticleSystem      "preset": a registered preset's name (ParticlePresets.h), or "settings": {"preset":
//                        name, any ParticleSettings member to change, e.g. "looping": true, "startColorA":
//                        "#FF0000FF"}
// A MaterialDesc is {"name", "shader" (Shader::Find name; none: the default shader), "color", "texture",
// "textureScale", "textureOffset", "floats", "colors", "vectors", "textures", "keywords", "renderQueue"}.
// Materials and meshes are built once when the template is compiled and shared by its instances.
namespace eng {
class TypeRegistry;
void RegisterRenderTypes(TypeRegistry& registry);
}  // namespace eng
