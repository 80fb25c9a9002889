// Recast build and Detour queries behind NavMesh. The build follows the solo-mesh pipeline (rasterise,
// filter, erode by the agent radius, regions, contours, polygons, detail mesh), then gives every walkable
// polygon flag 1: Detour's default query filter drops polygons whose flags are 0. Triangles marked not
// walkable are rasterised as unwalkable surfaces; obstacle boxes are carved out of the compact height field
// as volumes before the erosion (Recast rasterises surfaces only, which would leave walkable floor inside a
// box), so their tops never become islands and the agent radius stays clear around them. Every Detour answer
// is checked for failure and for a zero reference (findNearestPoly reports success with ref 0 when nothing is
// in range), and a snapped point must lie inside the query box.
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Build sets this bit on polygons and Impl's filter asks for it, so both must use the same value.
constexpr unsigned short kWalkFlag = 1;

// Andrew's monotone chain; counter-clockwise, without collinear points.
std::vector<Vec2> ConvexHull(std::vector<Vec2> p) {
    // The chain needs points ordered by x, then y. Fewer than three points come back as they are,
    // and CarveObstacles skips such a result.
    std::sort(p.begin(), p.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    // Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1. Zero means the three are in
    // line or two coincide.
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // The lower pass keeps at most n points and the upper pass adds at most n - 1, so twice the
    // input size is enough.
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    // Lower chain, left to right. A point is popped when the next one makes no left turn past it,
    // which also drops duplicates: for (0,0), (1,0), (2,0) the cross product is 0 and (1,0) goes.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    // Upper chain, right to left. The limit t keeps this pass from popping points of the finished
    // lower chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 1e-9f) --k;
        h[k++] = p[i - 1];
    }
    // The upper pass ends on the starting point again, so the last entry is cut. Points that all
    // lie on one line leave two entries.
    h.resize(k - 1);
    return h;
}

// Owns the intermediate results of one build, so an early return at any step frees whatever exists
// by then; Recast's free functions accept null. Pass it by reference, since a copy would free the
// same pointers twice.
struct RecastBuild {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

// Holds the Detour objects behind NavMesh. Mesh and query are either both ready or both null once
// Build has returned, and a null query is what marks the mesh as empty.
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polys = 0;

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Reset(); }
    // The query refers to the mesh, so it is freed first. Clearing the pointers makes a second
    // Reset harmless and lets valid() and Nearest see an empty mesh.
    void Reset() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polys = 0;
    }
    // Snaps a point inside `extents`; false when nothing is there.
    bool Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& out) const {
        // This check guards all the public queries: they call Nearest first and use impl_->query
        // only after it has succeeded.
        if (!query) return false;
        ref = 0;
        float pt[3];
        const dtStatus s = query->findNearestPoly(&p.x, &extents.x, &filter, &ref, pt);
        if (dtStatusFailed(s) || ref == 0) return false;
        out = {pt[0], pt[1], pt[2]};
        // Detour picks polygons whose bounds touch the box, so the point it returns can lie outside the box.
        const Vec3 d = glm::abs(out - p);
        // The test is per axis, not by distance: with extents (2, 4, 2), a snap 1.5 away in both x
        // and z passes although it is about 2.12 away. SamplePosition adds its own distance test.
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
};

void NavMeshInput::Append(const std::vector<Vec3>& verts, const std::vector<uint32_t>& tris, NavArea area) {
    // Incoming indices count from the start of verts, so they are shifted by the vertices already
    // present: after one box of 8, index 0 becomes 8.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    // Triangles put straight into indices may have no area entry. They are filled in as walkable
    // first, otherwise the areas added below would belong to the wrong triangles: with 2 such
    // triangles, the next area must land in slot 2.
    if (triangleAreas.size() < indices.size() / 3)
        triangleAreas.resize(indices.size() / 3, NavArea::Walkable);
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    // One or two leftover indices that make no full triangle are dropped. Index values are not
    // checked here; Build does that.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        indices.insert(indices.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
        triangleAreas.push_back(area);
    }
}

