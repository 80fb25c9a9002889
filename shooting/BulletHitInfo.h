#pragma once
// BulletHitInfo: the answer an IHittable gives to a hit (value type, filled by IHittable::Hit).
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

struct BulletHitInfo {
    // The shell must end its flight. Preset to true before Hit is called.
    bool destroyBullet = true;
    // Declared for bouncing shells; no shell of the game reads it.
    bool reflectBullet = false;
    // The component that took the hit (characters fill in themselves), or none.
    eng::WeakRef<eng::Component> hittedComponent;
};
