#pragma once
// CameraFollowerPresetData: a named camera preset (follower offsets, damping, modes and the field of view).
//
// Each preset is a data asset (assets/cameras/<Name>.json) listed by name in the game database's
// cameraPresets ("Game" for normal play, "Bullet" for the bullet camera, "Idle" for the idle stage). The
// first six fields are the follower's part (TransformFollowerPresetData). Loaded presets are shared and
// read-only. Main thread only.
#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"
#include "shooting/TransformFollower.h"

struct CameraFollowerPresetData : public eng::DataAsset {
    eng::Vec3 positionOffset{0.0f};
    eng::Vec3 eulerOffset{0.0f};
    float positionDamping = 0.1f;
    float rotationDamping = 0.1f;
    TransformFollower::PositionMode positionMode = TransformFollower::PositionMode::worldMode;
    TransformFollower::RotationMode rotationMode = TransformFollower::RotationMode::worldMode;
    float cameraFov = 60.0f;  // degrees, vertical

    // The follower's part.
    TransformFollowerPresetData FollowerPart() const {
        TransformFollowerPresetData d;
        d.positionOffset = positionOffset;
        d.eulerOffset = eulerOffset;
        d.positionDamping = positionDamping;
        d.rotationDamping = rotationDamping;
        d.positionMode = positionMode;
        d.rotationMode = rotationMode;
        return d;
    }
};
