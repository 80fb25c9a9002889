#pragma once
// A texture layout for decal colour maps: every surface of the mesh gets texels of its own.
//
// Primitive meshes reuse the whole texture square on every face (a box's six faces all span UV 0..1), which
// is right for a tiled main texture but wrong for a decal map: a mark painted on one face would show on each
// face that shares its texels. When a painted object's layout overlaps, the decals manager gives the object
// its own copy of the mesh laid out by Unwrap: triangles are grouped by the axis their normal points along
// most (six charts: +x, -x, +y, -y, +z, -z), each chart is projected flat onto its axis plane at the object's
// world scale, and the charts are packed side by side into the unit square (tallest first, in shelves, with
// a gap between them), so texels are square and equally dense over the whole object. Plain functions.
#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace DecalLayout {

// Whether two triangles of the mesh cover the same texels (checked on a coarse grid of the UV square).
bool Overlaps(const eng::MeshData& mesh);

// A copy of `mesh` with the chart layout above, for an object scaled by `scale` in the world. Vertices are
// split where charts meet; positions, normals, colours and sub-meshes keep their meaning.
eng::MeshData Unwrap(const eng::MeshData& mesh, const eng::Vec3& scale);

}  // namespace DecalLayout
