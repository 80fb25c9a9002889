/*
 * Generates primitive shapes as indexed triangle meshes. Each builder fills a local MeshData with
 * vertices, adds triangles through AddOrientedTriangle, which settles their winding, and ends in
 * Finish, which moves the data into a shared pointer. Flat faces go through AddFace, round walls
 * through AddRevolution. No state is kept between calls, so every result is a separate mesh that
 * its caller may edit, as Billboard does with its quad.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;

// Appends to all four arrays together so that one index stays valid in each; vertices must not be
// pushed to only some of them.
uint32_t AddVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(Color::White());
    return static_cast<uint32_t>(m.positions.size() - 1);
}

MeshPtr Finish(MeshData&& m, const char* name) {
    m.name = name;
    // Bounds are computed from the positions, so this has to follow the last vertex.
    m.RecalculateBounds();
    m.MarkChanged();
    return std::make_shared<MeshData>(std::move(m));
}

// A quad from four corners in order around its rim, flat-shaded with normal `n`.
void AddFace(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
    const uint32_t i0 = AddVertex(m, a, n, {0, 0});
    const uint32_t i1 = AddVertex(m, b, n, {1, 0});
    const uint32_t i2 = AddVertex(m, c, n, {1, 1});
    const uint32_t i3 = AddVertex(m, d, n, {0, 1});
    // Both triangles share the diagonal from a to c, so the corners must follow the rim; a crossed
    // order would fold the quad.
    AddOrientedTriangle(m, i0, i1, i2, n);
    AddOrientedTriangle(m, i0, i2, i3, n);
}

// Rings of a surface of revolution around Y: profile(t) gives (radius, y) for t in 0..1 (top to bottom).
template <class Profile>
void AddRevolution(MeshData& m, int segments, int rings, Profile profile) {
    // Indices are offset by the vertices already present, so the surface can be added to a mesh
    // that is not empty.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const auto [radius, y, normalY] = profile(t);
        // Each ring has segments + 1 vertices: the last repeats the first one's place but has u =
        // 1 instead of 0, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float ang = u * 2.0f * kPi;
            const Vec3 dir{std::sin(ang), 0.0f, std::cos(ang)};
            // The horizontal part gets whatever length makes a unit normal: normalY = 0.6 leaves
            // 0.8. The max keeps rounding from giving sqrt a negative number.
            Vec3 n = dir * std::sqrt(std::max(0.0f, 1.0f - normalY * normalY)) + Vec3(0, normalY, 0);
            AddVertex(m, dir * radius + Vec3(0, y, 0), glm::normalize(n), {u, 1.0f - t});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and b lie next to each other on the upper ring, c and d below them. With 3
            // segments the stride is 4, so r = 1, s = 2 gives a = 6, b = 7, c = 10, d = 11, plus
            // base.
            const uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            const uint32_t b = a + 1, c = a + stride, d = a + stride + 1;
            const Vec3 outward = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
            // At a sphere's top the radius is 0, so a and b coincide and triangle a, b, d would
            // have no area; only a, d, c is added there.
            const bool degenerateTop = m.positions[a] == m.positions[b];
            const bool degenerateBottom = m.positions[c] == m.positions[d];
            if (!degenerateTop) AddOrientedTriangle(m, a, b, d, outward);
            if (!degenerateBottom) AddOrientedTriangle(m, a, d, c, outward);
        }
}

}  // namespace

// Orders the corners so that cross(b - a, c - a) points to the side of outward, which lets callers
// pass them in either order. Only the sign of the dot product counts, so outward need not be
// normalised. A missing submesh is created on demand.
void AddOrientedTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward,
                         int submesh) {
    if (mesh.submeshes.size() <= static_cast<size_t>(submesh))
        mesh.submeshes.resize(static_cast<size_t>(submesh) + 1);
    const Vec3& pa = mesh.positions[a];
    const Vec3 n = glm::cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
    auto& tris = mesh.submeshes[static_cast<size_t>(submesh)];
    if (glm::dot(n, outward) >= 0.0f)
        tris.insert(tris.end(), {a, b, c});
    else
        tris.insert(tris.end(), {a, c, b});
}

MeshPtr Mesh::Box(const Vec3& size) {
    MeshData m;
    const Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {kRight, kUp, kForward};
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.0f, -1.0f}) {
            // For i = 0 the faces sit at plus and minus h.x and are spanned by kUp and kForward.
            // Each face has its own four vertices, 24 in total, because corners shared between
            // faces would need three different normals.
            const Vec3 n = axes[i] * sign;
            const Vec3 u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
            const Vec3 c = n * h[i];
            const Vec3 du = u * h[(i + 1) % 3], dv = v * h[(i + 2) % 3];
            AddFace(m, c - du - dv, c + du - dv, c + du + dv, c - du + dv, n);
        }
    return Finish(std::move(m), "Box");
}

MeshPtr Mesh::Sphere(float radius, int segments, int rings) {
    MeshData m;
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    AddRevolution(m, segments, rings, [radius](float t) {
        // phi runs from 0 at the top pole to pi at the bottom, so t = 0.5 is the equator with full
        // radius and y = 0.
        const float phi = t * kPi;
        struct R {
            float radius, y, ny;
        };
        return R{radius * std::sin(phi), radius * std::cos(phi), std::cos(phi)};
    });
    return Finish(std::move(m), "Sphere");
}

MeshPtr Mesh::Capsule(float radius, float height, int segments, int rings) {
    MeshData m;
    segments = std::max(3, segments);
    rings = std::max(2, rings) & ~1;  // even, so that the equator splits the two hemispheres
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below twice
    // the radius is clamped to 0, which leaves a plain sphere.
    const float half = std::max(0.0f, height * 0.5f - radius);
    AddRevolution(m, segments, rings + 1, [&](float t) {
        // rings/2 steps of the top cap, one straight band, rings/2 steps of the bottom cap.
        const float steps = static_cast<float>(rings + 1);
        // k turns t back into a ring number. With rings = 4 there are 5 bands: k = 0 to 2 is the
        // top cap and k = 3 to 5 the bottom one. Rings 2 and 3 both have the full radius, at +half
        // and -half, so the band between them is the straight wall.
        const float k = t * steps;
        const float capSteps = static_cast<float>(rings) * 0.5f;
        struct R {
            float radius, y, ny;
        };
        if (k <= capSteps) {
            const float phi = k / capSteps * kPi * 0.5f;
            return R{radius * std::sin(phi), half + radius * std::cos(phi), std::cos(phi)};
        }
        const float kb = k - capSteps - 1.0f;
        const float phi = kPi * 0.5f + std::max(0.0f, kb) / capSteps * kPi * 0.5f;
        return R{radius * std::sin(phi), -half + radius * std::cos(phi), std::cos(phi)};
    });
    return Finish(std::move(m), "Capsule");
}

MeshPtr Mesh::Cylinder(float radius, float height, int segments) {
    MeshData m;
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    AddRevolution(m, segments, 1, [&](float t) {
        struct R {
            float radius, y, ny;
        };
        return R{radius, h - t * height, 0.0f};
    });
    // The caps get their own vertices because their normals point along Y while the wall's point
    // sideways. Each is a fan around a centre vertex; with 8 segments the wall has 18 vertices and
    // the caps 10 each.
    for (float sign : {1.0f, -1.0f}) {
        const Vec3 n{0, sign, 0};
        const uint32_t centre = AddVertex(m, n * h, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            const float ang = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
            AddVertex(m, {radius * std::sin(ang), sign * h, radius * std::cos(ang)}, n,
                      {0.5f + 0.5f * std::sin(ang), 0.5f + 0.5f * std::cos(ang)});
        }
        for (int s = 0; s < segments; ++s)
            AddOrientedTriangle(m, centre, first + static_cast<uint32_t>(s),
                                first + static_cast<uint32_t>(s) + 1, n);
    }
    return Finish(std::move(m), "Cylinder");
}

MeshPtr Mesh::Plane(const Vec2& size, int subdivisions) {
    MeshData m;
    // Zero or negative subdivisions still give one cell. With n = 2 there are 9 vertices and 8
    // triangles, and the first cell uses 0, 1, 4 and 0, 4, 3. size.y is the extent along Z.
    const int n = std::max(1, subdivisions);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(n);
            const float v = static_cast<float>(z) / static_cast<float>(n);
            AddVertex(m, {(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, kUp, {u, v});
        }
    const uint32_t stride = static_cast<uint32_t>(n + 1);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = static_cast<uint32_t>(z) * stride + static_cast<uint32_t>(x);
            AddOrientedTriangle(m, a, a + 1, a + stride + 1, kUp);
            AddOrientedTriangle(m, a, a + stride + 1, a + stride, kUp);
        }
    return Finish(std::move(m), "Plane");
}

MeshPtr Mesh::Quad(const Vec2& size) {
    MeshData m;
    const Vec2 h = size * 0.5f;
    // The normal is kBack, so the winding makes the quad face that way; Billboard's rotation
    // relies on this.
    AddFace(m, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, kBack);
    return Finish(std::move(m), "Quad");
}

}  // namespace eng
