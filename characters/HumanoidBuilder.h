#pragma once
// The game's procedural figure: its skeleton (HumanoidBones.h) as game objects under a given object, and a
// low-poly skinned body mesh for it.
//
// The skeleton stands on the parent's origin facing +Z with the arms hanging at the sides; every bone's rest
// rotation is identity, so clips author rotations as plain local Euler angles (negative X swings a limb
// forward, positive X bends a knee back). The body is made of capsules, tapered tubes and rounded shapes: a
// pelvis in trousers ("legs"), a shirt torso and sleeves ("body"), skin neck, forearms and hands ("skin"), a
// face mask ("face"), eyes ("eyes") and a hair cap ("hair"). Each tube is weighted to its bone and blended
// half-and-half with the neighbouring bone at each joint, so elbows and knees bend without tearing.
// Proportions (height, build, head size) make gunners, enemies and hostages look different.
//
// The mesh is expressed relative to the parent (the skinned renderer's object); bind poses are the inverse
// bone matrices relative to it at build time. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

struct HumanoidStyle {
    float height = 1.8f;  // metres, feet to crown
    float build = 1.0f;   // girth of torso and limbs: 0.8 slim .. 1.3 heavy
    float headSize = 1.0f;
    bool longHair = false;
    eng::Color skin{0.93f, 0.74f, 0.60f};
    eng::Color shirt{0.25f, 0.45f, 0.75f};
    eng::Color trousers{0.20f, 0.22f, 0.28f};
    eng::Color hair{0.25f, 0.16f, 0.10f};
    eng::Color eyes{0.08f, 0.08f, 0.10f};
    eng::Color face{0.96f, 0.80f, 0.68f};

    // Missing keys keep the defaults; bad values are reported (naming `source`) and replaced by defaults.
    static HumanoidStyle FromJson(const nlohmann::json& j, const std::string& source);
};

struct HumanoidRig {
    eng::GameObject* root = nullptr;  // the object the skeleton was built under
    std::unordered_map<std::string, eng::Transform*> bones;
    std::vector<eng::Transform*> boneList;  // in humanoid::kAllBones order = the mesh's bone indices
    std::shared_ptr<eng::MeshData> mesh;
    std::vector<std::string> materialSlots;  // one per sub-mesh
    std::vector<eng::Color> slotColors;      // suggested material colour per slot

    eng::Transform* Bone(const std::string& name) const;
    // Skin matrices of the current pose relative to the root (engine/render/Skinning.h).
    std::vector<eng::Mat4> SkinMatrices() const;
    // The mesh frozen at the current pose.
    eng::MeshData BakeCurrentPose() const;
};

namespace humanoid {
inline constexpr const char* kSlotSkin = "skin";
inline constexpr const char* kSlotBody = "body";
inline constexpr const char* kSlotLegs = "legs";
inline constexpr const char* kSlotFace = "face";
inline constexpr const char* kSlotEyes = "eyes";
inline constexpr const char* kSlotHair = "hair";
}  // namespace humanoid

class HumanoidBuilder {
public:
    // Creates the bones under `parent` and the body mesh. `parent` must have no humanoid under it yet.
    static HumanoidRig Build(eng::GameObject& parent, const HumanoidStyle& style = {});
    // The styles of assets/anim/humanoid.json by name ("gunner", "enemy", "hostage"...); defaults and one log
    // line when the file is missing or broken.
    static std::unordered_map<std::string, HumanoidStyle> LoadStyles(const std::string& path);
    static std::string DefaultStylesPath();
    // The skeleton's limbs and look-at chain, for an Animator that poses it (Animator::SetAvatar).
    static const eng::AvatarBones& Avatar();
};
