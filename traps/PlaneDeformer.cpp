/*
 * Dents a mesh by pushing the vertices near a point, then lays a filler object over the dent.
 * Deform checks its input, gives the plane its own mesh copy, moves the vertices and hands over to
 * PlaceFiller, which trims the filler's segments at the plane's edges and lets HideCoveredSegments
 * settle overlaps. The shapes and blockers used on the way are gathered once, on first need.
 * PushDirection sets the orientation for dents, heights and fillers alike. Enabled planes are also
 * listed for Live.
 */
#include "traps/PlaneDeformer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Extensions.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "traps/DeformFiller.h"

namespace {

// A function-local static is built on first use, so planes may register at any point of start-up.
// The list holds raw pointers, so a plane must leave it before it dies.
std::vector<PlaneDeformer*>& LivePlanes() {
    static std::vector<PlaneDeformer*> planes;
    return planes;
}

bool Finite(const eng::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The part of `d` across the push direction `n` (unit): distances measured along the plane.
eng::Vec3 Across(const eng::Vec3& d, const eng::Vec3& n) {
    return d - n * glm::dot(d, n);
}

}  // namespace

const std::vector<PlaneDeformer*>& PlaneDeformer::Live() {
    return LivePlanes();
}

void PlaneDeformer::OnEnable() {
    auto& planes = LivePlanes();
    if (std::find(planes.begin(), planes.end(), this) == planes.end()) planes.push_back(this);
}

void PlaneDeformer::OnDisable() {
    auto& planes = LivePlanes();
    planes.erase(std::remove(planes.begin(), planes.end(), this), planes.end());
}

// Covers a plane destroyed without OnDisable having run; if it has, the erase finds nothing.
PlaneDeformer::~PlaneDeformer() {
    auto& planes = LivePlanes();
    planes.erase(std::remove(planes.begin(), planes.end(), this), planes.end());
}

void PlaneDeformer::Start() {
    CollectOwnShapes();
    fillers.reserve(static_cast<size_t>(std::max(0, maxFillers)));
}

// Each fault has its own bit in warned_, so a plane logs a given problem once while other problems
// can still be reported.
bool PlaneDeformer::WarnOnce(Fault f) {
    if (warned_ & f) return false;
    warned_ |= f;
    return true;
}

// Called from Start, Deform and DistanceTo, whichever comes first, so a distance query before
// Start still sees the shapes. Colliders added to the object later are not picked up.
void PlaneDeformer::CollectOwnShapes() const {
    if (shapesCollected_) return;
    shapesCollected_ = true;
    for (eng::Collider* c : gameObject().GetComponents<eng::Collider>()) shapes_.emplace_back(c);
    if (eng::Collider* b = planeBounds.get();
        b && std::none_of(shapes_.begin(), shapes_.end(), [&](auto& s) { return s.get() == b; }))
        shapes_.emplace_back(b);
}

void PlaneDeformer::CollectBlockers() {
    if (blockersCollected_) return;
    // Set even when planeBounds is missing, so the bounds must be assigned before the first dent
    // that gets this far.
    blockersCollected_ = true;
    // The blocking volumes standing on the plane: searched once, over the plane's extent and a little above.
    eng::Collider* b = planeBounds.get();
    if (!b) return;
    eng::Bounds area = b->bounds();
    area.extents += eng::Vec3(kTriggerMargin);
    area.extents.y += 1.0f;
    const eng::LayerMask mask = eng::LayerMask::GetMask({"Ignore Raycast", "Wall"});
    for (eng::Collider* s : eng::Physics::OverlapBox(area.center, area.extents, eng::Quat(1, 0, 0, 0), mask))
        if (s && s->gameObject().CompareTag("fillerTrigger")) blockers_.emplace_back(s);
}

eng::Vec3 PlaneDeformer::PushDirection() const {
    if (eng::Transform* a = deformAnchor.get()) return glm::normalize(a->forward());
    eng::MeshFilter* f = meshFilter.get();
    const eng::Transform& node = f ? f->transform() : transform();
    return -node.up();
}

eng::Vec3 PlaneDeformer::FootOnPlane(const eng::Vec3& point) const {
    return point + PushDirection() * HeightAbove(point);
}

// Signed distance from the plane through the mesh node's origin, positive on the side the push
// comes from. With the push straight down and the origin at y = 1, a point at y = 3 gives 2, and
// FootOnPlane moves it 2 along the push, to y = 1.
float PlaneDeformer::HeightAbove(const eng::Vec3& point) const {
    eng::MeshFilter* f = meshFilter.get();
    const eng::Vec3 origin = f ? f->transform().position() : transform().position();
    return -glm::dot(point - origin, PushDirection());
}

// With no active, enabled shape on the mask the result is the largest float, which reads as out of
// reach.
float PlaneDeformer::DistanceTo(const eng::Vec3& point, eng::LayerMask mask) const {
    CollectOwnShapes();
    float best = std::numeric_limits<float>::max();
    for (auto& s : shapes_) {
        eng::Collider* c = s.get();
        if (!c || !c->enabled() || !c->gameObject().activeInHierarchy() ||
            !mask.Contains(c->gameObject().layer()))
            continue;
        best = std::min(best, glm::length(eng::Physics::ClosestPointOnCollider(point, *c) - point));
    }
    return best;
}

const eng::MeshData* PlaneDeformer::mesh() const {
    eng::MeshFilter* f = meshFilter.get();
    return f ? f->mesh.get() : nullptr;
}

bool PlaneDeformer::EnsureOwnMesh() {
    eng::MeshFilter* f = meshFilter.get();
    if (!f || !f->mesh || f->mesh->positions.empty()) {
        if (WarnOnce(kNoMesh))
            eng::log::Warning("PlaneDeformer on \"{}\": no mesh to dent; its dents are skipped",
                              gameObject().name());
        return false;
    }
    // A mesh swapped in from outside fails this test; it is then copied afresh and verts reloaded
    // from it.
    if (own_ && f->mesh == own_) return true;
    // Always a copy: the primitive cache hands an identical description the same mesh, even one nobody else
    // holds right now.
    own_ = std::make_shared<eng::MeshData>(*f->mesh);
    own_->name += " (dented)";
    if (own_->normals.size() != own_->positions.size())
        own_->normals.assign(own_->positions.size(), eng::kUp);
    f->mesh = own_;
    verts = own_->positions;
    return true;
}

bool PlaneDeformer::Deform(const eng::Vec3& point, const eng::AssetRef<eng::Template>* deformFiller,
                           float radius, float strength) {
    // The negated comparison refuses a NaN radius too. A negative strength passes and pushes the
    // vertices the opposite way.
    if (!(radius > 0.0f) || !std::isfinite(radius) || strength == 0.0f || !std::isfinite(strength)) {
        if (WarnOnce(kBadSize))
            eng::log::Warning("PlaneDeformer on \"{}\": dent radius {} and strength {} cannot dent; skipped",
                              gameObject().name(), radius, strength);
        return false;
    }
    if (!Finite(point)) {
        if (WarnOnce(kBadPoint))
            eng::log::Warning("PlaneDeformer on \"{}\": a dent at a point that is not a number; skipped",
                              gameObject().name());
        return false;
    }
    eng::MeshFilter* f = meshFilter.get();
    const eng::Mat4 toWorld = f ? f->transform().localToWorldMatrix() : eng::Mat4(1.0f);
    const glm::mat3 linear(toWorld);
    // The matrix is inverted below, which needs a determinant away from zero. Without a mesh
    // filter the identity passes here and EnsureOwnMesh reports the missing mesh.
    if (std::abs(glm::determinant(linear)) < 1e-12f) {
        if (WarnOnce(kFlatScale))
            eng::log::Warning("PlaneDeformer on \"{}\": the mesh node is scaled flat; its dents are skipped",
                              gameObject().name());
        return false;
    }
    if (!EnsureOwnMesh()) return false;
    if (!deformAnchor.get() && WarnOnce(kNoAnchor))
        eng::log::Warning("PlaneDeformer on \"{}\": no deform anchor; dents push along the plane's down axis",
                          gameObject().name());
    CollectOwnShapes();
    CollectBlockers();

    const glm::mat3 toLocal = glm::inverse(linear);
    const eng::Vec3 p = eng::Vec3(glm::inverse(toWorld) * eng::Vec4(point, 1.0f));
    // The world push, carried into mesh space: a vertex moves by exactly this much in the world.
    const eng::Vec3 push = toLocal * (PushDirection() * strength);
    const float r2 = radius * radius;
    bool moved = false;
    // Distances are taken in world units, so the dent stays round on an unevenly scaled node.
    // Every vertex strictly inside the radius moves by the full push, with no falloff towards the
    // rim.
    for (eng::Vec3& v : verts) {
        const eng::Vec3 d = linear * (v - p);
        if (glm::dot(d, d) < r2) {
            v += push;
            moved = true;
        }
    }
    // A radius that holds no vertex leaves no dent, no filler and no count.
    if (!moved) return false;
    std::copy(verts.begin(), verts.end(), own_->positions.begin());
    own_->RecalculateNormals();
    own_->RecalculateBounds();
    ++dents_;
    PlaceFiller(point, deformFiller, radius);
    return true;
}

DeformFiller* PlaneDeformer::PlaceFiller(const eng::Vec3& point,
                                         const eng::AssetRef<eng::Template>* deformFiller, float radius) {
    eng::MeshFilter* f = meshFilter.get();
    if (!f || maxFillers <= 0 || (!deformFiller && !ownFiller.loaded())) return nullptr;
    eng::Transform& node = f->transform();
    // The oldest filler moves to the new dent once the plane holds its most.
    fillers.erase(std::remove_if(fillers.begin(), fillers.end(), [](auto& w) { return !w.get(); }),
                  fillers.end());
    DeformFiller* filler = nullptr;
    if (static_cast<int>(fillers.size()) >= maxFillers) {
        filler = fillers.front().get();
        // Keeps the list ordered from oldest to newest: a b c becomes b c a, and b is the next to
        // move.
        std::rotate(fillers.begin(), fillers.begin() + 1, fillers.end());
        // Segments hidden to suit the old dent must show again before the trimming below.
        filler->ShowAllSegments();
    } else {
        if (ownFiller.loaded()) deformFiller = &ownFiller;
        eng::GameObject* copy = deformFiller ? deformFiller->Instantiate(&node) : nullptr;
        filler = copy ? copy->GetComponentInChildren<DeformFiller>(true) : nullptr;
        if (!filler) {
            if (copy) world().Destroy(copy);
            if (WarnOnce(kNoFiller))
                eng::log::Warning(
                    "PlaneDeformer on \"{}\": the \"deformFiller\" template is missing or has no "
                    "DeformFiller; dents get no fillers",
                    gameObject().name());
            return nullptr;
        }
        fillers.emplace_back(filler);
    }
    // Sized in the world: the filler spans `radius` world units whatever the node's scale.
    eng::Transform& t = filler->transform();
    const eng::Vec3 push = PushDirection();
    // LookRotation needs a second axis that is not parallel to the push; above 0.99 the two are
    // within about 8 degrees, so the node's right is used.
    const eng::Vec3 hint = std::abs(glm::dot(push, node.forward())) < 0.99f ? node.forward() : node.right();
    t.SetPositionAndRotation(point - eng::kUp * kFillerDepth, eng::LookRotation(push, hint));
    // With radius 3 on a node scaled by 2 the local scale is 1.5. The lower limit prevents a
    // division by zero.
    const eng::Vec3 nodeScale = glm::max(glm::abs(node.lossyScale()), eng::Vec3(1e-6f));
    t.SetLocalScale(eng::Vec3(radius) / nodeScale);

    eng::Collider* bounds = planeBounds.get();
    if (!bounds && WarnOnce(kNoBounds))
        eng::log::Warning("PlaneDeformer on \"{}\": no plane bounds; fillers are not trimmed at its edges",
                          gameObject().name());
    // Segments are tested at their world positions, so this has to follow the placement and
    // scaling above.
    for (auto& s : filler->fillerSegments) {
        eng::Transform* seg = s.get();
        if (seg && bounds && !Core::Extensions::IsInsideCollider(*bounds, seg->position()))
            seg->gameObject().SetActive(false);
    }
    HideCoveredSegments(*filler, point, radius);
    return filler;
}

void PlaneDeformer::HideCoveredSegments(DeformFiller& newest, const eng::Vec3& point, float radius) {
    // Blocking volumes (a rock on the sand) keep the new filler's segments out of them.
    for (auto& w : blockers_) {
        eng::Collider* s = w.get();
        if (!s || !s->enabled() || !s->gameObject().activeInHierarchy()) continue;
        if (glm::length(eng::Physics::ClosestPointOnCollider(point, *s) - point) > radius + kTriggerMargin)
            continue;
        for (auto& seg : newest.fillerSegments)
            if (eng::Transform* t = seg.get(); t && Core::Extensions::IsInsideCollider(*s, t->position()))
                t->gameObject().SetActive(false);
    }
    // Older fillers' segments under the new dent go, measured along the plane.
    const eng::Vec3 n = PushDirection();
    for (auto& w : fillers) {
        DeformFiller* older = w.get();
        // The newest filler is itself in the list and must keep its segments.
        if (!older || older == &newest) continue;
        for (auto& seg : older->fillerSegments) {
            eng::Transform* t = seg.get();
            if (!t || !t->gameObject().activeSelf()) continue;
            // Only the offset along the plane counts: with the push straight down, (3, -2, 4)
            // becomes (3, 0, 4), length 5, so a radius of 6 hides the segment.
            const eng::Vec3 d = Across(t->position() - point, n);
            if (glm::dot(d, d) < radius * radius) t->gameObject().SetActive(false);
        }
    }
}