void NavMeshInput::AddBox(const Vec3& c, const Vec3& e, NavArea area, const Quat& rotation) {
    std::vector<Vec3> v;
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (+x,
    // -y, +z). The face table below depends on this numbering. Rotation is applied about the box
    // centre, before the move to c.
    for (int i = 0; i < 8; ++i)
        v.push_back(c + rotation * Vec3((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z));
    // Each face counter-clockwise seen from outside (cross(v1 - v0, v2 - v0) points out).
    const std::vector<uint32_t> t = {
        2, 6, 3, 3, 6, 7,  // top (+y)
        0, 1, 4, 1, 5, 4,  // bottom (-y)
        1, 3, 5, 3, 7, 5,  // +x
        0, 4, 2, 2, 4, 6,  // -x
        4, 5, 6, 5, 7, 6,  // +z
        0, 2, 1, 1, 2, 3,  // -z
    };
    Append(v, t, area);
}

// Zero for a path with no corners or only one.
float NavPath::Length() const {
    float l = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) l += glm::length(corners[i] - corners[i - 1]);
    return l;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl type to destroy it.
NavMesh::~NavMesh() = default;

// Empties the mesh but keeps settings_ from the last Build.
void NavMesh::Clear() {
    impl_->Reset();
}
bool NavMesh::valid() const {
    return impl_->query != nullptr;
}
int NavMesh::polygonCount() const {
    return impl_->polys;
}

namespace {

// Returns false so that a failing step can log and leave in one statement. It only logs; Build
// does the resetting.
bool NavFail(const char* step) {
    log::Error("Navigation mesh: {} failed; the mesh stays empty", step);
    return false;
}

// Converts world-unit settings into the cell counts Recast expects. Width, height and bounds stay
// zero here; Build fills them in from the geometry.
rcConfig MakeRecastConfig(const NavMeshSettings& s) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent, so cells do not let it through where it would not fit:
    // height and radius round up, climb rounds down. With the defaults, height is 2.0 / 0.2 = 10
    // cells, climb 0.9 / 0.2 = 4.5 becomes 4, and radius is 0.6 / 0.3 = 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Region sizes are side lengths in cells, while Recast wants areas: 8 becomes 64 cells and 20
    // becomes 400.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    // Detour refuses polygons with more vertices than DT_VERTS_PER_POLYGON, and a polygon needs at
    // least 3.
    cfg.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
    // A distance under 0.9 cells turns height sampling off. Otherwise it is scaled to world units:
    // 6 cells of 0.3 give 1.8.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    return cfg;
}

// Marks each obstacle's footprint (the convex hull of its box seen from above) unwalkable.
void CarveObstacles(rcContext& ctx, const std::vector<NavObstacle>& obstacles, float agentMaxClimb,
                    rcCompactHeightfield& chf) {
    for (const NavObstacle& ob : obstacles) {
        std::vector<Vec2> pts;
        float ymin = FLT_MAX, ymax = -FLT_MAX;
        for (int i = 0; i < 8; ++i) {
            const Vec3 p = ob.center + ob.rotation * Vec3((i & 1) ? ob.extents.x : -ob.extents.x,
                                                          (i & 2) ? ob.extents.y : -ob.extents.y,
                                                          (i & 4) ? ob.extents.z : -ob.extents.z);
            // The footprint lies in the ground plane, so the Vec2's y holds the world z.
            pts.push_back({p.x, p.z});
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
        const std::vector<Vec2> hull = ConvexHull(pts);
        // A box with no width seen from above has no footprint to carve.
        if (hull.size() < 3) continue;
        std::vector<float> poly;
        // The height stored with each vertex does not matter: Recast tests the outline in x and z
        // and takes the vertical range from the two separate arguments.
        for (const Vec2& h : hull) poly.insert(poly.end(), {h.x, ymin, h.y});
        // The range starts one climb below the box, so floor slightly beneath a raised base is
        // carved too: a base at 0.5 with a climb of 0.9 reaches down to -0.4 and catches a floor
        // at 0. It stops at the top, which leaves a bridge passing well overhead walkable.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(hull.size()), ymin - agentMaxClimb, ymax,
                             RC_NULL_AREA, chf);
    }
}

// Recast's pipeline, from the triangles to the detail mesh. False (after one log line) at the first step
// that fails.
bool BuildRecast(rcContext& ctx, const rcConfig& cfg, const NavMeshInput& input, const NavMeshSettings& s,
                 RecastBuild& b) {
    const int nv = static_cast<int>(input.vertices.size());
    const int nt = static_cast<int>(input.indices.size() / 3);
    std::vector<int> tris(input.indices.begin(), input.indices.end());
    // Recast reads a flat float array, so this relies on Vec3 being three packed floats and on the
    // vertex list not being empty, which Build has checked.
    const float* verts = &input.vertices[0].x;
    b.solid = rcAllocHeightfield();
    if (!b.solid ||
        !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return NavFail("creating the height field");
    // Areas start at zero, the unwalkable value. The marking call changes only triangles within
    // the slope limit, so steeper ones stay unwalkable.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    // Applied after the slope test, so it can only take walkability away: NavArea::Walkable does
    // not make a steep triangle walkable. Triangles beyond the end of a shorter area list keep the
    // slope result.
    for (size_t i = 0; i < areas.size() && i < input.triangleAreas.size(); ++i)
        if (input.triangleAreas[i] == NavArea::NotWalkable) areas[i] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *b.solid, cfg.walkableClimb))
        return NavFail("rasterising the triangles");
    // The order matters: this filter can make low steps walkable again, while the next two only
    // remove spans, so they must judge its result. All three come before compaction, which carries
    // over only walkable spans.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf))
        return NavFail("compacting the height field");
    // Carve obstacles before eroding, so the erosion keeps the agent radius clear around them too.
    CarveObstacles(ctx, input.obstacles, s.agentMaxClimb, *b.chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) return NavFail("eroding by the agent radius");
    // rcBuildRegions grows its regions from these distances, so they must be computed after the
    // last change to the areas.
    if (!rcBuildDistanceField(&ctx, *b.chf)) return NavFail("building the distance field");
    // The border is 0 because the single tile has no neighbours to join.
    if (!rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return NavFail("building regions");
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
        return NavFail("building contours");
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh))
        return NavFail("building polygons");
    b.dmesh = rcAllocPolyMeshDetail();
    // The detail mesh samples heights from the compact field, so chf has to live until this step.
    if (!b.dmesh || !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *b.dmesh))
        return NavFail("building the detail mesh");
    return true;
}

