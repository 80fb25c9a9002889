/*
 * Registers the touch input in three steps: the settings asset, the component that refers to it,
 * and one extra field on the already registered hub.
 */
#include "shooting/RegisterUserInputTypes.h"

#include "core/User.h"
#include "engine/assets/TypeRegistry.h"
#include "shooting/UserInput.h"
#include "shooting/UserInputSettings.h"

// Run this after the hub's own registration, since the last statement extends that entry instead
// of creating one.
void RegisterUserInputTypes(eng::TypeRegistry& r) {
    // Bound as an asset, not a component, so the tuning values live in a data file. The key
    // TapAutoTargetRadius starts with a capital, unlike its neighbours.
    r.Asset<UserInputSettings>("UserInputSettings")
        .Field("doubleFirstActivate", &UserInputSettings::doubleFirstActivate)
        .Field("TapAutoTargetRadius", &UserInputSettings::TapAutoTargetRadius)
        .Field("vizualizeJoystick", &UserInputSettings::vizualizeJoystick)
        .Field("normalizeJoystick", &UserInputSettings::normalizeJoystick)
        .Field("joystickSens", &UserInputSettings::joystickSens)
        .Field("joystickDamping", &UserInputSettings::joystickDamping)
        .Field("dragDamping", &UserInputSettings::dragDamping)
        .Field("dragMaxMagnitude", &UserInputSettings::dragMaxMagnitude)
        .Field("inputLayerMask", &UserInputSettings::inputLayerMask);
    r.Component<UserInput>("UserInput").Field("settings", &UserInput::settings);
    // The hub (registered by RegisterCoreTypes, which runs first) refers to the scene's touch input.
    r.MoreFields<User>("User").Field("userInput", &User::userInput);
}
