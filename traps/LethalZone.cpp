/*
 * Builds the boxes that tell where traps kill, and tests points and shapes against them.
 * LethalZonesOf picks the source for a target; for loose lethal parts, KillPartZones measures each
 * part with ShapesBounds and extends the box downwards with FallZone.
 */
#include "traps/LethalZone.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "traps/KillOnInteract.h"
#include "traps/TrapBase.h"
#include "traps/WaterTower.h"

// The point is turned into the box's own axes, so three comparisons settle it. A negative margin
// larger than a half extent leaves nothing inside: 0.5 with -0.6 gives -0.1, below every absolute
// value.
bool LethalZone::Contains(const eng::Vec3& p, float margin) const {
    const eng::Vec3 local = glm::inverse(rotation) * (p - center);
    const eng::Vec3 half = halfExtents + eng::Vec3(margin);
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

std::vector<eng::Collider*> LethalZone::Overlap(float margin) const {
    return eng::Physics::OverlapBox(center, glm::max(halfExtents + eng::Vec3(margin), eng::Vec3(0.05f)),
                                    rotation, victims);
}

namespace traps {

eng::LayerMask StrikeVictims() {
    return eng::LayerMask::GetMask({"Enemy", "Hostage"});
}

LethalZone ShapeZone(const eng::Collider& shape, eng::LayerMask victims) {
    LethalZone z;
    z.victims = victims;
    // Only a box collider keeps its turn. The abs keeps the half extents positive under a mirrored
    // scale: size 2 at scale -3 gives 3.
    if (const auto* box = dynamic_cast<const eng::BoxCollider*>(&shape)) {
        shape.ShapePose(z.center, z.rotation);
        z.halfExtents = box->size() * glm::abs(shape.transform().lossyScale()) * 0.5f;
        return z;
    }
    const eng::Bounds b = shape.bounds();
    z.center = b.center;
    z.halfExtents = b.extents;
    return z;
}

// The depth counts from the top of the box, not its underside: with the top at y = 15 the centre
// is at 9 and the zone spans 3 to 15.
LethalZone FallZone(const eng::Bounds& box, const eng::Quat& yaw) {
    LethalZone z;
    z.victims = StrikeVictims();
    const float top = box.max().y;
    z.center = {box.center.x, top - kFallDepth * 0.5f, box.center.z};
    z.halfExtents = {box.extents.x + kFallSpread, kFallDepth * 0.5f, box.extents.z + kFallSpread};
    z.rotation = yaw;
    return z;
}

eng::Bounds ShapesBounds(const eng::GameObject& object) {
    eng::Bounds b;
    bool any = false;
    for (eng::Collider* c : object.GetComponents<eng::Collider>()) {
        const eng::Bounds cb = c->bounds();
        // The first box replaces the default one, which would otherwise be merged into the result.
        if (!any) {
            b = cb;
            any = true;
        } else {
            b.Encapsulate(cb.min());
            b.Encapsulate(cb.max());
        }
    }
    if (!any) {
        b.center = object.transform().position();
        b.extents = eng::Vec3(0.5f);
    }
    return b;
}

std::vector<LethalZone> KillPartZones(const eng::GameObject& object) {
    std::vector<LethalZone> out;
    for (KillOnInteract* k : object.GetComponentsInChildren<KillOnInteract>(true))
        if (k->interactType != KillOnInteract::InteractType::OnActivation)
            out.push_back(FallZone(ShapesBounds(k->gameObject())));
    return out;
}

std::vector<LethalZone> LethalZonesOf(const eng::GameObject& target) {
    // The first source found decides, even if its list is empty.
    if (const auto* trap = target.GetComponent<TrapBase>()) return trap->LethalZones();
    if (const auto* tower = target.GetComponent<WaterTower>()) return tower->LethalZones();
    return KillPartZones(target);
}

}  // namespace traps
