#pragma once
// Lets templates name the shooting classes.
namespace eng {
class TypeRegistry;
}

void RegisterShootingTypes(eng::TypeRegistry& registry);
