#pragma once
// A navigation mesh for walking characters, built with Recast and queried with Detour.
//
// Build from world-space triangles (with an optional per-triangle area: walkable or not), solid obstacle
// boxes, and agent settings sized for a human. Recast rasterises surfaces, not volumes, so an obstacle given
// as triangles would leave walkable floor inside it; obstacles are therefore carved as volumes. One tile
// covers the whole level. Queries snap points to the mesh inside a small box (NavMeshSettings::queryExtents)
// and answer in world space:
//   - CalculatePath: corner points of the straight path; Complete when the end was reached, Partial when the
//     path stops at the mesh point closest to an unreachable end, Invalid (no corners) when either end is
//     off the mesh or the mesh is empty;
//   - SamplePosition: the closest mesh point within a distance, or nothing;
//   - Raycast: walks a straight line on the mesh surface and reports where it leaves the walkable area.
// A failed build leaves an empty mesh (every query answers Invalid / nothing) and logs why. Not copyable;
// one instance is not safe to query from several threads at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct NavMeshSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentMaxClimb = 0.9f;
    float agentMaxSlope = 45.0f;  // degrees
    float regionMinSize = 8.0f;
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    int vertsPerPoly = 6;
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
    Vec3 queryExtents{2.0f, 4.0f, 2.0f};  // half-size of the box a point is snapped in
    int maxPathPolys = 256;
};

enum class NavArea : uint8_t { NotWalkable = 0, Walkable = 63 };

// A solid box that characters walk around: the walkable surface under and inside it is removed, and the
// agent radius is kept clear around it.
struct NavObstacle {
    Vec3 center{0.0f};
    Vec3 extents{0.5f};  // half-size
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct NavMeshInput {
    std::vector<Vec3> vertices;          // world space
    std::vector<uint32_t> indices;       // triangles
    std::vector<NavArea> triangleAreas;  // optional, one per triangle; empty = walkable where flat enough
    std::vector<NavObstacle> obstacles;
    void Append(const std::vector<Vec3>& verts, const std::vector<uint32_t>& tris, NavArea area);
    // An axis-aligned box's 12 triangles (outward facing) at `center` with half-size `extents`.
    void AddBox(const Vec3& center, const Vec3& extents, NavArea area, const Quat& rotation = kIdentity);
    void AddObstacle(const Vec3& center, const Vec3& extents, const Quat& rotation = kIdentity) {
        obstacles.push_back({center, extents, rotation});
    }
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start first, end (or the closest reachable point) last
    float Length() const;
};

struct NavHit {
    Vec3 position{0.0f};
    float distance = 0.0f;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. False (and one log line naming the failed step) when nothing walkable came out.
    bool Build(const NavMeshInput& input, const NavMeshSettings& settings = {});
    void Clear();
    bool valid() const;
    int polygonCount() const;
    const NavMeshSettings& settings() const { return settings_; }

    NavPath CalculatePath(const Vec3& start, const Vec3& end) const;
    std::optional<NavHit> SamplePosition(const Vec3& point, float maxDistance) const;
    // Where a straight walk from `start` towards `end` leaves the mesh (nullopt when it reaches `end`, or
    // when `start` is off the mesh).
    std::optional<NavHit> Raycast(const Vec3& start, const Vec3& end) const;
    // The nearest boundary edge point from a point on the mesh.
    std::optional<NavHit> FindClosestEdge(const Vec3& point) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    NavMeshSettings settings_;
};

}  // namespace eng
