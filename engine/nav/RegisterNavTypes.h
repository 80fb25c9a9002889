#pragma once
// Registers the navigation components, records and enums that templates can name. Naming rules and the
// setter binding are described in engine/assets/RegisterEngineTypes.h. Safe to call more than once;
// main thread only.
namespace eng {

class TypeRegistry;

void RegisterNavTypes(TypeRegistry& registry);

}  // namespace eng
