#pragma once
// Lets templates name the cameras and the light and set their fields. Meshes and materials are made by code
// (procedural primitives), so the renderers that hold them are not set from data yet.
namespace eng {
class TypeRegistry;
void RegisterRenderTypes(TypeRegistry& registry);
}  // namespace eng
