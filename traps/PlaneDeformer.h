#pragma once
// PlaneDeformer: a flat, finely divided mesh (sand, snow) whose vertices a dent pushes along the push
// direction inside a circle, with a filler piece laid into each dent.
//
// Everything is measured in the world and carried into the mesh's own space: a dent at world `point` of
// radius r moves every vertex whose world distance from the point is below r (strictly) by
// `deformAnchor`'s forward axis x strength in world units, whatever the mesh node's position, rotation and
// scale. The deepest a vertex can go under a point is therefore r: dents at the same spot stop deepening.
// A dent that moved anything writes the positions back, recomputes the normals (the light shows the dent)
// and the bounds (culling), and bumps the mesh's version so the renderer uploads it once; a dent that moved
// nothing changes nothing.
//
// The mesh is copied on the first dent, so a mesh shared with other floors (the primitive meshes are shared
// by every identical description) is never edited. The fillers: at most `maxFillers` per plane; past that
// the oldest one is moved to the new dent. Filler segments outside `planeBounds`, inside a shape tagged
// "fillerTrigger" near the plane (on "Ignore Raycast" or "Wall"), or of older fillers under the new dent are
// hidden. Dents are permanent for the scene (no reset).
//
// Bad data (no mesh, a zero radius or strength, a flat scale, a point that is not a number) gives one
// warning per plane and kind and the dent is skipped; a missing anchor pushes along the mesh node's down
// axis, a missing filler template dents without fillers. After the first dent and the first `maxFillers`
// fillers, a dent allocates nothing.
//
// Lifetime: a component of the level; live planes are listed class-wide for the finger and the zones.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Object.h"

namespace eng {
class Collider;
class MeshFilter;
class Template;
class Transform;
}  // namespace eng

class DeformFiller;

class PlaneDeformer : public eng::Component {
public:
    // Editor data.
    eng::WeakRef<eng::MeshFilter> meshFilter;
    eng::WeakRef<eng::Collider> planeBounds;
    eng::WeakRef<eng::Transform> deformAnchor;
    int maxFillers = 32;
    // This plane's own filler (snow fills with snow); when none, the one each dent is given.
    eng::AssetRef<eng::Template> ownFiller;
    // The plane's fillers, oldest first.
    std::vector<eng::WeakRef<DeformFiller>> fillers;
    // The working copy of the mesh's vertices (mesh space), taken with the mesh's copy at the first dent.
    std::vector<eng::Vec3> verts;

    static constexpr float kFillerDepth = 0.15f;    // fillers lie this far under the dent's point (world up)
    static constexpr float kTriggerMargin = 0.05f;  // blocking volumes this close to the dent count

    // Dents at world `point`; returns whether any vertex moved. `deformFiller` may be null (no filler).
    bool Deform(const eng::Vec3& point, const eng::AssetRef<eng::Template>* deformFiller, float radius,
                float strength);
    // Lays a filler into the dent at `point` (a new one, or the oldest once the plane holds maxFillers).
    DeformFiller* PlaceFiller(const eng::Vec3& point, const eng::AssetRef<eng::Template>* deformFiller,
                              float radius);

    // The world push direction (unit): the anchor's forward, else the mesh node's down axis.
    eng::Vec3 PushDirection() const;
    // The foot of world `point` on the plane's undented surface, along the push direction, and how far the
    // point stands above that surface (against the push; negative below it).
    eng::Vec3 FootOnPlane(const eng::Vec3& point) const;
    float HeightAbove(const eng::Vec3& point) const;
    // The shortest world distance from `point` to one of the plane's own shapes on `mask`, or a huge number.
    float DistanceTo(const eng::Vec3& point, eng::LayerMask mask) const;
    // The mesh this plane draws (its own copy after the first dent).
    const eng::MeshData* mesh() const;
    int dentCount() const { return dents_; }

    // The enabled planes of every world, in the order they were enabled.
    static const std::vector<PlaneDeformer*>& Live();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    ~PlaneDeformer() override;

private:
    enum Fault : uint32_t {
        kNoMesh = 1,
        kBadSize = 2,
        kFlatScale = 4,
        kBadPoint = 8,
        kNoAnchor = 16,
        kNoFiller = 32,
        kNoBounds = 64
    };
    bool WarnOnce(Fault f);
    bool EnsureOwnMesh();
    void CollectOwnShapes() const;
    void CollectBlockers();
    void HideCoveredSegments(DeformFiller& newest, const eng::Vec3& point, float radius);

    std::shared_ptr<eng::MeshData> own_;
    // The plane's own shapes, gathered at the first question (whichever comes first of its Start, a zone's
    // Start or a dent), and the "fillerTrigger" shapes over it, searched at its first dent.
    mutable std::vector<eng::WeakRef<eng::Collider>> shapes_;
    mutable bool shapesCollected_ = false;
    std::vector<eng::WeakRef<eng::Collider>> blockers_;
    bool blockersCollected_ = false;
    uint32_t warned_ = 0;
    int dents_ = 0;
};
