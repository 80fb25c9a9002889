#pragma once
// The names of the standard humanoid skeleton's bones (HumanoidBuilder makes them; clips, IK and ragdolls
// find bones by these names).
#include <array>

namespace humanoid {

inline constexpr const char* kHips = "Hips";
inline constexpr const char* kSpine = "Spine";
inline constexpr const char* kChest = "Chest";
inline constexpr const char* kNeck = "Neck";
inline constexpr const char* kHead = "Head";
inline constexpr const char* kLeftShoulder = "LeftShoulder";
inline constexpr const char* kLeftUpperArm = "LeftUpperArm";
inline constexpr const char* kLeftLowerArm = "LeftLowerArm";
inline constexpr const char* kLeftHand = "LeftHand";
inline constexpr const char* kRightShoulder = "RightShoulder";
inline constexpr const char* kRightUpperArm = "RightUpperArm";
inline constexpr const char* kRightLowerArm = "RightLowerArm";
inline constexpr const char* kRightHand = "RightHand";
inline constexpr const char* kLeftUpperLeg = "LeftUpperLeg";
inline constexpr const char* kLeftLowerLeg = "LeftLowerLeg";
inline constexpr const char* kLeftFoot = "LeftFoot";
inline constexpr const char* kLeftToes = "LeftToes";
inline constexpr const char* kRightUpperLeg = "RightUpperLeg";
inline constexpr const char* kRightLowerLeg = "RightLowerLeg";
inline constexpr const char* kRightFoot = "RightFoot";
inline constexpr const char* kRightToes = "RightToes";

// Every bone, parents before children; the index is the bone's index in a humanoid skinned mesh.
inline constexpr std::array<const char*, 21> kAllBones = {
    kHips,         kSpine,    kChest,         kNeck,          kHead,          kLeftShoulder, kLeftUpperArm,
    kLeftLowerArm, kLeftHand, kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand,    kLeftUpperLeg,
    kLeftLowerLeg, kLeftFoot, kLeftToes,      kRightUpperLeg, kRightLowerLeg, kRightFoot,    kRightToes,
};

}  // namespace humanoid
