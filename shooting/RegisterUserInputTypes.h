#pragma once
// Lets templates and data files name UserInput and UserInputSettings with their editor fields.
namespace eng {
class TypeRegistry;
}

void RegisterUserInputTypes(eng::TypeRegistry& registry);
