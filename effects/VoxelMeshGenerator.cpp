/*
 * Builds the cubes that stand in for a mesh, either one per distinct vertex position or as a
 * world-aligned grid thinned against the mesh's triangles. Start runs Generate, which picks the
 * path; both paths take a copy of the input through InputMesh, empty the old voxels first and make
 * their cubes through MakeCube. The vertex path fills voxels, vertsIndex and voxelsPositions in
 * step, so one index means the same voxel in all three. The grid path fills triangles for the
 * thinning pass, which must run before voxel ids are used, since it renumbers the list.
 */
#include "effects/VoxelMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

// The rendered box is preferred because a prefab's shape may differ from voxelSize. Without a
// renderer the box is built from half extents, so a size of 0.05 reaches 0.025 each way from the
// centre.
eng::Bounds WorldBoundsOf(eng::GameObject& cube, const eng::Vec3& centre, float size) {
    if (auto* r = cube.GetComponent<eng::RenderComponent>()) return r->worldBounds();
    return {centre, eng::Vec3(size * 0.5f)};
}

}  // namespace

// Only empty references are looked up, so an input assigned beforehand is kept.
void VoxelMeshGenerator::Awake() {
    if (!inputSkinnedMesh) inputSkinnedMesh = GetComponentInChildren<eng::SkinnedMeshRenderer>();
    if (!inputMesh) inputMesh = GetComponent<eng::MeshFilter>();
}

// Existing voxels block a second build. The input is hidden only when Generate made at least one
// voxel, so a failed build leaves the original mesh visible.
void VoxelMeshGenerator::Start() {
    if (!generateAtStart || !voxels.empty()) return;
    if (Generate() && hideInput) {
        eng::RenderComponent* input = nullptr;
        if (meshType == MeshType::Skinned)
            input = inputSkinnedMesh.get();
        else if (eng::MeshFilter* f = inputMesh.get())
            input = f->GetComponent<eng::RenderComponent>();
        if (input) input->SetEnabled(false);
    }
}

// The mesh is handed out by value, so callers can recalculate its bounds without touching the
// shared one. On false, neither output has been written.
bool VoxelMeshGenerator::InputMesh(eng::MeshData& mesh, eng::Transform*& node) const {
    if (meshType == MeshType::Skinned) {
        eng::SkinnedMeshRenderer* skin = inputSkinnedMesh.get();
        if (!skin || !skin->sharedMesh) return false;
        mesh = skin->BakeMesh();
        node = &skin->transform();
    } else {
        eng::MeshFilter* filter = inputMesh.get();
        if (!filter || !filter->mesh) return false;
        mesh = *filter->mesh;
        node = &filter->transform();
    }
    return true;
}

// Falls back to a plain box when there is no prefab key, no engine, no assets module, or the
// instantiation gives null. Plain cubes share one mesh and one material, both made on first need,
// so voxelColor has to be set before the first plain cube is built.
eng::GameObject* VoxelMeshGenerator::MakeCube(const eng::Vec3& world, eng::Transform& parent) {
    eng::GameObject* cube = nullptr;
    if (!voxelPrefab.empty())
        if (eng::Engine* e = this->world().engine())
            if (auto* assets = e->GetModule<eng::Assets>()) cube = assets->Instantiate(voxelPrefab, &parent);
    if (!cube) {
        if (!cubeMesh_) cubeMesh_ = eng::Mesh::Box();
        if (!cubeMaterial_) {
            cubeMaterial_ = std::make_shared<eng::Material>();
            cubeMaterial_->SetColor(voxelColor);
        }
        cube = this->world().CreateGameObject("Voxel", &parent);
        cube->AddComponent<eng::MeshFilter>()->mesh = cubeMesh_;
        auto* r = cube->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(cubeMaterial_);
        r->castShadows = false;
    }
    // Position and rotation are set in world space after parenting, so the cube stays axis-aligned
    // even under a rotated node.
    cube->transform().SetPosition(world);
    cube->transform().SetRotation(eng::kIdentity);
    // A uniform local scale, as the cube's own size in the renderer's space.
    cube->transform().SetLocalScale(eng::Vec3(voxelSize));
    // The layer comes from the object holding this component, not from the input node the cube
    // hangs under.
    cube->SetLayer(gameObject().layer());
    return cube;
}

