/*
 * Emits draws for static and skinned meshes, posing the skinned ones on the GPU or the CPU. The
 * GPU path, taken when both the view and SkinsOnGpu allow it, emits the shared mesh and attaches
 * bone matrices; the CPU path bakes a posed mesh and emits that. Each path keeps its own cache,
 * checked against PoseKey, the mesh pointer and the mesh version, so further cameras seeing an
 * unchanged pose reuse the result.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Skinning.h"
#include "engine/scene/GameObject.h"

namespace eng {

Bounds MeshRenderer::worldBounds() const {
    auto* f = GetComponent<MeshFilter>();
    // With no mesh, the bounds shrink to a point at the object's position.
    if (!f || !f->mesh) return {transform().position(), Vec3(0.0f)};
    return TransformBounds(f->mesh->bounds, transform().localToWorldMatrix());
}

void MeshRenderer::CollectDraws(const CameraView&, std::vector<DrawItem>& out) {
    auto* f = GetComponent<MeshFilter>();
    if (!f || !f->mesh) return;
    EmitMesh(f->mesh, transform().localToWorldMatrix(), out);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)]
                                                                      : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const size_t shapes = sharedMesh ? sharedMesh->blendShapes.size() : 0;
    if (index < 0 || static_cast<size_t>(index) >= shapes) {
        log::Warning("SkinnedMeshRenderer '{}': no blend shape {} (the mesh has {}); weight ignored", name(),
                     index, shapes);
        return;
    }
    // Storage grows on the first valid write; until then GetBlendShapeWeight answers 0 for the
    // missing entries.
    if (weights_.size() < shapes) weights_.resize(shapes, 0.0f);
    weights_[static_cast<size_t>(index)] = weight;
}

std::vector<Mat4> SkinnedMeshRenderer::SkinMatrices() const {
    if (!sharedMesh) return {};
    std::vector<Mat4> world(bones.size(), Mat4(1.0f));
    const Mat4 rootInverse = transform().worldToLocalMatrix();
    for (size_t i = 0; i < bones.size(); ++i) {
        if (Transform* b = bones[i].get())
            world[i] = b->localToWorldMatrix();
        else if (i < sharedMesh->bindPoses.size())
            world[i] =
                transform().localToWorldMatrix() * glm::inverse(sharedMesh->bindPoses[i]);  // rest pose
    }
    return ComputeSkinMatrices(world, sharedMesh->bindPoses, rootInverse);
}

MeshData SkinnedMeshRenderer::BakeMesh() const {
    if (!sharedMesh) return {};
    // Without bone weights there is nothing to skin, so only the blend shapes are applied.
    if (!sharedMesh->skinned()) return ApplyBlendShapes(*sharedMesh, weights_);
    return eng::BakeMesh(*sharedMesh, SkinMatrices(), weights_);
}

uint64_t SkinnedMeshRenderer::PoseKey() const {
    // Changes whenever any bone, the renderer itself or a weight moved.
    uint64_t key = transform().changeCount() * 1469598103934665603ull;
    // Adding 1 tells a bone whose change count is 0 from an empty slot, which mixes in 0.
    // Multiplying at each step makes the order of bones matter.
    for (auto& b : bones) key = (key ^ (b ? b->changeCount() + 1 : 0)) * 1099511628211ull;
    // Weights count to a thousandth: 12.3451 and 12.3456 both become 12345 and give the same key.
    for (float w : weights_) key = (key ^ static_cast<uint64_t>(w * 1000.0f)) * 1099511628211ull;
    return key;
}

Bounds SkinnedMeshRenderer::worldBounds() const {
    if (!sharedMesh) return {transform().position(), Vec3(0.0f)};
    // The bind-pose bounds grown by half, a cheap allowance for animated limbs.
    Bounds b = sharedMesh->bounds;
    b.extents *= 1.5f;
    return TransformBounds(b, transform().localToWorldMatrix());
}

bool SkinnedMeshRenderer::SkinsOnGpu() const {
    if (!sharedMesh || !sharedMesh->skinned() || sharedMesh->bindPoses.size() > kMaxGpuSkinBones)
        return false;
    // The GPU path passes on bone matrices but no blend shape weights, so a single non-zero weight
    // sends the mesh to the CPU.
    for (float w : weights_)
        if (w != 0.0f) return false;
    // The choice covers the whole renderer: one material whose shader can't skin moves all
    // sub-meshes to the CPU path.
    for (const MaterialPtr& m : sharedMaterials())
        if (m && !m->shader()->gpuSkinning) return false;  // null slots draw nothing
    return true;
}

void SkinnedMeshRenderer::CollectDraws(const CameraView& view, std::vector<DrawItem>& out) {
    if (!sharedMesh) return;
    if (!view.gpuSkinning || !SkinsOnGpu()) {
        CollectCpuPosed(out);
        return;
    }
    const uint64_t key = PoseKey();
    // PoseKey knows nothing of the mesh itself, so a swapped or edited mesh is caught by its
    // pointer and version.
    if (key != skinKey_ || skinFrom_ != sharedMesh.get() || skinVersion_ != sharedMesh->version) {
        skin_ = SkinMatrices();
        skinKey_ = key;
        skinFrom_ = sharedMesh.get();
        skinVersion_ = sharedMesh->version;
    }
    // `out` may already hold other renderers' draws; only those added from here on get this skin.
    const size_t first = out.size();
    EmitMesh(sharedMesh, transform().localToWorldMatrix(), out);
    // The draws point into this renderer, so they must be used before it is destroyed or its
    // matrices are computed again for another pose.
    for (size_t i = first; i < out.size(); ++i) out[i].skin = &skin_;
}

void SkinnedMeshRenderer::CollectCpuPosed(std::vector<DrawItem>& out) {
    const uint64_t key = PoseKey();
    if (key != posedKey_ || posedFrom_ != sharedMesh.get() || posedVersion_ != sharedMesh->version) {
        // The baked mesh brings its own version, so the count goes on from the old one. It rises
        // only on a rebuild, so an unchanged pose doesn't call for another upload.
        const uint64_t version = posed_->version;
        *posed_ = BakeMesh();
        posed_->version = version + 1;
        posedKey_ = key;
        posedFrom_ = sharedMesh.get();
        posedVersion_ = sharedMesh->version;
    }
    EmitMesh(posed_, transform().localToWorldMatrix(), out);
}

}  // namespace eng
