#pragma once
// Registers the game core's components, data assets, records and enumerations with their fields, and the
// game's shaders (core/GameShaders.h), so that templates and asset files can name them. Call once at start-up
// (the program and the tests); calling again replaces the entries. Main thread only.
namespace eng {
class TypeRegistry;
}

void RegisterCoreTypes(eng::TypeRegistry& registry);
