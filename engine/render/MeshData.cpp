/*
 * Derives data from a mesh's vertex arrays: boxes, smooth normals, one flat index list, and a
 * merge of two meshes. Bounds and normals are rebuilt from the positions only on request, so code
 * that edits positions has to ask for them. Append ends with the bounds pass, which also raises
 * the version.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

namespace eng {

void Bounds::Encapsulate(const Vec3& p) {
    const Vec3 mn = glm::min(min(), p), mx = glm::max(max(), p);
    *this = FromMinMax(mn, mx);
}

bool Bounds::Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

std::vector<uint32_t> MeshData::AllIndices() const {
    std::vector<uint32_t> all;
    for (auto& s : submeshes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void MeshData::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    Vec3 mn = positions[0], mx = positions[0];
    for (auto& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds = Bounds::FromMinMax(mn, mx);
    MarkChanged();
}

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0.0f));
    for (auto& s : submeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
            if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
            // Clockwise triangles face the viewer in this left-handed frame.
            const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // The cross product is twice the triangle's area long, so adding it unnormalised gives
            // a triangle of area 3 three times the say of one of area 1.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    // A vertex used by no triangle sums to zero and takes kUp, which avoids dividing by zero.
    for (auto& n : normals) {
        const float l = glm::length(n);
        n = l > 1e-12f ? n / l : kUp;
    }
    MarkChanged();
}

void MeshData::Append(const MeshData& o, const Mat4& m, int submesh) {
    const auto base = static_cast<uint32_t>(positions.size());
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    // Read before the loop, while an empty target still looks empty; such a target accepts
    // normals.
    const bool hadNormals = !normals.empty() || positions.empty();
    for (size_t i = 0; i < o.positions.size(); ++i) {
        positions.push_back(Vec3(m * Vec4(o.positions[i], 1.0f)));
        if (hadNormals) normals.push_back(i < o.normals.size() ? glm::normalize(nm * o.normals[i]) : kUp);
        if (!o.uvs.empty() || !uvs.empty()) {
            // Pads earlier vertices that had no UVs; minus one because this vertex's position is
            // already stored.
            uvs.resize(positions.size() - 1, Vec2(0.0f));
            uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2(0.0f));
        }
        if (!o.colors.empty() || !colors.empty()) {
            colors.resize(positions.size() - 1, Color::White());
            colors.push_back(i < o.colors.size() ? o.colors[i] : Color::White());
        }
    }
    if (submeshes.size() <= static_cast<size_t>(submesh)) submeshes.resize(static_cast<size_t>(submesh) + 1);
    for (auto& s : o.submeshes)
        for (uint32_t idx : s) submeshes[static_cast<size_t>(submesh)].push_back(base + idx);
    RecalculateBounds();
}

}  // namespace eng
