#pragma once
// Mesh renderers: MeshFilter holds the mesh, MeshRenderer draws it with its material list, and
// SkinnedMeshRenderer poses a skinned mesh by its bones (and blend shapes) before drawing.
//
// When the renderer can skin on the GPU (CameraView::gpuSkinning), the items carry the bind-pose mesh, which
// is uploaded once, and the current skin matrices (recomputed only when a bone or the renderer moved); the
// SKINNED variant of each material's shader poses the vertices. The CPU poses the mesh instead (BakeMesh
// into a cached mesh, re-posed only when a bone moved or a weight changed) when the mesh has more bones
// than the GPU block holds, a blend shape is weighted, a material's shader has no skinned variant, or the
// caller is not a GPU renderer. BakeMesh() stays the way to read a pose back. Bones are weak references: a
// destroyed bone leaves its vertices where the bind pose puts them. Main thread only.
#include <vector>

#include "engine/render/RenderComponent.h"
#include "engine/scene/Object.h"

namespace eng {

class MeshFilter : public Component {
public:
    MeshPtr mesh;
};

class MeshRenderer : public RenderComponent {
public:
    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;
};

class SkinnedMeshRenderer : public RenderComponent {
public:
    MeshPtr sharedMesh;
    std::vector<WeakRef<Transform>> bones;
    WeakRef<Transform> rootBone;

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);  // 0..100; out-of-range indices log and do nothing
    const std::vector<float>& blendShapeWeights() const { return weights_; }

    // The current pose as a static mesh (relative to this renderer's transform).
    MeshData BakeMesh() const;
    // The skinning matrices for the current pose (one per bone).
    std::vector<Mat4> SkinMatrices() const;

    Bounds worldBounds() const override;
    void CollectDraws(const CameraView& view, std::vector<DrawItem>& out) override;

    // Whether CollectDraws hands the GPU the bind pose and the skin matrices (given a GPU renderer).
    bool SkinsOnGpu() const;

private:
    uint64_t PoseKey() const;
    void CollectCpuPosed(std::vector<DrawItem>& out);
    std::vector<Mat4> skin_;
    uint64_t skinKey_ = ~0ull;
    const MeshData* skinFrom_ = nullptr;
    uint64_t skinVersion_ = ~0ull;
    std::vector<float> weights_;
    MeshPtr posed_ = std::make_shared<MeshData>();
    uint64_t posedKey_ = ~0ull;
    const MeshData* posedFrom_ = nullptr;
    uint64_t posedVersion_ = ~0ull;
};

}  // namespace eng
