#pragma once
// Lets templates and data files name UserInput and UserInputSettings with their editor fields, and the hub's
// reference to the input ("userInput"). Call it after RegisterCoreTypes, which registers the hub.
namespace eng {
class TypeRegistry;
}

void RegisterUserInputTypes(eng::TypeRegistry& registry);
