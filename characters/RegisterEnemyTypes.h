#pragma once
// Registers the enemies' and hostages' components, their AI behaviours and the pigeon for templates:
// "Enemy", "EnemyShell", "Hostage", "Pigeon", "MovementBehaviour", "AttackBehaviour" (with the enum
// AttackMode) and "SmartAI". The JSON keys are the fields' names. Safe to call more than once; main thread
// only.
namespace eng {
class TypeRegistry;
}

void RegisterEnemyTypes(eng::TypeRegistry& registry);