// The result borrows arrays owned by b, so b must stay alive and unchanged until
// dtCreateNavMeshData has copied them.
dtNavMeshCreateParams DetourParams(const RecastBuild& b, const rcConfig& cfg, const NavMeshSettings& s) {
    dtNavMeshCreateParams params;
    // Fields left at zero mean no off-mesh links and a single tile at grid position (0, 0).
    std::memset(&params, 0, sizeof(params));
    params.verts = b.pmesh->verts;
    params.vertCount = b.pmesh->nverts;
    params.polys = b.pmesh->polys;
    params.polyAreas = b.pmesh->areas;
    params.polyFlags = b.pmesh->flags;
    params.polyCount = b.pmesh->npolys;
    params.nvp = b.pmesh->nvp;
    params.detailMeshes = b.dmesh->meshes;
    params.detailVerts = b.dmesh->verts;
    params.detailVertsCount = b.dmesh->nverts;
    params.detailTris = b.dmesh->tris;
    params.detailTriCount = b.dmesh->ntris;
    // Detour takes agent sizes in world units, so these come from the settings and not from the
    // cell counts in cfg: 2.0 here, where cfg holds 10.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, b.pmesh->bmin);
    rcVcopy(params.bmax, b.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    return params;
}

}  // namespace

bool NavMesh::Build(const NavMeshInput& input, const NavMeshSettings& s) {
    // The old mesh goes first, so every failure below leaves an empty one. The new settings are
    // kept even if the build fails.
    impl_->Reset();
    settings_ = s;
    const int nv = static_cast<int>(input.vertices.size());
    const int nt = static_cast<int>(input.indices.size() / 3);
    if (nv == 0 || nt == 0 || input.vertices.size() > static_cast<size_t>(INT32_MAX)) {
        log::Warning("Navigation mesh: no geometry to build from; the mesh stays empty");
        return false;
    }
    // Recast uses indices without checking them, so one bad value would read outside the vertex
    // array. With 8 vertices, 7 is the highest index accepted.
    for (uint32_t i : input.indices)
        if (i >= input.vertices.size()) {
            log::Error("Navigation mesh: triangle index {} is past the {} vertices; the mesh stays empty", i,
                       nv);
            return false;
        }
    rcConfig cfg = MakeRecastConfig(s);
    // The grid size is derived from these bounds and the cell size, so the two calls must stay in
    // this order.
    rcCalcBounds(&input.vertices[0].x, nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The cap bounds memory and build time. At the default cell size of 0.3, 4096 cells span about
    // 1228 units per side.
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 4096 || cfg.height > 4096) {
        log::Error("Navigation mesh: grid of {}x{} cells is empty or too large; the mesh stays empty",
                   cfg.width, cfg.height);
        return false;
    }

    // False switches off Recast's own logging and timers, so failures are reported through
    // NavFail.
    rcContext ctx(false);
    RecastBuild b;
    if (!BuildRecast(ctx, cfg, input, s, b)) return false;
    if (b.pmesh->npolys == 0) {
        log::Warning("Navigation mesh: no walkable area in the geometry; the mesh stays empty");
        return false;
    }
    // rcBuildPolyMesh leaves the flags at zero, so without this step the filter would reject every
    // polygon and each query would find nothing.
    for (int i = 0; i < b.pmesh->npolys; ++i)
        b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params = DetourParams(b, cfg, s);
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return NavFail("creating the Detour mesh data");
    impl_->mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA passes ownership of data to the mesh, which frees it along with the tile.
    // If no mesh could be allocated, nothing took ownership, so the buffer is freed here.
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!impl_->mesh) dtFree(data);
        impl_->Reset();
        return NavFail("initialising the Detour mesh");
    }
    impl_->query = dtAllocNavMeshQuery();
    // 2048 is the number of search nodes. A path search that runs out of them stops at the best
    // polygon found so far, which CalculatePath reports as Partial.
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 2048))) {
        impl_->Reset();
        return NavFail("initialising the Detour query");
    }
    impl_->polys = b.pmesh->npolys;
    return true;
}

