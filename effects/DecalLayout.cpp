/*
 * Decides whether a mesh's UVs reuse texels and, if so, can build a copy whose triangles each have
 * their own. Overlaps rasterises the UV triangles onto a small grid and stops at the first cell
 * claimed twice. Unwrap works in two passes: it first splits the triangles into charts by facing,
 * collecting flat points and bounds, then packs the chart rectangles and turns the flat points
 * into UVs. The UVs can be written only after packing, because both the chart offsets and the
 * final square size come from it.
 */
#include "effects/DecalLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace DecalLayout {
namespace {

// Cells per side of the test grid. Triangles are tested at cell centres only, so an overlap that
// covers no centre goes unnoticed.
constexpr int kGrid = 96;

// Twice the signed area of a, b, p: positive when p lies left of the line from a to b, zero when
// it is on it.
float Cross(eng::Vec2 a, eng::Vec2 b, eng::Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The chart of a triangle: the axis its normal points along most, with its sign (0..5).
int ChartOf(const eng::Vec3& n) {
    const eng::Vec3 a = glm::abs(n);
    // Ties go to x, then y, so a 45-degree face gets a fixed chart: (1, 1, 0) gives chart 0, while
    // (0, -1, 0) gives 1 * 2 + 1 = 3.
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    return axis * 2 + (n[axis] < 0.0f ? 1 : 0);
}

// The two world axes a chart is projected onto.
std::array<int, 2> PlaneAxes(int chart) {
    switch (chart / 2) {
        case 0: return {2, 1};
        case 1: return {0, 2};
        default: return {0, 1};
    }
}

}  // namespace

bool Overlaps(const eng::MeshData& mesh) {
    // A mesh without one UV per vertex counts as not overlapping, and this also keeps the lookups
    // below in range.
    if (mesh.uvs.size() != mesh.positions.size()) return false;
    std::vector<int> owner(static_cast<size_t>(kGrid) * kGrid, -1);
    const std::vector<uint32_t> idx = mesh.AllIndices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const eng::Vec2 a = mesh.uvs[idx[t]], b = mesh.uvs[idx[t + 1]], c = mesh.uvs[idx[t + 2]];
        const float area = Cross(a, b, c);
        if (std::abs(area) < 1e-9f) continue;
        const eng::Vec2 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
        // The cell range is cut to the unit square, so parts of a triangle outside 0..1 are not
        // compared.
        const int x0 = std::max(0, static_cast<int>(std::floor(mn.x * kGrid)));
        const int x1 = std::min(kGrid - 1, static_cast<int>(std::ceil(mx.x * kGrid)));
        const int y0 = std::max(0, static_cast<int>(std::floor(mn.y * kGrid)));
        const int y1 = std::min(kGrid - 1, static_cast<int>(std::ceil(mx.y * kGrid)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const eng::Vec2 p((static_cast<float>(x) + 0.5f) / kGrid,
                                  (static_cast<float>(y) + 0.5f) / kGrid);
                // Flips the tests for clockwise triangles, so mirrored UVs count as covering their
                // cells too.
                const float s = area > 0 ? 1.0f : -1.0f;
                // Strictly inside: neighbours sharing an edge through a cell centre do not overlap.
                if (s * Cross(a, b, p) <= 0 || s * Cross(b, c, p) <= 0 || s * Cross(c, a, p) <= 0) continue;
                int& o = owner[static_cast<size_t>(y) * kGrid + static_cast<size_t>(x)];
                if (o >= 0 && o != static_cast<int>(t)) return true;
                o = static_cast<int>(t);
            }
    }
    return false;
}

eng::MeshData Unwrap(const eng::MeshData& mesh, const eng::Vec3& scale) {
    eng::MeshData out;
    out.name = mesh.name + " (decal layout)";
    out.submeshes.resize(mesh.submeshes.size());
    const bool hasNormals = mesh.normals.size() == mesh.positions.size();
    const bool hasColors = mesh.colors.size() == mesh.positions.size();

    // Each chart's projected points (world scale) as its vertices are made.
    struct Chart {
        std::vector<uint32_t> vertices;  // in `out`
        // Inverted bounds, so the first point sets both. A chart without vertices keeps them and
        // must stay out of the packing.
        eng::Vec2 min{1e30f}, max{-1e30f};
        eng::Vec2 offset{0.0f};
    };
    std::array<Chart, 6> charts;
    std::vector<eng::Vec2> flat;  // per vertex of `out`: the projected position
    for (size_t s = 0; s < mesh.submeshes.size(); ++s) {
        const std::vector<uint32_t>& tri = mesh.submeshes[s];
        for (size_t t = 0; t + 2 < tri.size(); t += 3) {
            const eng::Vec3 p0 = mesh.positions[tri[t]] * scale, p1 = mesh.positions[tri[t + 1]] * scale,
                            p2 = mesh.positions[tri[t + 2]] * scale;
            // The normal comes from the scaled corners, since uneven scale can change which axis a
            // slanted face points along most. The stored normal only helps when the triangle has
            // no area.
            eng::Vec3 n = glm::cross(p1 - p0, p2 - p0);
            if (glm::length(n) < 1e-12f && hasNormals) n = mesh.normals[tri[t]];
            const int c = ChartOf(n);
            const auto axes = PlaneAxes(c);
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t src = tri[t + k];
                const eng::Vec3 p = mesh.positions[src] * scale;
                // Only the decal map reads this layout, and the projector works in the world, so a chart's
                // orientation does not matter, only that it is flat and one-to-one.
                const eng::Vec2 q(p[axes[0]], p[axes[1]]);
                // Each triangle corner becomes a new vertex, even inside one chart: a box of 12
                // triangles ends with 36 vertices.
                const auto v = static_cast<uint32_t>(out.positions.size());
                // Positions are stored unscaled; only the flat points carry the world scale, as
                // the object's transform still applies it when drawing.
                out.positions.push_back(mesh.positions[src]);
                if (hasNormals) out.normals.push_back(mesh.normals[src]);
                if (hasColors) out.colors.push_back(mesh.colors[src]);
                flat.push_back(q);
                charts[static_cast<size_t>(c)].vertices.push_back(v);
                charts[static_cast<size_t>(c)].min = glm::min(charts[static_cast<size_t>(c)].min, q);
                charts[static_cast<size_t>(c)].max = glm::max(charts[static_cast<size_t>(c)].max, q);
                out.submeshes[s].push_back(v);
            }
        }
    }

