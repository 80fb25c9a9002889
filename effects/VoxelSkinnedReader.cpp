/*
 * Moves vertex voxels along with a skinned mesh by sampling its pose at intervals and gliding
 * between samples. Update binds once and then advances syncTime, which decides when Sample takes
 * new targets; LateUpdate places the cubes through Apply. Bind must succeed first, because it
 * sizes the buffers and checks the indices the other methods use.
 */
#include "effects/VoxelSkinnedReader.h"

#include <algorithm>

#include "effects/VoxelMeshGenerator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

// Validates everything Sample indexes without checking. Call it again after the voxels are
// regenerated, as the buffers are sized to the list here. References already set are kept; an
// empty skin is taken from the generator.
bool VoxelSkinnedReader::Bind() {
    bound_ = false;
    if (!voxelMeshGenerator) voxelMeshGenerator = GetComponent<VoxelMeshGenerator>();
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    if (g && !skin) skin = g->inputSkinnedMesh;
    const std::string& name = gameObject().name();
    if (refreshRate <= 0.0f) {
        eng::log::Error(
            "Voxel reader of {}: refreshRate must be above 0 (got {}); the voxels do not follow the "
            "animation",
            name, refreshRate);
        return false;
    }
    eng::SkinnedMeshRenderer* s = skin.get();
    if (!g || !s || !s->sharedMesh) {
        eng::log::Error(
            "Voxel reader of {}: there is no voxel generator or skinned mesh; the voxels stay still", name);
        return false;
    }
    if (g->vertsIndex.size() != g->voxels.size()) {
        eng::log::Error(
            "Voxel reader of {}: {} voxels but {} vertex indices (only vertex voxels can follow the "
            "animation); the voxels stay still",
            name, g->voxels.size(), g->vertsIndex.size());
        return false;
    }
    const size_t vertexCount = s->sharedMesh->positions.size();
    for (int v : g->vertsIndex)
        if (v < 0 || static_cast<size_t>(v) >= vertexCount) {
            eng::log::Error(
                "Voxel reader of {}: vertex index {} is outside the mesh's {} vertices; the voxels "
                "stay still",
                name, v, vertexCount);
            return false;
        }
    const size_t n = g->voxels.size();
    vertices.assign(n, eng::Vec3(0.0f));
    voxelsInterpolationPosition.assign(n, eng::Vec3(0.0f));
    voxelsPreviousPosition.assign(n, eng::Vec3(0.0f));
    // A negative progress makes the next Advance sample at once and keeps Apply from moving
    // anything before that.
    syncTime = -1.0f;
    bound_ = true;
    return true;
}

// Blends each used vertex over its bones: weights 0.75 and 0.25 on posed x = 1 and x = 2 give
// 1.25. Zero weights and bones beyond the matrix list add nothing, and an unskinned mesh uses its
// raw positions.
void VoxelSkinnedReader::Sample() {
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    eng::SkinnedMeshRenderer* s = skin.get();
    if (!bound_ || !g || !s || !s->sharedMesh) return;
    const eng::MeshData& mesh = *s->sharedMesh;
    skinMatrices = s->SkinMatrices();
    const bool skinned = mesh.skinned() && !skinMatrices.empty();
    for (size_t i = 0; i < g->voxels.size(); ++i) {
        const size_t vi = static_cast<size_t>(g->vertsIndex[i]);
        const eng::Vec4 p(mesh.positions[vi], 1.0f);
        eng::Vec3 posed(p);
        if (skinned) {
            const eng::BoneWeight& bw = mesh.boneWeights[vi];
            eng::Vec4 sum(0.0f);
            for (int k = 0; k < 4; ++k)
                if (bw.weight[k] != 0.0f && bw.bone[k] < skinMatrices.size())
                    sum += bw.weight[k] * (skinMatrices[bw.bone[k]] * p);
            posed = eng::Vec3(sum);
        }
        vertices[i] = posed;
        voxelsInterpolationPosition[i] = posed;
        // The glide starts from where the cube really stands, so a new sample causes no jump.
        if (eng::GameObject* o = g->voxels[i].voxelObject.get())
            voxelsPreviousPosition[i] = o->transform().localPosition();
    }
    syncTime = 0.0f;
    ++samples;
}

// A sampling frame adds no time of its own. With refreshRate 0.1 and frames of 0.04, progress runs
// 0, 0.4, 0.8, 1.2, and the following frame samples. That delay lets Apply reach the target before
// Sample reads the start positions.
void VoxelSkinnedReader::Advance(float unscaledDeltaTime) {
    if (!bound_) return;
    if (syncTime < 0.0f || syncTime >= 1.0f) {
        if (syncTime >= 1.0f) syncTime = 1.0f;
        Sample();
        return;
    }
    syncTime += unscaledDeltaTime / refreshRate;
}

// The weight is clamped after the curve, so neither progress above 1 nor a curve that overshoots
// carries a cube past its target.
void VoxelSkinnedReader::Apply() {
    VoxelMeshGenerator* g = voxelMeshGenerator.get();
    if (!bound_ || !g || syncTime < 0.0f) return;
    const float w = std::clamp(InterpolationEase.Evaluate(syncTime), 0.0f, 1.0f);
    const size_t n = std::min(g->voxels.size(), voxelsPreviousPosition.size());
    for (size_t i = 0; i < n; ++i)
        if (eng::GameObject* o = g->voxels[i].voxelObject.get())
            o->transform().SetLocalPosition(voxelsPreviousPosition[i] +
                                            (voxelsInterpolationPosition[i] - voxelsPreviousPosition[i]) * w);
}

void VoxelSkinnedReader::Update() {
    // Bound on the first update, after every Start (the generator builds its voxels in its Start).
    if (refused_) return;
    // One failed bind stops Update for good, so the error is not logged every frame.
    if (!bound_ && !Bind()) {
        refused_ = true;
        return;
    }
    Advance(world().time().unscaledDeltaTime());
}

void VoxelSkinnedReader::LateUpdate() {
    Apply();
}
