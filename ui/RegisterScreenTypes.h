#pragma once
// Registers the director's components for templates: the screen registry, the screens of a level, the popup
// manager and its popup kinds, the effects overlay, the transitions, the joystick, the tutorial overlay and
// the director itself. Safe to call more than once. Main thread only.
namespace eng {
class TypeRegistry;
}

void RegisterScreenTypes(eng::TypeRegistry& registry);