// Voxels already shot away have an empty reference and are skipped, so their loose cubes are not
// destroyed here. vertsIndex is not cleared by this method.
void VoxelMeshGenerator::ClearVoxels() {
    if (!voxels.empty()) {
        for (Voxel& v : voxels)
            if (eng::GameObject* g = v.voxelObject.get()) world().DestroyImmediate(g);
        voxels.clear();
    }
    triangles.clear();
    voxelsPositions.clear();
}

void VoxelMeshGenerator::GenerateVertexVoxels() {
    ClearVoxels();
    eng::MeshData mesh;
    eng::Transform* node = nullptr;
    if (!InputMesh(mesh, node)) {
        eng::log::Error("Voxels of {}: there is no input mesh; nothing is generated", gameObject().name());
        return;
    }
    const eng::Mat4& toWorld = node->localToWorldMatrix();
    voxels.clear();
    voxelsPositions.clear();
    vertsIndex.clear();
    // Positions already taken, by cell of a grid as fine as the merge distance (or of unit cells for exact
    // matches): a lookup touches the 27 cells around a vertex instead of every voxel.
    const float cell = mergeDistance > 0.0f ? mergeDistance : 1.0f;
    // Widening to 64 bits comes before the multiplication because 30 * 73856093 already exceeds a
    // 32-bit int. Two cells may still share a key; that costs only extra comparisons, since
    // taken_near checks real positions.
    const auto key = [](int x, int y, int z) {
        return (static_cast<int64_t>(x) * 73856093) ^ (static_cast<int64_t>(y) * 19349663) ^
               (static_cast<int64_t>(z) * 83492791);
    };
    std::unordered_multimap<int64_t, size_t> taken;
    // Points closer than mergeDistance differ by at most one cell per axis, so the neighbouring
    // cells are enough. With a distance of 0.1, x = 0.29 lies in cell 2 and x = 0.31 in cell 3,
    // and dx = 1 finds the match.
    const auto taken_near = [&](const eng::Vec3& w) {
        const int cx = static_cast<int>(std::floor(w.x / cell)),
                  cy = static_cast<int>(std::floor(w.y / cell)),
                  cz = static_cast<int>(std::floor(w.z / cell));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto [from, to] = taken.equal_range(key(cx + dx, cy + dy, cz + dz));
                    for (auto it = from; it != to; ++it) {
                        const eng::Vec3& p = voxelsPositions[it->second];
                        if (p == w || (mergeDistance > 0.0f && glm::distance(p, w) < mergeDistance))
                            return true;
                    }
                }
        return false;
    };
    // Vertex order decides which positions survive, as each vertex is compared with kept voxels,
    // not with dropped vertices. With mergeDistance 0.1, x = 0, 0.06 and 0.12 keep the first and
    // the third.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const eng::Vec3 w = eng::Vec3(toWorld * eng::Vec4(mesh.positions[i], 1.0f));
        // Vertices split at seams share one voxel.
        if (taken_near(w)) continue;
        // The stored index is the size before this voxel's position is appended, so this must stay
        // ahead of the push_back on voxelsPositions.
        taken.emplace(key(static_cast<int>(std::floor(w.x / cell)), static_cast<int>(std::floor(w.y / cell)),
                          static_cast<int>(std::floor(w.z / cell))),
                      voxelsPositions.size());
        eng::GameObject* cube = MakeCube(w, *node);
        voxels.push_back({cube, WorldBoundsOf(*cube, w, voxelSize), false, false});
        vertsIndex.push_back(static_cast<int>(i));
        voxelsPositions.push_back(w);
    }
    eng::log::Info("voxels count: {}", voxels.size());
}

