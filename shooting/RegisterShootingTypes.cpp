#include "shooting/RegisterShootingTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "shooting/TimeManager.h"

void RegisterShootingTypes(eng::TypeRegistry& r) {
    r.Component<TimeManager>("TimeManager");
}
