/*
 * Keeps a joint registered with the engine's PhysicsWorld while it is enabled, and passes property
 * edits on to it. The setters store their value and then go through Changed, which drops the fixed
 * joint frames and marks the joint with the physics module if there is one.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

Joint::~Joint() {
    if (physics_) physics_->Unregister(*this);
}

void Joint::OnEnable() {
    Engine* e = world().engine();
    physics_ = e ? e->GetModule<PhysicsWorld>() : nullptr;
    if (physics_)
        physics_->Register(*this);
    else
        log::Warning("Joint on '{}': the engine has no PhysicsWorld module; the joint does nothing",
                     gameObject().name());
}

void Joint::OnDisable() {
    if (physics_) physics_->Unregister(*this);
    // Cleared so that the destructor, which tests this pointer, does not unregister the joint
    // again.
    physics_ = nullptr;
}

void Joint::Changed() {
    framesFixed_ = false;
    if (physics_) physics_->MarkChanged(*this);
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
    // Squared length: axes shorter than 1e-6 are refused, since normalize would divide by almost
    // zero.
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
