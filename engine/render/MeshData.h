#pragma once
// The CPU side of a mesh: the one vertex and skin format shared by procedural geometry, the animation system
// (skinning, baking a skinned pose into a static mesh, blend shapes) and the renderer (which uploads it).
//
// Vertices are parallel arrays; optional arrays are either empty or as long as `positions`. Triangles are
// listed per sub-mesh (one material slot each). A skinned mesh has four bone influences per vertex, indices
// into the skinned renderer's bone list, and one bind pose (the inverse of the bone's world matrix at bind
// time, relative to the mesh root) per bone. A blend shape adds per-vertex position and normal deltas scaled
// by its weight (0 to 100, as designers set them). `version` grows with every change so the renderer knows
// when to upload again. Plain data: copy freely; not thread-safe.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct BoneWeight {
    std::array<uint16_t, 4> bone{0, 0, 0, 0};
    std::array<float, 4> weight{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions;
    std::vector<Vec3> deltaNormals;  // may be empty
};

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    void Encapsulate(const Vec3& p);
    bool Contains(const Vec3& p) const;
    static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<uint32_t>> submeshes;  // triangle lists, one per material slot
    std::vector<BoneWeight> boneWeights;           // empty: not skinned
    std::vector<Mat4> bindPoses;
    std::vector<BlendShape> blendShapes;
    Bounds bounds;
    uint64_t version = 0;

    size_t vertexCount() const { return positions.size(); }
    bool skinned() const { return !boneWeights.empty(); }
    // All sub-meshes' triangles in one list.
    std::vector<uint32_t> AllIndices() const;
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Call after editing the arrays in place.
    void MarkChanged() { ++version; }
    // Appends another mesh's vertices and triangles (into sub-mesh `submesh`, created if needed),
    // transformed.
    void Append(const MeshData& other, const Mat4& transform, int submesh = 0);
};

using MeshPtr = std::shared_ptr<MeshData>;

}  // namespace eng
