/*
 * Dents the planes around the zone on the first Start only; later dents need a direct
 * DeformCurrentZone call, and onDeform is raised for neither.
 */
#include "traps/DeformZone.h"

#include "engine/scene/Transform.h"
#include "traps/DeformManager.h"

void DeformZone::Start() {
    if (done_) return;
    done_ = true;
    DeformCurrentZone();
}

int DeformZone::DeformCurrentZone() {
    return DeformManager::DentPlanesNear(transform().position(), deformRadius, deformStrenght, inputLayerMask,
                                         true, &world(), nullptr);
}
