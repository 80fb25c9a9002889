#pragma once
// Lets level templates name the stage, the puzzle areas and the level props, set their editor fields and
// wire trigger volumes to their operations (ColliderReceivers). Registers the enumerations and records too.
namespace eng {
class TypeRegistry;
}

void RegisterStageTypes(eng::TypeRegistry& registry);
