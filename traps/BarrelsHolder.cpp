/*
 * Holds a rack of barrels still, then hands them to physics with one push. Start records each
 * barrel's world pose in savedTransform_, which runs parallel to barrels by index. LethalZones and
 * ResetPuzzle both work from those records, so the lane is measured from where the rack stood even
 * after the barrels have rolled away. One activation passes until ResetPuzzle clears isDone_.
 */
#include "traps/BarrelsHolder.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "traps/RestingBodies.h"
#include "traps/TrapEffects.h"

void BarrelsHolder::Start() {
    savedTransform_.clear();
    for (auto& b : barrels) {
        eng::Rigidbody* body = b.get();
        // A missing barrel still gets an empty entry, which keeps the two lists in step.
        savedTransform_.push_back(body ? SerializedTransformInfo::FromWorld(body->transform())
                                       : SerializedTransformInfo{});
        if (body) body->SetKinematic(true);
    }
    recorded_ = true;
}

void BarrelsHolder::ActivateTrap() {
    if (isDone_) return;
    isDone_ = true;
    // A listener of the event may destroy this trap, so nothing of it is touched afterwards until
    // the weak reference has been checked.
    eng::WeakRef<BarrelsHolder> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("barrels_roll");
    RequestResetDelay(kResetDelay);
    const eng::Transform* dir = forceDirection ? forceDirection.get() : &transform();
    const eng::Vec3 push = dir->forward() * barrelsForce;
    for (auto& b : barrels) {
        eng::Rigidbody* body = b.get();
        if (!body) continue;
        body->SetKinematic(false);
        body->WakeUp();
        // A velocity change ignores mass: at the default force of 4, light and heavy barrels alike
        // gain 4 m/s. The body must be dynamic by now to take it.
        body->AddForce(push, eng::ForceMode::VelocityChange);
        traps::WakeBodiesOn(*body);
    }
}

std::vector<LethalZone> BarrelsHolder::LethalZones() const {
    const eng::Transform& self = transform();
    eng::Vec3 push = forceDirection ? forceDirection->forward() : self.forward();
    push.y = 0.0f;
    // A direction pointing straight up or down leaves no heading once flattened, and normalising
    // it would divide by about zero.
    if (glm::length(push) < 1e-3f) return TrapBase::LethalZones();
    push = glm::normalize(push);
    const eng::Vec3 side = glm::normalize(glm::cross(eng::Vec3(0, 1, 0), push));
    float alongMin = 1e9f, alongMax = -1e9f, sideMin = 1e9f, sideMax = -1e9f, top = -1e9f;
    bool any = false;
    for (size_t i = 0; i < barrels.size(); ++i) {
        const eng::Rigidbody* body = barrels[i].get();
        if (!body) continue;
        eng::Bounds b = traps::ShapesBounds(body->gameObject());
        // Moves the box back to the start: for a barrel now 3 m down the lane, the centre shifts 3
        // m back.
        if (recorded_ && i < savedTransform_.size())
            b.center += savedTransform_[i].savedPosition - body->transform().position();
        // The box's reach along and across the lane.
        const float along = glm::dot(b.center, push), across = glm::dot(b.center, side);
        // Projects the box's half size onto the lane: for push (0.6, 0, 0.8) and extents 0.5 and
        // 1.0 in x and z, the reach is 0.3 + 0.8 = 1.1.
        const float reachAlong = std::abs(push.x) * b.extents.x + std::abs(push.z) * b.extents.z;
        const float reachAcross = std::abs(side.x) * b.extents.x + std::abs(side.z) * b.extents.z;
        alongMin = std::min(alongMin, along - reachAlong);
        alongMax = std::max(alongMax, along + reachAlong);
        sideMin = std::min(sideMin, across - reachAcross);
        sideMax = std::max(sideMax, across + reachAcross);
        top = std::max(top, b.max().y);
        any = true;
    }
    if (!any) return TrapBase::LethalZones();
    alongMax += kRollLength;
    const float floor = self.position().y;
    LethalZone z;
    z.victims = traps::StrikeVictims();
    z.rotation = eng::LookRotation(push);
    z.halfExtents = {(sideMax - sideMin) * 0.5f, std::max(top - floor, 0.1f) * 0.5f,
                     (alongMax - alongMin) * 0.5f};
    // push and side are perpendicular unit vectors in the ground plane, so the two midpoints add
    // up to a world x and z. The height is filled in next.
    z.center = push * ((alongMin + alongMax) * 0.5f) + side * ((sideMin + sideMax) * 0.5f);
    z.center.y = (floor + top) * 0.5f;
    return {z};
}

void BarrelsHolder::ResetPuzzle() {
    if (recorded_)
        for (size_t i = 0; i < barrels.size() && i < savedTransform_.size(); ++i) {
            eng::Rigidbody* body = barrels[i].get();
            if (!body) continue;
            body->SetVelocity(eng::Vec3(0.0f));
            body->SetAngularVelocity(eng::Vec3(0.0f));
            body->SetKinematic(true);
            savedTransform_[i].ApplyWorld(body->transform());
        }
    isDone_ = false;
}
