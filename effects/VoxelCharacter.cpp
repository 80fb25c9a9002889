/*
 * Sorts the voxels of a generated figure into body parts by the bone that moves them most, then
 * removes voxels on hits and reports lost voxels and parts through events. Awake finds the bones,
 * Start may assign the voxels, and HitVoxels and DestroyPart work on the result. Voxel ids are
 * indices into the generator's voxels list, so they hold only while that list keeps its order.
 */
#include "effects/VoxelCharacter.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

// Drops every repeat of an id, keeping the first occurrence and the order.
void MakeUnique(std::vector<int>& ids) {
    std::unordered_set<int> seen;
    // insert reports false for an id already seen, so {4, 7, 4} becomes {4, 7}.
    std::erase_if(ids, [&seen](int id) { return !seen.insert(id).second; });
}

// Depth first, starting with the root itself; when several objects share the name, the first one
// in child order wins.
eng::Transform* FindByName(eng::Transform& root, const std::string& name) {
    if (root.gameObject().name() == name) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (eng::Transform* found = FindByName(*root.GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace

const char* VoxelCharacter::BodyTypeName(VoxelBodyType t) {
    switch (t) {
        case VoxelBodyType::none: return "none";
        case VoxelBodyType::LeftHand: return "LeftHand";
        case VoxelBodyType::RightHand: return "RightHand";
        case VoxelBodyType::LeftLeg: return "LeftLeg";
        case VoxelBodyType::RightLeg: return "RightLeg";
        case VoxelBodyType::Head: return "Head";
        case VoxelBodyType::body: return "body";
    }
    return "none";
}

void VoxelCharacter::Awake() {
    if (!voxelMeshGenerator) voxelMeshGenerator = GetComponent<VoxelMeshGenerator>();
    // Found bones are added to those already listed, and names without a match are skipped
    // silently. This has to precede the assignment in Start, which passes over parts without
    // bones.
    for (VoxelBodyPart& p : voxelBodyParts)
        for (const std::string& n : p.boneNames)
            if (eng::Transform* b = FindByName(transform(), n)) p.bones.emplace_back(b);
    CountParts();
}

void VoxelCharacter::Start() {
    const bool anyIds = std::any_of(voxelBodyParts.begin(), voxelBodyParts.end(),
                                    [](const VoxelBodyPart& p) { return !p.voxelsIds.empty(); });
    // Ids already present in a single part are enough to keep the automatic assignment from
    // running for all parts.
    if (assignAtStart && !anyIds) AssignVoxelsToBodyParts();
}

void VoxelCharacter::CountParts() {
    for (VoxelBodyPart& p : voxelBodyParts) {
        MakeUnique(p.voxelsIds);
        p.voxelsCount = static_cast<int>(p.voxelsIds.size());
    }
}

void VoxelCharacter::AssignVoxelsToBodyParts() {
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    eng::SkinnedMeshRenderer* skin = g ? g->inputSkinnedMesh.get() : nullptr;
    // vertsIndex runs parallel to voxels: entry j is the mesh vertex voxel j belongs to, hence the
    // demand for equal sizes.
    if (!g || !skin || !skin->sharedMesh || g->vertsIndex.size() != g->voxels.size()) {
        eng::log::Error("Voxel character {}: body parts need vertex voxels of a skinned mesh; none assigned",
                        gameObject().name());
        return;
    }
    const std::vector<eng::BoneWeight>& weights = skin->sharedMesh->boneWeights;
    for (VoxelBodyPart& part : voxelBodyParts) {
        if (part.bones.empty()) {
            eng::log::Warning("Нету назначенных костей в части тела типа {}", BodyTypeName(part.bodyType));
            continue;
        }
        // Cleared only after the bone check, so a part without bones keeps the ids it had.
        part.voxelsIds.clear();
        for (size_t j = 0; j < g->vertsIndex.size(); ++j) {
            // A negative index turns into a huge value in this cast and fails the range check that
            // follows.
            const size_t v = static_cast<size_t>(g->vertsIndex[j]);
            if (v >= weights.size()) continue;
            const eng::BoneWeight& bw = weights[v];
            // Picks the heaviest of the four influences. A tie keeps the earlier slot: weights
            // 0.4, 0.4, 0.2, 0 give slot 0.
            int slot = 0;
            for (int k = 1; k < 4; ++k)
                if (bw.weight[k] > bw.weight[slot]) slot = k;
            const size_t bone = bw.bone[slot];
            if (bone >= skin->bones.size() || !skin->bones[bone]) continue;
            const std::string& boneName = skin->bones[bone]->gameObject().name();
            // Bones are matched by name, not by identity. Two listed bones with the same name add
            // the id twice, which CountParts undoes at the end.
            for (const auto& b : part.bones)
                if (b && b->gameObject().name() == boneName) part.voxelsIds.push_back(static_cast<int>(j));
        }
    }
    CountParts();
}

void VoxelCharacter::HitVoxels(const eng::Vec3& hitWorldPoint, float hitRadius) {
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    if (!g) return;
    for (VoxelBodyPart& part : voxelBodyParts) {
        for (int id : part.voxelsIds) {
            if (id < 0 || static_cast<size_t>(id) >= g->voxels.size()) continue;
            VoxelMeshGenerator::Voxel& v = g->voxels[static_cast<size_t>(id)];
            eng::GameObject* o = v.voxelObject.get();
            // An empty reference marks a voxel already removed, so it is not counted twice. A
            // voxel exactly hitRadius away is spared.
            if (!o || glm::distance(o->transform().position(), hitWorldPoint) >= hitRadius) continue;
            // Raised before the reference is dropped, so handlers can still reach the voxel's
            // object.
            onVoxelDestroyed.Raise(v, hitWorldPoint);
            v.voxelObject.Reset();
            v.disabled = true;
            --part.voxelsCount;
        }
        // The flag limits the event to one per part, however many hits follow.
        if (part.voxelsCount <= 0 && !part.isDestroyed) {
            part.isDestroyed = true;
            onVoxelBodyPartDestroyed.Raise(part.bodyType);
        }
    }
}

// Removes the part's remaining voxels whatever their distance; the hit point is merely passed on
// to the handlers. Every part of this type not yet destroyed is handled.
void VoxelCharacter::DestroyPart(VoxelBodyType type, const eng::Vec3& hitWorldPoint) {
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    if (!g) return;
    for (VoxelBodyPart& part : voxelBodyParts) {
        if (part.bodyType != type || part.isDestroyed) continue;
        for (int id : part.voxelsIds) {
            if (id < 0 || static_cast<size_t>(id) >= g->voxels.size()) continue;
            VoxelMeshGenerator::Voxel& v = g->voxels[static_cast<size_t>(id)];
            if (!v.voxelObject) continue;
            onVoxelDestroyed.Raise(v, hitWorldPoint);
            v.voxelObject.Reset();
            v.disabled = true;
            --part.voxelsCount;
        }
        part.isDestroyed = true;
        onVoxelBodyPartDestroyed.Raise(part.bodyType);
    }
}

// Removed voxels keep their ids in the part's list, so they are still found here. An id listed in
// two parts yields the first.
const VoxelCharacter::VoxelBodyPart* VoxelCharacter::PartOf(int voxelId) const {
    for (const VoxelBodyPart& p : voxelBodyParts)
        if (std::find(p.voxelsIds.begin(), p.voxelsIds.end(), voxelId) != p.voxelsIds.end()) return &p;
    return nullptr;
}

// The result points into voxelBodyParts, so adding or removing parts can leave it dangling.
const VoxelCharacter::VoxelBodyPart* VoxelCharacter::Part(VoxelBodyType t) const {
    for (const VoxelBodyPart& p : voxelBodyParts)
        if (p.bodyType == t) return &p;
    return nullptr;
}
