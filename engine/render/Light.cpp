/*
 * Picks the light to draw with by scanning the current world, and takes a light's unit direction
 * from its transform's forward axis.
 */
#include "engine/render/Light.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace eng {

Light* Light::main() {
    Engine* e = Engine::TryCurrent();
    if (!e) return nullptr;
    for (Light* l : e->world().FindObjectsOfType<Light>())
        if (l->enabled()) return l;
    return nullptr;
}

Vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

}  // namespace eng