// The densities are checked before anything is cleared, so a refused call keeps the voxels already
// there. A missing input is found only after clearing and leaves the list empty.
bool VoxelMeshGenerator::GenerateVoxelsGrid() {
    if (densityX < 1 || densityY < 1 || densityZ < 1) {
        eng::log::Error(
            "Voxels of {}: grid densities must be at least 1 on every axis (got {}, {}, {}); no grid is "
            "generated",
            gameObject().name(), densityX, densityY, densityZ);
        return false;
    }
    ClearVoxels();
    // Grid cubes have no mesh vertex. The empty list is what makes VoxelSkinnedReader::Bind refuse
    // them.
    vertsIndex.clear();
    eng::MeshData mesh;
    eng::Transform* node = nullptr;
    if (!InputMesh(mesh, node)) {
        eng::log::Error("Voxels of {}: there is no input mesh; nothing is generated", gameObject().name());
        return false;
    }
    mesh.RecalculateBounds();
    const eng::Bounds b = mesh.bounds;
    const eng::Vec3 s = node->localScale();
    const eng::Vec3 origin = eng::Vec3(node->localToWorldMatrix() * eng::Vec4(b.min(), 1.0f));
    const eng::Vec3 span = b.max() - b.min();
    // The loops include both ends, so a density of 8 gives 9 points per axis and 729 cubes before
    // thinning. An unscaled span of 2 then has a step of 0.25.
    const eng::Vec3 step(s.x * span.x / static_cast<float>(densityX),
                         s.y * span.y / static_cast<float>(densityY),
                         s.z * span.z / static_cast<float>(densityZ));
    for (int x = 0; x <= densityX; ++x)
        for (int y = 0; y <= densityY; ++y)
            for (int z = 0; z <= densityZ; ++z) {
                // Scaled but not rotated: the grid is axis-aligned in world space.
                const eng::Vec3 w = origin + step * eng::Vec3(static_cast<float>(x), static_cast<float>(y),
                                                              static_cast<float>(z));
                eng::GameObject* cube = MakeCube(w, *node);
                voxels.push_back({cube, WorldBoundsOf(*cube, w, voxelSize), false, false});
            }
    // Corners stay in mesh space; IsTriangleIntersectingVoxel moves them to world space. Leftover
    // indices that do not fill a triangle are ignored, and Normal stays zero when the mesh lacks a
    // normal per vertex.
    const std::vector<uint32_t> indices = mesh.AllIndices();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Triangle t;
        const uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        t.A = mesh.positions[ia];
        t.B = mesh.positions[ib];
        t.C = mesh.positions[ic];
        if (mesh.normals.size() == mesh.positions.size())
            t.Normal = (mesh.normals[ia] + mesh.normals[ib] + mesh.normals[ic]) / 3.0f;
        triangles.push_back(t);
    }
    return true;
}

bool VoxelMeshGenerator::IsTriangleIntersectingVoxel(const eng::Bounds& box, const Triangle& triangle) const {
    eng::Mat4 toWorld(1.0f);
    if (meshType == MeshType::Skinned) {
        if (auto* s = inputSkinnedMesh.get()) toWorld = s->transform().localToWorldMatrix();
    } else if (auto* f = inputMesh.get()) {
        toWorld = f->transform().localToWorldMatrix();
    }
    // Inverted start values let the first corner replace both limits.
    eng::Vec3 mn(1e30f), mx(-1e30f);
    for (const eng::Vec3& v : triangle.Vertices()) {
        const eng::Vec3 w = eng::Vec3(toWorld * eng::Vec4(v, 1.0f));
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    // Touching on a face counts as overlapping.
    const eng::Vec3 bmn = box.min(), bmx = box.max();
    return mn.x <= bmx.x && mx.x >= bmn.x && mn.y <= bmx.y && mx.y >= bmn.y && mn.z <= bmx.z && mx.z >= bmn.z;
}

// Marks, destroys, then erases. The erase relies on DestroyImmediate emptying the weak reference
// at once, and it shifts later voxels to lower ids. With no triangles, every cube goes.
void VoxelMeshGenerator::CalculateVoxelsGridIntersections() {
    for (Voxel& v : voxels)
        for (const Triangle& t : triangles)
            if (IsTriangleIntersectingVoxel(v.voxelBounds, t)) {
                v.marked = true;
                break;
            }
    for (Voxel& v : voxels)
        if (!v.marked)
            if (eng::GameObject* g = v.voxelObject.get()) world().DestroyImmediate(g);
    std::erase_if(voxels, [](const Voxel& v) { return !v.voxelObject; });
}

// False also covers a run that finished without leaving a voxel, for example when thinning removed
// them all.
bool VoxelMeshGenerator::Generate() {
    if (generationType == VoxelGenerationType::VertexGeneration) {
        GenerateVertexVoxels();
        return !voxels.empty();
    }
    if (!GenerateVoxelsGrid()) return false;
    CalculateVoxelsGridIntersections();
    eng::log::Info("voxels count: {}", voxels.size());
    return !voxels.empty();
}

// Counts references rather than list entries, because shot-away voxels keep their place in the
// list.
int VoxelMeshGenerator::AliveCount() const {
    return static_cast<int>(std::count_if(voxels.begin(), voxels.end(),
                                          [](const Voxel& v) { return static_cast<bool>(v.voxelObject); }));
}
