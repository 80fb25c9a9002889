#pragma once
// The scene's light: one directional key light (shining along its transform's +Z) with an optional shadow
// map, plus the environment (ambient, fog, sky gradient) in RenderSettings, which the Renderer module owns.
// Only the first enabled Light of the world is used; extra lights log nothing and are simply ignored (the
// game's look is one warm key light). Main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Light : public Component {
public:
    Color color{1.0f, 0.92f, 0.78f, 1.0f};
    float intensity = 0.78f;
    bool shadows = true;
    float shadowStrength = 0.72f;  // 0: no darkening, 1: black shadows
    float shadowBias = 0.0015f;

    // The first enabled light of the current world, or null.
    static Light* main();
    Vec3 direction() const;
};

struct RenderSettings {
    // Hemisphere ambient: sky colour from above, ground colour from below.
    Color ambientSky{0.44f, 0.48f, 0.58f, 1.0f};
    Color ambientGround{0.30f, 0.27f, 0.25f, 1.0f};
    bool fog = true;
    Color fogColor{0.78f, 0.84f, 0.92f, 1.0f};
    float fogStart = 25.0f;
    float fogEnd = 90.0f;
    // Sky gradient for cameras that clear with ClearFlags::Skybox: top of the screen to the horizon.
    Color skyTop{0.30f, 0.52f, 0.86f, 1.0f};
    Color skyHorizon{0.90f, 0.88f, 0.84f, 1.0f};
    // The area the shadow map covers around the main camera's focus, and its resolution.
    float shadowDistance = 40.0f;
    int shadowMapSize = 2048;
};

}  // namespace eng
