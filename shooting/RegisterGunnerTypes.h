#pragma once
// Registers the gunner's components (PlayerGunner, Gun) and their scene-editor fields for templates.
namespace eng {
class TypeRegistry;
}

void RegisterGunnerTypes(eng::TypeRegistry& registry);
