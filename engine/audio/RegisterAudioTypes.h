#pragma once
// Registers the audio components, records and enums that templates can name. Naming rules and the
// setter binding are described in engine/assets/RegisterEngineTypes.h. Safe to call more than once;
// main thread only.
namespace eng {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace eng
