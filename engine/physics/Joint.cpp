/*
 * Keeps a joint registered with the physics world while its component is enabled, and tells that
 * world when a property changes. Enabling finds the world through the engine's modules; later
 * calls go through entry_, so they do nothing once that handle no longer resolves.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletDetail.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

Joint::~Joint() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

void Joint::OnEnable() {
    Engine* e = world().engine();
    if (PhysicsWorld* w = e ? e->GetModule<PhysicsWorld>() : nullptr)
        w->Register(*this);
    else
        log::Warning("Joint on '{}': the engine has no PhysicsWorld module; the joint does nothing",
                     gameObject().name());
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

bool Joint::connected() const {
    PhysicsWorld::Impl* m = PhysicsWorld::Impl::Of(entry_);
    return m && m->RecOf(*this);
}

void Joint::Changed() {
    // The stored frame came from the old properties, so it stops counting as fixed even when no
    // live entry is there to be marked.
    framesFixed_ = false;
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->MarkChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed();
}

void Joint::SetAnchor(const Vec3& a) {
    anchor_ = a;
    Changed();
}

void Joint::SetAxis(const Vec3& a) {
    // The dot product is the squared length, so axes shorter than 1e-6 are refused; normalising a
    // zero one would give NaN.
    if (glm::dot(a, a) < 1e-12f) {
        log::Warning("Joint on '{}': a zero axis has no direction; kept the previous axis",
                     gameObject().name());
        return;
    }
    axis_ = glm::normalize(a);
    Changed();
}

void Joint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed();
}

}  // namespace eng