NavPath NavMesh::CalculatePath(const Vec3& start, const Vec3& end) const {
    NavPath out;
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 s, e;
    // If either end cannot be snapped, or the mesh is empty, the default result is returned:
    // Invalid, without corners.
    if (!impl_->Nearest(start, settings_.queryExtents, startRef, s) ||
        !impl_->Nearest(end, settings_.queryExtents, endRef, e))
        return out;
    // The same limit sizes both the polygon list and the corner list, and it is at least 8
    // whatever the settings say.
    const int maxPolys = std::max(8, settings_.maxPathPolys);
    std::vector<dtPolyRef> path(static_cast<size_t>(maxPolys));
    int npath = 0;
    const dtStatus st =
        impl_->query->findPath(startRef, endRef, &s.x, &e.x, &impl_->filter, path.data(), &npath, maxPolys);
    if (dtStatusFailed(st) || npath == 0) return out;
    // Two cases count as partial: Detour could not reach the end, or the list was too short. A
    // 300-polygon route in a 256-entry list stops at polygon 256 without the partial flag, so the
    // last polygon is compared too.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || path[static_cast<size_t>(npath - 1)] != endRef;
    Vec3 goal = e;
    if (partial) {
        // Aim for the point of the last reached polygon closest to the goal.
        float clamped[3];
        if (dtStatusFailed(impl_->query->closestPointOnPoly(path[static_cast<size_t>(npath - 1)], &e.x,
                                                            clamped, nullptr)))
            return out;
        goal = {clamped[0], clamped[1], clamped[2]};
    }
    std::vector<float> straight(static_cast<size_t>(maxPolys) * 3);
    int ncorners = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(&s.x, &goal.x, path.data(), npath, straight.data(),
                                                      nullptr, nullptr, &ncorners, maxPolys)) ||
        ncorners == 0)
        return out;
    for (int i = 0; i < ncorners; ++i)
        out.corners.push_back({straight[static_cast<size_t>(i) * 3], straight[static_cast<size_t>(i) * 3 + 1],
                               straight[static_cast<size_t>(i) * 3 + 2]});
    // The status is set last, so all the early returns above leave the path Invalid.
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out;
}

std::optional<NavHit> NavMesh::SamplePosition(const Vec3& point, float maxDistance) const {
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0.0f)) return std::nullopt;
    dtPolyRef ref = 0;
    Vec3 p;
    if (!impl_->Nearest(point, Vec3(maxDistance), ref, p)) return std::nullopt;
    // Nearest accepts a cube, so this trims it to a sphere: with maxDistance 1, an offset of (0.8,
    // 0, 0.8) passes the cube but is about 1.13 away and is refused.
    const float d = glm::length(p - point);
    if (d > maxDistance) return std::nullopt;
    return NavHit{p, d};
}

std::optional<NavHit> NavMesh::Raycast(const Vec3& start, const Vec3& end) const {
    dtPolyRef ref = 0;
    Vec3 s;
    if (!impl_->Nearest(start, settings_.queryExtents, ref, s)) return std::nullopt;
    float t = 0.0f, normal[3];
    dtPolyRef polys[64];
    int n = 0;
    if (dtStatusFailed(impl_->query->raycast(ref, &s.x, &end.x, &impl_->filter, &t, normal, polys, &n, 64)))
        return std::nullopt;
    if (t >= 1.0f) return std::nullopt;  // FLT_MAX: reached the end
    // t is the fraction of the way from the snapped start to end: 0.25 on an 8-unit ray is a hit 2
    // units along. The height is interpolated on that line, not read from the mesh, and the
    // distance counts from the snapped start.
    const Vec3 hit = s + (end - s) * t;
    return NavHit{hit, glm::length(hit - s)};
}

std::optional<NavHit> NavMesh::FindClosestEdge(const Vec3& point) const {
    dtPolyRef ref = 0;
    Vec3 p;
    if (!impl_->Nearest(point, settings_.queryExtents, ref, p)) return std::nullopt;
    float dist = 0.0f, hit[3], normal[3];
    // The search covers a radius of 100 world units around the snapped point, and the distance is
    // measured from there, not from the caller's original point.
    if (dtStatusFailed(
            impl_->query->findDistanceToWall(ref, &p.x, 100.0f, &impl_->filter, &dist, hit, normal)))
        return std::nullopt;
    return NavHit{{hit[0], hit[1], hit[2]}, dist};
}

}  // namespace eng
