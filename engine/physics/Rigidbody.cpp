/*
 * Keeps a rigid body's settings and motion, and passes them to the matching Bullet body whenever
 * one exists. A setter stores its value first, then either writes it into the live body through
 * ApplySettings or has StructureChanged tell the physics world that the body no longer fits. The
 * body is looked up again on each call. Without one, velocity changes collect in the stored
 * velocities and forces in the pending sums. Velocity and pose reads prefer the live body and fall
 * back to the stored values or the transform.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletDetail.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

using detail::FromBt;
using detail::ToBt;

namespace {

// Drag as the level designers set it (v' = v / (1 + drag * dt) each step) turned into Bullet's damping
// (v' = v * (1 - d)^dt) for the fixed step, so both give the same slowdown per step.
float DampingFor(float drag, float step) {
    // No drag means no damping, and this also keeps a zero step out of the division below.
    if (drag <= 0.0f || step <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * step);
    // With drag 1 and a step of 0.02, perStep is 1 / 1.02 = 0.980. Raised to the power 50 that is
    // about 0.37, so the damping is about 0.63. Bullet then applies 0.37^0.02 per step, which is
    // 0.980 again.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / step), 0.0f, 1.0f);
}

// Bullet multiplies linear or angular changes by these factors per axis, so a set freeze bit
// becomes 0 and a clear one 1. A mask holding just the x bit gives (0, 1, 1).
btVector3 Factors(uint32_t c, uint32_t x, uint32_t y, uint32_t z) {
    return btVector3((c & x) ? 0.0f : 1.0f, (c & y) ? 0.0f : 1.0f, (c & z) ? 0.0f : 1.0f);
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

// A missing engine or module leaves the component enabled but without a body. Its setters still
// store their values, and the calls below take their no-body paths.
void Rigidbody::OnEnable() {
    Engine* e = world().engine();
    if (PhysicsWorld* w = e ? e->GetModule<PhysicsWorld>() : nullptr)
        w->Register(*this);
    else
        log::Warning("Rigidbody on '{}': the engine has no PhysicsWorld module; the body does not move",
                     gameObject().name());
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

// For changes that are not written into the live body here: kinematic state, collision detection
// on or off, its mode, and the centre of mass. An unregistered component has nothing to mark, and
// the stored value is enough.
void Rigidbody::StructureChanged() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->MarkChanged(*this);
}

detail::Body* Rigidbody::LiveBody() const {
    PhysicsWorld::Impl* m = PhysicsWorld::Impl::Of(entry_);
    return m ? m->BodyOf(*this) : nullptr;
}

// Settings that Bullet can change on a live body without rebuilding it.
void Rigidbody::ApplySettings() {
    PhysicsWorld::Impl* m = PhysicsWorld::Impl::Of(entry_);
    detail::Body* body = m ? m->BodyOf(*this) : nullptr;
    // Nothing is lost by leaving here, because the callers have already stored their values in the
    // members.
    if (!body || !body->rigid()) return;
    btRigidBody& b = *body->rigid();
    // The damping computed from this step matches that step length only, so a different fixed step
    // needs this method to run again.
    const float step = world().time().fixedDeltaTime();
    b.setDamping(DampingFor(drag_, step), DampingFor(angularDrag_, step));
    b.setLinearFactor(Factors(constraints_, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
    b.setAngularFactor(Factors(constraints_, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
    // The threshold is energy per unit mass, v²/2, so the matching speed is sqrt(2 * threshold).
    // The default 0.005 gives 0.1, and so limits of 0.8 linear and 1.0 angular. A threshold of 0
    // gives limits no speed can fall below.
    const float v = std::sqrt(2.0f * std::max(0.0f, sleepThreshold_));
    b.setSleepingThresholds(8.0f * v, 10.0f * v);
    // The flag and the gravity value must change together. Without the flag, a later gravity
    // change on the Bullet world would overwrite the zero set on this body.
    if (useGravity_) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(ToBt(m->owner.gravity()));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    // A kinematic body is not interpolated, whatever mode is stored, so a change to either value
    // has to reach this line.
    body->interpolate = !isKinematic_ && interpolation_ == RigidbodyInterpolation::Interpolate;
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused too; infinity needs its own test.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        log::Warning("Rigidbody on '{}': mass {} must be above 0; kept {}", gameObject().name(), mass, mass_);
        return;
    }
    mass_ = mass;
    detail::Body* const body = LiveBody();
    // Inertia depends on both mass and shape, so it is recomputed with the mass, and the
    // world-space tensor is refreshed from it. A kinematic body just stores the new mass, since
    // Bullet treats it as having infinite mass.
    if (body && body->rigid() && !isKinematic_) {
        btVector3 inertia(0, 0, 0);
        body->rigid()->getCollisionShape()->calculateLocalInertia(mass, inertia);
        body->rigid()->setMassProps(mass, inertia);
        body->rigid()->updateInertiaTensor();
    }
}

void Rigidbody::SetDrag(float drag) {
    // The argument order matters: with 0 first, NaN as well as a negative drag ends up as 0.
    drag_ = std::max(0.0f, drag);
    ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    ApplySettings();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplySettings();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    detail::Body* const body = LiveBody();
    // While a body is live, its velocities are newer than the stored ones. They are copied out
    // before the change is marked, so the motion is not lost with the old body.
    if (body && body->rigid()) {
        velocity_ = FromBt(body->rigid()->getLinearVelocity());
        angularVelocity_ = FromBt(body->rigid()->getAngularVelocity());
    }
    isKinematic_ = kinematic;
    StructureChanged();
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detect == detectCollisions_) return;
    detectCollisions_ = detect;
    StructureChanged();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
    detail::Body* const body = LiveBody();
    interpolation_ = mode;
    if (body && body->rigid()) {
        // Both ends of the blend start at the current pose; otherwise the first interpolated
        // frames could blend from an outdated one.
        body->prevPose = body->curPose = body->rigid()->getWorldTransform();
    }
    ApplySettings();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (mode == ccd_) return;
    ccd_ = mode;
    StructureChanged();
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    constraints_ = constraints;
    ApplySettings();
}

void Rigidbody::SetSleepThreshold(float threshold) {
    sleepThreshold_ = std::max(0.0f, threshold);
    ApplySettings();
}

Vec3 Rigidbody::centerOfMass() const {
    detail::Body* const body = LiveBody();
    // A custom centre wins even before a body exists. Otherwise the offset comes from the built
    // body, and is zero until there is one.
    if (customCenterOfMass_) return centerOfMass_;
    if (body) return FromBt(body->comOffset.getOrigin());
    return Vec3(0.0f);
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    StructureChanged();
}

void Rigidbody::ResetCenterOfMass() {
    // The old custom value stays in centerOfMass_ but is ignored while the flag is off.
    customCenterOfMass_ = false;
    StructureChanged();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    detail::Body* const body = LiveBody();
    if (body && body->rigid()) return FromBt(body->rigid()->getCenterOfMassPosition());
    // Without a body the local centre is rotated and shifted by the object's pose; scale is not
    // applied.
    return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::velocity() const {
    detail::Body* const body = LiveBody();
    if (body && body->rigid()) return FromBt(body->rigid()->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    detail::Body* const body = LiveBody();
    velocity_ = v;
    if (body && body->rigid()) {
        body->rigid()->setLinearVelocity(ToBt(v));
        // Only a non-zero velocity wakes the body, so setting zero on a sleeping one leaves it
        // asleep.
        if (glm::dot(v, v) > 0.0f) body->rigid()->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    detail::Body* const body = LiveBody();
    if (body && body->rigid()) return FromBt(body->rigid()->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    detail::Body* const body = LiveBody();
    angularVelocity_ = w;
    if (body && body->rigid()) {
        body->rigid()->setAngularVelocity(ToBt(w));
        if (glm::dot(w, w) > 0.0f) body->rigid()->activate(true);
    }
}

// After a teleport (the object placed by game code) the body catches up at the next step; until then the
// object's pose is the body's.
bool Rigidbody::teleportPending() const {
    detail::Body* const body = LiveBody();
    return body && body->transform && body->transform->changeCount() != body->syncedChange;
}

Vec3 Rigidbody::position() const {
    detail::Body* const body = LiveBody();
    if (teleportPending()) return transform().position();
    if (body && body->rigid()) {
        // Bullet's transform sits at the centre of mass, so the offset is undone to get the
        // object's origin. With an unrotated body at (0, 3, 0) and an offset of (0, 1, 0), the
        // result is (0, 2, 0).
        const btTransform t = body->rigid()->getWorldTransform() * body->comOffset.inverse();
        return FromBt(t.getOrigin());
    }
    return transform().position();
}

Quat Rigidbody::rotation() const {
    detail::Body* const body = LiveBody();
    if (teleportPending()) return transform().rotation();
    if (body && body->rigid()) return FromBt(body->rigid()->getWorldTransform().getRotation());
    return transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    detail::Body* const body = LiveBody();
    // Moving the transform is a teleport: the next step pushes it into the body without a sweep.
    if (body) body->hasMovePos = false;
    transform().SetPosition(p);
}

void Rigidbody::SetRotation(const Quat& q) {
    detail::Body* const body = LiveBody();
    // Drops a rotation target still waiting from MoveRotation, which would otherwise compete with
    // the teleport. A waiting position target is left alone.
    if (body) body->hasMoveRot = false;
    transform().SetRotation(q);
}

void Rigidbody::MovePosition(const Vec3& p) {
    detail::Body* const body = LiveBody();
    // Only a live kinematic body can hold a target for the next step. The target is a single
    // value, so the last call before the step wins.
    if (!isKinematic_ || !body) {
        SetPosition(p);
        return;
    }
    body->hasMovePos = true;
    body->movePos = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
    detail::Body* const body = LiveBody();
    if (!isKinematic_ || !body) {
        SetRotation(q);
        return;
    }
    body->hasMoveRot = true;
    body->moveRot = glm::normalize(q);
}

void Rigidbody::ApplyLinear(const Vec3& amount, ForceMode mode) {
    if (isKinematic_) return;
    detail::Body* const body = LiveBody();
    btRigidBody* b = body ? body->rigid() : nullptr;
    // Without a body, forces add up in pendingForce_ while impulses and velocity changes go
    // straight into velocity_. At mass 2, an acceleration of 6 becomes a force of 12, and an
    // impulse of 6 a velocity change of 3.
    switch (mode) {
        case ForceMode::Force:
            if (b)
                b->applyCentralForce(ToBt(amount));
            else
                pendingForce_ += amount;
            break;
        case ForceMode::Acceleration:
            if (b)
                b->applyCentralForce(ToBt(amount * mass_));
            else
                pendingForce_ += amount * mass_;
            break;
        case ForceMode::Impulse:
            if (b)
                b->applyCentralImpulse(ToBt(amount));
            else
                velocity_ += amount / mass_;
            break;
        case ForceMode::VelocityChange:
            // Setting a velocity directly bypasses the linear factor, unlike Bullet's force and
            // impulse calls, so it is applied here to keep frozen axes still.
            if (b)
                b->setLinearVelocity(b->getLinearVelocity() + ToBt(amount) * b->getLinearFactor());
            else
                velocity_ += amount;
            break;
    }
    // Bullet does not move a sleeping body, so the push has to wake it.
    if (b) b->activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    ApplyLinear(force, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
    ApplyLinear(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic_) return;
    detail::Body* const body = LiveBody();
    btRigidBody* b = body ? body->rigid() : nullptr;
    if (!b) {
        if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
            pendingTorque_ += torque;
        else
            angularVelocity_ += torque;  // no inertia known yet: treated as a velocity change
        return;
    }
    b->activate(true);
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: I * a (world inertia).
            const btMatrix3x3 invI = b->getInvInertiaTensorWorld();
            // Bullet stores the inverse inertia, so it is inverted back. An inverse of 0.5 about
            // an axis means inertia 2, and an acceleration of 3 there needs a torque of 6.
            b->applyTorque(invI.inverse() * t);
            break;
        }
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (isKinematic_) return;
    detail::Body* const body = LiveBody();
    btRigidBody* b = body ? body->rigid() : nullptr;
    // With no body there is no lever arm to work with, so the point is ignored and the push is
    // purely linear.
    if (!b) {
        ApplyLinear(force, mode);
        return;
    }
    b->activate(true);
    // Bullet takes the point as a world-space offset from the centre of mass.
    const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    // The mass-independent modes are scaled by mass, because Bullet divides by it again. At mass
    // 2, a velocity change of 3 is sent as an impulse of 6.
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic_) return;
    const Vec3 com = worldCenterOfMass();
    const float distance = glm::length(com - centre);
    if (radius > 0.0f && distance > radius) return;
    // At radius 10 and distance 4 the falloff is 0.6, so a force of 500 pushes with 300.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Only the direction uses the lowered centre; the falloff keeps the true distance. A body 4 to
    // the side with a modifier of 3 is pushed along (0.8, 0.6, 0).
    Vec3 dir = com - (centre - Vec3(0.0f, upwardsModifier, 0.0f));
    const float len = glm::length(dir);
    // A body sitting on the centre has no direction to normalise, so it is pushed straight up.
    dir = len > 1e-6f ? dir / len : kUp;
    ApplyLinear(dir * (force * falloff), mode);
}

void Rigidbody::Sleep() {
    detail::Body* const body = LiveBody();
    // The request is stored even without a body, so that IsSleeping can answer from it.
    sleepRequested_ = true;
    if (body && body->rigid() && !isKinematic_) {
        body->rigid()->setLinearVelocity(btVector3(0, 0, 0));
        body->rigid()->setAngularVelocity(btVector3(0, 0, 0));
        body->rigid()->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    detail::Body* const body = LiveBody();
    sleepRequested_ = false;
    if (body && body->rigid()) body->rigid()->activate(true);
}

bool Rigidbody::IsSleeping() const {
    detail::Body* const body = LiveBody();
    // A live kinematic body never reports itself as asleep, even after Sleep().
    if (body && body->rigid()) return !isKinematic_ && !body->rigid()->isActive();
    return sleepRequested_;
}

}  // namespace eng
