#pragma once
// Lets templates and data files name TransformFollower (with its editor fields and enumerations) and the
// preset record TransformFollowerPresetData.
namespace eng {
class TypeRegistry;
}

void RegisterFollowerTypes(eng::TypeRegistry& registry);
