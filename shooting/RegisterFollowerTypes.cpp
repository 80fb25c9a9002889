/*
 * Gives the registry the follower's vocabulary: names for its enumeration values, then the fields
 * of a preset record and of the component itself. The enumerations come first because both field
 * lists contain mode members of those types. Enumeration values are paired with their names one by
 * one, so a value added to an enumeration has no name here until its pair is added too.
 */
#include "shooting/RegisterFollowerTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/scene/Transform.h"
#include "shooting/TransformFollower.h"

void RegisterFollowerTypes(eng::TypeRegistry& r) {
    using F = TransformFollower;
    r.Enum<F::PositionMode>({{"worldMode", F::PositionMode::worldMode},
                             {"localMode", F::PositionMode::localMode},
                             {"manualMode", F::PositionMode::manualMode},
                             {"None", F::PositionMode::None}});
    // Position and rotation modes are separate types that share four names; lookAtMode exists for
    // rotation only. Each Enum call covers one type, so "None" can appear in several lists.
    r.Enum<F::RotationMode>({{"worldMode", F::RotationMode::worldMode},
                             {"localMode", F::RotationMode::localMode},
                             {"manualMode", F::RotationMode::manualMode},
                             {"lookAtMode", F::RotationMode::lookAtMode},
                             {"None", F::RotationMode::None}});
    // Flags: combinations are given by number (3 = X and Y).
    r.Enum<F::AxisLock>(
        {{"None", F::AxisLock::None}, {"X", F::AxisLock::X}, {"Y", F::AxisLock::Y}, {"Z", F::AxisLock::Z}});
    r.Enum<F::AnimateType>({{"PositionAndRotation", F::AnimateType::PositionAndRotation},
                            {"Position", F::AnimateType::Position},
                            {"Rotation", F::AnimateType::Rotation}});
    r.Enum<F::InitialUpdateType>({{"UpdateInstantly", F::InitialUpdateType::UpdateInstantly},
                                  {"UpdateSmoothly", F::InitialUpdateType::UpdateSmoothly}});

    r.Record<TransformFollowerPresetData>("TransformFollowerPresetData")
        .Field("positionOffset", &TransformFollowerPresetData::positionOffset)
        .Field("eulerOffset", &TransformFollowerPresetData::eulerOffset)
        .Field("positionDamping", &TransformFollowerPresetData::positionDamping)
        .Field("rotationDamping", &TransformFollowerPresetData::rotationDamping)
        .Field("positionMode", &TransformFollowerPresetData::positionMode)
        .Field("rotationMode", &TransformFollowerPresetData::rotationMode);

    // Keys follow the component's own spelling: damping is positionSmoothDamp and
    // rotationSmoothDamp here, but positionDamping and rotationDamping in the preset record, so
    // the two sets of keys are not interchangeable. The last key is "target", without the
    // underscore of the member target_.
    r.Component<F>("TransformFollower")
        .Field("positionMode", &F::positionMode)
        .Field("rotationMode", &F::rotationMode)
        .Field("positionLock", &F::positionLock)
        .Field("rotationLock", &F::rotationLock)
        .Field("positionOffset", &F::positionOffset)
        .Field("eulerOffset", &F::eulerOffset)
        .Field("targetPosition", &F::targetPosition)
        .Field("targetEulerRotation", &F::targetEulerRotation)
        .Field("positionSmoothDamp", &F::positionSmoothDamp)
        .Field("rotationSmoothDamp", &F::rotationSmoothDamp)
        .Field("target", &F::target_);
}
