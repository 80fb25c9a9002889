#pragma once
// Mesh renderers: MeshFilter holds the mesh, MeshRenderer draws it with its material list, and
// SkinnedMeshRenderer poses a skinned mesh by its bones (and blend shapes) before drawing.
//
// Skinning runs on the CPU when the renderer collects its draws (BakeMesh into a cached mesh, re-posed only
// when a bone moved or a weight changed), so one shader serves static and skinned meshes alike; the
// humanoids here are a few hundred vertices. Bones are weak references: a destroyed bone leaves its vertices
// where the bind pose puts them. Main thread only.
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

private:
    uint64_t PoseKey() const;
    std::vector<float> weights_;
    MeshPtr posed_ = std::make_shared<MeshData>();
    uint64_t posedKey_ = ~0ull;
    const MeshData* posedFrom_ = nullptr;
    uint64_t posedVersion_ = ~0ull;
};

}  // namespace eng
