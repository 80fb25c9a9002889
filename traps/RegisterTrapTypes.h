#pragma once
// Lets level templates name the traps and breakables (activators, kill-on-interact parts, explosives,
// destructibles, glass, hit handles), set their editor fields and wire their events: the activators'
// onHitActivation and the props' onDestruct lists (ActionReceivers), and the trigger and collision relays
// that reach them (ColliderReceivers).
namespace eng {
class TypeRegistry;
}

void RegisterTrapTypes(eng::TypeRegistry& registry);
