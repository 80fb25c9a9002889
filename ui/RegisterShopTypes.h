#pragma once
// Registers the shop, meta-game and currency-display components, records and data assets for templates.
namespace eng {
class TypeRegistry;
}

void RegisterShopTypes(eng::TypeRegistry& registry);
