#pragma once
// Registers the interface's components for templates: the screen registry, the screens of a level, the popup
// manager and its popup kinds, the effects overlay, the transitions, the joystick and the tutorial overlay
// (the director registers itself: RegisterDirectorTypes). Safe to call more than once. Main thread only.
namespace eng {
class TypeRegistry;
}

void RegisterScreenTypes(eng::TypeRegistry& registry);
