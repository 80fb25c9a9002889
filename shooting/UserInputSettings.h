#pragma once
// The tuning of the touch input (UserInput): a data asset edited in the scene editor and shared read-only.
// The defaults below are those of a new asset; the shipped file is assets/settings/UserInputSettings.json.
// Main thread only, like every asset.
#include "engine/assets/DataAsset.h"
#include "engine/scene/Layers.h"

class UserInputSettings : public eng::DataAsset {
public:
    // The first pointer release after the component starts only arms the input.
    bool doubleFirstActivate = false;
    // Radius (world units) of the sphere swept by the tap and hold ray casts; 0 casts a thin ray.
    float TapAutoTargetRadius = 0.0f;
    // Drive the joystick picture of the input UI module.
    bool vizualizeJoystick = false;
    // The joystick output is the unit direction of the finger offset.
    bool normalizeJoystick = true;
    // When not normalising: the offset divided by this, clamped to length 1.
    float joystickSens = 0.75f;
    // Smoothing time (seconds) of the joystick output; 0 = none.
    float joystickDamping = 0.0f;
    // Smoothing time (seconds) of the drag output; only values above 0 smooth.
    float dragDamping = 0.0f;
    // Longest drag vector (UI-camera units): of a frame for the drag event, of one pointer movement for the
    // drag track the bullet steers by.
    float dragMaxMagnitude = 100.0f;
    // Physics layers hit by the tap and hold ray casts.
    eng::LayerMask inputLayerMask{};

    // The resource key of the shipped asset.
    static constexpr const char* kDefaultKey = "settings/UserInputSettings";
};
