#pragma once
// VoxelCharacter: a voxel figure's body parts, and the hits that shoot its voxels away.
//
// Each body part lists the ids of its voxels (AssignVoxelsToBodyParts groups vertex voxels by the dominant
// bone of their vertex: the largest of the four weights, ties keeping the lower slot, matched by bone name
// against the part's bones). A hit removes every voxel strictly closer than the radius to the hit point:
// onVoxelDestroyed is raised with the voxel while its object is still there, then the voxel loses its object
// reference and is marked disabled. When a part's last voxel goes, the part is destroyed once and
// onVoxelBodyPartDestroyed is raised. The voxel objects are not destroyed here: the subscriber decides (the
// voxel target throws them off with physics).
//
// A part's id list holds each id once (assignment and creation both drop repeats), so a part whose voxels
// are all gone always reaches a count of 0. Main thread only.
#include <string>
#include <vector>

#include "effects/VoxelMeshGenerator.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Transform;
}

class VoxelCharacter : public eng::Component {
public:
    enum class VoxelBodyType {
        none = 0,
        LeftHand = 1,
        RightHand = 2,
        LeftLeg = 3,
        RightLeg = 4,
        Head = 5,
        body = 6
    };

    struct VoxelBodyPart {
        VoxelBodyType bodyType = VoxelBodyType::none;
        bool isDestroyed = false;
        int voxelsCount = 0;
        std::vector<eng::WeakRef<eng::Transform>> bones;
        std::vector<std::string> boneNames;  // bones by name, for templates (looked up under the object)
        std::vector<int> voxelsIds;
    };

    eng::Event<VoxelBodyType> onVoxelBodyPartDestroyed;
    eng::Event<VoxelMeshGenerator::Voxel&, const eng::Vec3&> onVoxelDestroyed;

    eng::WeakRef<VoxelMeshGenerator> voxelMeshGenerator;
    std::vector<VoxelBodyPart> voxelBodyParts;
    // Assign the parts when first active if none has ids yet (there is no editor to do it beforehand).
    bool assignAtStart = true;

    static const char* BodyTypeName(VoxelBodyType t);

    void AssignVoxelsToBodyParts();
    void HitVoxels(const eng::Vec3& hitWorldPoint, float hitRadius);
    // Shoots away every voxel the part still has (as hits at `hitWorldPoint`), then reports it destroyed.
    void DestroyPart(VoxelBodyType type, const eng::Vec3& hitWorldPoint);
    // The part of a voxel id, or none.
    const VoxelBodyPart* PartOf(int voxelId) const;
    const VoxelBodyPart* Part(VoxelBodyType t) const;

    void Awake() override;
    void Start() override;

private:
    void CountParts();
};
