/*
 * Builds a bare Bullet world from a list of boxes and spheres, advances it one step at a time and
 * reports object, contact and position figures. The constructor makes one shape and one collision
 * object per list entry, in list order, so an entry's index also finds its object later. The world
 * keeps raw pointers to those objects, which Impl owns.
 */
#include "engine/physics/BulletBaseline.h"

#include <algorithm>

#include "engine/physics/BulletDetail.h"

namespace eng {

using detail::FromBt;
using detail::ToBt;

// Declaration order matters: the world points at the four parts above it, so they must be
// constructed before it and destroyed after it.
struct BulletBaseline::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

BulletBaseline::BulletBaseline(const std::vector<BaselineBody>& bodies, const PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>()) {
    btDiscreteDynamicsWorld& w = impl_->world;
    w.setGravity(ToBt(settings.gravity));
    w.getSolverInfo().m_numIterations = settings.solverIterations;
    w.getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Only active objects get their bounds refreshed each step, so static objects must have their
    // pose set before they are added.
    w.setForceUpdateAllAabbs(false);
    for (const BaselineBody& b : bodies) {
        std::unique_ptr<btCollisionShape> shape;
        if (b.shape == BaselineBody::Shape::Box) {
            auto box = std::make_unique<btBoxShape>(ToBt(b.size * 0.5f));
            // The collision margin shrinks with thin boxes: a unit cube gets 0.04, a box 0.1 thick
            // gets 0.01.
            box->setMargin(std::min(0.04f, 0.1f * std::min({b.size.x, b.size.y, b.size.z})));
            shape = std::move(box);
        } else {
            shape = std::make_unique<btSphereShape>(b.size.x);
        }
        // Layers wrap at 32, so layer 33 uses bit 1 and the mask of layer 1.
        const int group = 1 << (b.layer & 31);
        const int mask = static_cast<int>(settings.collisionMasks[b.layer & 31]);
        const btTransform pose(btQuaternion::getIdentity(), ToBt(b.position));
        if (b.dynamic) {
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(b.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get(), inertia);
            info.m_friction = b.friction;
            info.m_restitution = b.bounciness;
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(pose);
            // The construction info carries no start pose, so the interpolation pose also begins
            // at the identity and has to be moved together with the current one.
            body->setInterpolationWorldTransform(pose);
            // Adding a body gives it the world's gravity unless this flag is set, so the flag has
            // to come before addRigidBody.
            if (!b.gravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            w.addRigidBody(body.get(), group, mask);
            if (!b.gravity) body->setGravity(btVector3(0, 0, 0));
            body->setLinearVelocity(ToBt(b.velocity));
            body->setDamping(0.0f, 0.0f);
            // With zero thresholds a body never counts as slow enough to sleep, so resting bodies
            // keep costing solver time in every step.
            body->setSleepingThresholds(0.0f, 0.0f);
            impl_->objects.push_back(std::move(body));
        } else {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape.get());
            obj->setWorldTransform(pose);
            obj->setFriction(b.friction);
            obj->setRestitution(b.bounciness);
            int flags = obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
            if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            obj->setCollisionFlags(flags);
            obj->setActivationState(ISLAND_SLEEPING);
            w.addCollisionObject(obj.get(), group, mask);
            impl_->objects.push_back(std::move(obj));
        }
        impl_->shapes.push_back(std::move(shape));
    }
}

// Members are destroyed in reverse order, so the objects go before the world. Taking them out here
// keeps the world from holding pointers to freed objects.
BulletBaseline::~BulletBaseline() {
    for (auto& o : impl_->objects) {
        if (auto* rb = btRigidBody::upcast(o.get()))
            impl_->world.removeRigidBody(rb);
        else
            impl_->world.removeCollisionObject(o.get());
    }
}

void BulletBaseline::Step(float step) {
    // Zero substeps selects Bullet's variable step mode: one simulation step of exactly `step`
    // seconds, with no time carried over to the next call.
    impl_->world.stepSimulation(step, 0, step);
}

int BulletBaseline::objectCount() const {
    return impl_->world.getNumCollisionObjects();
}

int BulletBaseline::touchingManifolds() const {
    // Bullet keeps a manifold for pairs that are merely close, with no points in it. Manifolds
    // holding 4, 0 and 1 points count as 2.
    int n = 0;
    for (int i = 0; i < impl_->dispatcher.getNumManifolds(); ++i)
        n += impl_->dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    return n;
}

// The index follows the constructor's list. One outside it, negative values included, makes at()
// throw.
Vec3 BulletBaseline::PositionOf(int index) const {
    return FromBt(impl_->objects.at(static_cast<size_t>(index))->getWorldTransform().getOrigin());
}

}  // namespace eng
