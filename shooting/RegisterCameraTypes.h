#pragma once
namespace eng {
class TypeRegistry;
}

// Registers CameraManager, CameraMan and the CameraFollowerPresetData asset (needs RegisterFollowerTypes
// for the follower's enumerations).
void RegisterCameraTypes(eng::TypeRegistry& registry);
