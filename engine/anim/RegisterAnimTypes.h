#pragma once
// Registers the animation components, records and enums that templates can name. Naming rules and the
// setter binding are described in engine/assets/RegisterEngineTypes.h. Safe to call more than once;
// main thread only.
namespace eng {

class TypeRegistry;

void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace eng