    // Shelf packing, tallest chart first, into a square that grows until everything fits.
    std::vector<size_t> order;
    float area = 0.0f, widest = 0.0f;
    for (size_t c = 0; c < charts.size(); ++c)
        if (!charts[c].vertices.empty()) {
            order.push_back(c);
            const eng::Vec2 size = charts[c].max - charts[c].min;
            area += size.x * size.y;
            widest = std::max({widest, size.x, size.y});
        }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return charts[a].max.y - charts[a].min.y > charts[b].max.y - charts[b].min.y;
    });
    // The smallest square that could hold the total area and the longest chart side; the gaps
    // usually make it grow. A unit cube has six 1 x 1 charts and starts at 2.449, where only two
    // fit per shelf. It grows through 2.817 and 3.240 to 3.725, where three fit per shelf in two
    // shelves.
    float side = std::max(std::sqrt(std::max(area, 1e-8f)), widest);
    float gap = side * 0.02f;
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Taken anew from each side, so the gap stays 2% of the final square: about 5 texels on a
        // 256 map.
        gap = side * 0.02f;
        float x = gap, y = gap, shelf = 0.0f;
        bool fits = true;
        for (size_t c : order) {
            const eng::Vec2 size = charts[c].max - charts[c].min;
            if (x + size.x + gap > side) {
                x = gap;
                y += shelf + gap;
                shelf = 0.0f;
            }
            // Tested again after the wrap: a chart that is too wide for an empty shelf, or too
            // tall for what is left, makes this side fail.
            if (x + size.x + gap > side || y + size.y + gap > side) {
                fits = false;
                break;
            }
            charts[c].offset = {x, y};
            x += size.x + gap;
            shelf = std::max(shelf, size.y);
        }
        if (fits) break;
        side *= 1.15f;
    }
    out.uvs.resize(out.positions.size());
    for (size_t c : order)
        for (uint32_t v : charts[c].vertices)
            out.uvs[v] = (flat[v] - charts[c].min + charts[c].offset) / side;
    out.RecalculateBounds();
    return out;
}

}  // namespace DecalLayout
