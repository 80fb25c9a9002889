#pragma once
// Procedural primitives for props, effects and tests, built as shared MeshData.
//
// Every primitive is centred on the origin (the plane and quad lie at y = 0 and z = 0), has outward normals,
// UVs in 0..1, white vertex colours and CLOCKWISE front faces as seen from outside (the engine's winding:
// cross(b - a, c - a) points at the viewer). Boxes and cylinders' caps are flat-shaded; spheres and capsules
// have smooth normals at a deliberately low segment count for the low-poly look. The results are fresh
// objects owned by the caller; not thread-safe only in the sense that MeshData itself is plain data.
#include "engine/render/MeshData.h"

namespace eng {

class Mesh {
public:
    static MeshPtr Box(const Vec3& size = Vec3(1.0f));
    static MeshPtr Sphere(float radius = 0.5f, int segments = 16, int rings = 10);
    // Total height includes the two hemispheres, along Y.
    static MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int rings = 8);
    // Along Y.
    static MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16);
    // In the XZ plane facing +Y, subdivided into `subdivisions`² cells (water uses the extra vertices).
    static MeshPtr Plane(const Vec2& size = Vec2(10.0f), int subdivisions = 1);
    // In the XY plane facing -Z (towards a camera looking down +Z).
    static MeshPtr Quad(const Vec2& size = Vec2(1.0f));
};

// Adds the triangle (a, b, c) to `submesh`, reversing it if its winding does not face `outward`.
void AddOrientedTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward,
                         int submesh = 0);

}  // namespace eng
