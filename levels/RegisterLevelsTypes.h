#pragma once
// Lets templates and assets name the level classes and set their editor fields.
namespace eng {
class TypeRegistry;
}

void RegisterLevelsTypes(eng::TypeRegistry& registry);
