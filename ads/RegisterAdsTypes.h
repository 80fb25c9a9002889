#pragma once
// Registers the advertising and analytics types with a type registry: the ADSettings data asset (and its
// placement record) and the components AdvertisingAdapter, VokketAD and EventsHandler.
namespace eng {
class TypeRegistry;
}

void RegisterAdsTypes(eng::TypeRegistry& registry);
