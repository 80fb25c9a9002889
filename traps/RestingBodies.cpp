/*
 * Finds the dynamic bodies around a support's solid shapes with box queries, gathers them without
 * repeats, then wakes and counts them.
 */
#include "traps/RestingBodies.h"

#include <algorithm>
#include <vector>

#include "characters/Ragdoll.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshData.h"
#include "engine/scene/GameObject.h"

namespace traps {

namespace {

void AddOnce(std::vector<eng::Rigidbody*>& list, eng::Rigidbody* body) {
    // One body can turn up through several shapes, and a repeat would inflate the count that is
    // returned.
    if (body && std::find(list.begin(), list.end(), body) == list.end()) list.push_back(body);
}

}  // namespace

int WakeBodiesOn(eng::Rigidbody& support) {
    std::vector<eng::Rigidbody*> found;
    for (eng::Collider* own : support.gameObject().GetComponentsInChildren<eng::Collider>()) {
        // A child collider may belong to another body; only solid shapes carried by the support
        // itself count.
        if (!own->enabled() || own->isTrigger() || own->attachedRigidbody() != &support) continue;
        const eng::Bounds b = own->bounds();
        // The margin grows the box on every side: a half height of 0.1 becomes 0.25.
        const eng::Vec3 half = b.extents + eng::Vec3(kRestingMargin);
        for (eng::Collider* c :
             eng::Physics::OverlapBox(b.center, half, eng::Quat(1, 0, 0, 0), eng::LayerMask::All(),
                                      eng::QueryTriggerInteraction::Ignore)) {
            eng::Rigidbody* body = c->attachedRigidbody();
            if (!body || body == &support || body->isKinematic()) continue;
            if (Ragdoll* r = c->GetComponentInParent<Ragdoll>()) {
                // Bones outside the box are added too, so the ragdoll does not stay half asleep.
                for (auto& bone : r->allRagdollBodyParts) AddOnce(found, bone.get());
            } else {
                AddOnce(found, body);
            }
        }
    }
    int woken = 0;
    for (eng::Rigidbody* body : found) {
        if (body == &support || body->isKinematic()) continue;
        body->WakeUp();
        ++woken;
    }
    return woken;
}

}  // namespace traps
