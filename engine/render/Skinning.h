#pragma once
// Skinning math shared by the animation system and the renderer.
//
// A skinned vertex is placed by up to four bones: p' = sum(w_i * M_i * p) with M_i = boneWorld_i *
// bindPose_i, expressed relative to the skinned renderer's own transform (rootWorldInverse). The same
// matrices drive the renderer's shader and BakeMesh, which freezes the current pose into a static mesh.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace eng {

// The most bones a mesh may have to be skinned on the GPU (the renderer's bone block holds this many matrices
// and one identity after them); a mesh with more is posed on the CPU.
constexpr size_t kMaxGpuSkinBones = 64;

// One matrix per bone: rootWorldInverse * boneWorld[i] * bindPoses[i]. Missing bones give identity.
std::vector<Mat4> ComputeSkinMatrices(const std::vector<Mat4>& boneWorld, const std::vector<Mat4>& bindPoses,
                                      const Mat4& rootWorldInverse);

// The mesh posed by the matrices (positions and normals skinned, blend shapes applied first with `weights`
// 0..100 per shape, everything else copied). The result is not skinned any more (no bone weights).
MeshData BakeMesh(const MeshData& skinned, const std::vector<Mat4>& skinMatrices,
                  const std::vector<float>& blendShapeWeights = {});

// Blend shapes only (for meshes without bones).
MeshData ApplyBlendShapes(const MeshData& mesh, const std::vector<float>& weights);

}  // namespace eng
