#pragma once
// Registers the water setter, the capture camera, the one-off player and the sorting-layer marker with the
// template registry, under their class names.
namespace eng {
class TypeRegistry;
}

void RegisterSurfaceEffectTypes(eng::TypeRegistry& r);
