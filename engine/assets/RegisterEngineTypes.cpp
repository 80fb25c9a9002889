/*
 * Fills the caller's type registry by handing it to one registration function per engine
 * subsystem, in a fixed order; it keeps no state of its own between calls.
 */
#include "engine/assets/RegisterEngineTypes.h"

#include "engine/anim/RegisterAnimTypes.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/nav/RegisterNavTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/ui/RegisterUiTypes.h"

namespace eng {

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterUiTypes(registry);
    RegisterAudioTypes(registry);
    RegisterAnimTypes(registry);
    RegisterNavTypes(registry);
    RegisterRenderTypes(registry);
}

}  // namespace eng
