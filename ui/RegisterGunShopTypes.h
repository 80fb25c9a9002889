#pragma once
// Registers the gun shop, the upgrades screen and the offline-earnings popup for templates.
namespace eng {
class TypeRegistry;
}

void RegisterGunShopTypes(eng::TypeRegistry& r);
