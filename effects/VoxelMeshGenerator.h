#pragma once
// VoxelMeshGenerator: rebuilds a mesh out of small cubes (voxels).
//
// Two ways to build them, both from the input renderer's current shape (a skinned input is frozen in its
// current pose first):
// - vertex generation: one cube per distinct world position of the mesh's vertices (vertices split at seams
//   share a cube; with mergeDistance, vertices that close to a cube share it too); `vertsIndex` keeps each
//   voxel's mesh vertex, so VoxelSkinnedReader can move it with the animation and VoxelCharacter can group it
//   by bone;
// - grid generation: a regular (densityX+1) x (densityY+1) x (densityZ+1) grid over the mesh's bounds,
//   axis-aligned in world space, then thinned to the cubes whose bounds touch the bounding box of one of
//   the mesh's triangles (a conservative test: cubes near a sloped triangle count too).
// Cubes are children of the input renderer's node, unrotated, scaled by voxelSize, and copies of voxelPrefab
// (a template key) or, without one, a plain lit cube in voxelColor. There is no scene editor here: a level
// runs the generation when the object is first active (generateAtStart) and the tool command
// `slowshot voxels` runs it on a template and reports what it made.
//
// Densities below 1 are refused with one error (nothing is built). The voxel list's index is the voxel id;
// a shot-away voxel keeps its place in the list with no object. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class GameObject;
class MeshFilter;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

class VoxelMeshGenerator : public eng::Component {
public:
    enum class MeshType { meshRenderer = 0, Skinned = 1 };
    enum class VoxelGenerationType { GridGeneration = 0, VertexGeneration = 1 };

    struct Voxel {
        eng::WeakRef<eng::GameObject> voxelObject;
        eng::Bounds voxelBounds;  // world box of the cube when generated
        bool marked = false;      // touched by a triangle during grid thinning
        bool disabled = false;    // shot away
    };

    struct Triangle {
        eng::Vec3 Normal{0.0f};  // mean of the three vertex normals (not renormalised)
        eng::Vec3 A{0.0f}, B{0.0f}, C{0.0f};
        std::array<eng::Vec3, 3> Vertices() const { return {A, B, C}; }
    };

    // ---- editor fields ----
    std::string voxelPrefab;  // template key of the cube; empty: a plain cube
    eng::Color voxelColor{0.85f, 0.3f, 0.25f, 1.0f};
    float voxelSize = 0.05f;
    MeshType meshType = MeshType::Skinned;
    eng::WeakRef<eng::SkinnedMeshRenderer> inputSkinnedMesh;
    eng::WeakRef<eng::MeshFilter> inputMesh;
    VoxelGenerationType generationType = VoxelGenerationType::VertexGeneration;
    int densityX = 8, densityY = 8, densityZ = 8;
    bool generateAtStart = true;  // build when first active if there are no voxels yet
    bool hideInput = true;        // hide the input renderer once its voxels stand in for it
    // Vertex generation: vertices closer than this to a voxel already made share it (0: only exactly equal
    // positions do). A dense mesh then gives about one voxel per cube-sized cell instead of one per vertex.
    float mergeDistance = 0.0f;

    // ---- generated data ----
    std::vector<Voxel> voxels;
    std::vector<int> vertsIndex;
    std::vector<Triangle> triangles;
    std::vector<eng::Vec3> voxelsPositions;

    void ClearVoxels();
    void GenerateVertexVoxels();
    // False (one error, nothing built) when a density is below 1.
    bool GenerateVoxelsGrid();
    void CalculateVoxelsGridIntersections();
    // The generation `generationType` names (grid generation is followed by its thinning).
    bool Generate();
    bool IsTriangleIntersectingVoxel(const eng::Bounds& box, const Triangle& triangle) const;
    // How many voxels still have their cube.
    int AliveCount() const;

    void Awake() override;
    void Start() override;

private:
    // The input mesh (a skinned one frozen in its pose) and its node; false when there is none.
    bool InputMesh(eng::MeshData& mesh, eng::Transform*& node) const;
    eng::GameObject* MakeCube(const eng::Vec3& world, eng::Transform& parent);

    eng::MeshPtr cubeMesh_;
    eng::MaterialPtr cubeMaterial_;
};
