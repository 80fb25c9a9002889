/*
 * Poses meshes on the CPU. ComputeSkinMatrices turns bone transforms into one matrix per bind
 * pose, and BakeMesh takes such matrices, applies blend shapes first and then moves each vertex by
 * its weighted bones. Inputs are left unchanged, and arrays of differing lengths are handled up to
 * the shorter one.
 */
#include "engine/render/Skinning.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace eng {

std::vector<Mat4> ComputeSkinMatrices(const std::vector<Mat4>& boneWorld, const std::vector<Mat4>& bindPoses,
                                      const Mat4& rootWorldInverse) {
    std::vector<Mat4> out(bindPoses.size(), Mat4(1.0f));
    for (size_t i = 0; i < bindPoses.size() && i < boneWorld.size(); ++i)
        out[i] = rootWorldInverse * boneWorld[i] * bindPoses[i];
    return out;
}

MeshData ApplyBlendShapes(const MeshData& mesh, const std::vector<float>& weights) {
    MeshData out = mesh;
    for (size_t s = 0; s < mesh.blendShapes.size() && s < weights.size(); ++s) {
        // Weights are percentages: 50 adds half of each delta.
        const float w = weights[s] / 100.0f;
        if (w == 0.0f) continue;
        const BlendShape& bs = mesh.blendShapes[s];
        for (size_t v = 0; v < out.positions.size() && v < bs.deltaPositions.size(); ++v)
            out.positions[v] += bs.deltaPositions[v] * w;
        for (size_t v = 0; v < out.normals.size() && v < bs.deltaNormals.size(); ++v)
            out.normals[v] += bs.deltaNormals[v] * w;
    }
    // Added deltas change a normal's length. Without weights the normals stay exactly as they came
    // in.
    if (!weights.empty())
        for (auto& n : out.normals) {
            const float l = glm::length(n);
            if (l > 1e-12f) n /= l;
        }
    return out;
}

MeshData BakeMesh(const MeshData& skinned, const std::vector<Mat4>& m, const std::vector<float>& weights) {
    MeshData out = ApplyBlendShapes(skinned, weights);
    if (skinned.skinned()) {
        for (size_t v = 0; v < out.positions.size() && v < skinned.boneWeights.size(); ++v) {
            const BoneWeight& bw = skinned.boneWeights[v];
            Mat4 blend(0.0f);
            float total = 0.0f;
            for (int k = 0; k < 4; ++k) {
                if (bw.weight[k] <= 0.0f) continue;
                // A bone index past the matrix list counts as identity, leaving that share of the
                // vertex unmoved.
                const Mat4& bm = bw.bone[k] < m.size() ? m[bw.bone[k]] : Mat4(1.0f);
                blend += bm * bw.weight[k];
                total += bw.weight[k];
            }
            if (total <= 0.0f) continue;
            // Weights need not sum to one: 0.5 and 0.3 total 0.8 and act as 0.625 and 0.375.
            blend /= total;
            out.positions[v] = Vec3(blend * Vec4(out.positions[v], 1.0f));
            if (v < out.normals.size()) {
                // The inverse transpose keeps normals perpendicular to the surface under
                // non-uniform scale.
                const Vec3 n = glm::mat3(glm::inverseTranspose(glm::mat3(blend))) * out.normals[v];
                const float l = glm::length(n);
                out.normals[v] = l > 1e-12f ? n / l : kUp;
            }
        }
    }
    // The pose is now in the vertices, so keeping this data would let it be applied twice.
    out.boneWeights.clear();
    out.bindPoses.clear();
    out.blendShapes.clear();
    out.RecalculateBounds();
    return out;
}

}  // namespace eng
