#pragma once
namespace eng {
class TypeRegistry;
}

// Registers ShellBase's and SmartBullet's template fields.
void RegisterBulletTypes(eng::TypeRegistry& registry);
