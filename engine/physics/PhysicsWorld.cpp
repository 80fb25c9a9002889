// The physics world: structure (which Bullet objects exist), the per-step transform sync, and the trigger
// and contact pairing.
//
// Pairing: after each Bullet step the dispatcher's manifolds are scanned once. A manifold counts when one
// of its points is closer than a small slop (penetrating, for triggers: the narrowphase confirms what the
// broadphase only guessed from boxes). Pairs are keyed by the two bodies' stable ids, sorted and deduplicated
// (a compound gives one manifold per child; a body with two shapes still enters once), and merged with the
// last step's sorted list: new pairs enter, kept pairs stay, missing pairs exit. Events are delivered in key
// order once Bullet is idle. A body leaving the world (disabled, deactivated, destroyed) has its pairs
// removed at once and their exits queued for the next delivery, so an exit is never lost and never doubled.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/physics/BulletDetail.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

using detail::Body;
using detail::FromBt;
using detail::JointRec;
using detail::Pair;
using detail::PendingEvent;
using detail::ToBt;

namespace {

PhysicsWorld* g_current = nullptr;

// Contacts closer than this count as touching (resting contacts hover around zero separation).
constexpr float kContactSlop = 0.02f;

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int DepthOf(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

bool NearlyEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) <= 1e-10f * std::max(1.0f, glm::dot(a, a));
}

// Pose of a shape relative to a frame at (p, q), both in world space, unscaled.
btTransform Relative(const Vec3& fp, const Quat& fq, const Vec3& sp, const Quat& sq) {
    const Quat inv = glm::inverse(fq);
    return ToBt(inv * (sp - fp), inv * sq);
}

btTransform ObjectPose(const Transform& t) {
    return ToBt(t.position(), t.rotation());
}

// The nearest enabled, registered Rigidbody on this object or above it.
Rigidbody* AttachedRegistered(const Collider& c, const std::vector<Rigidbody*>& registered) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled())
            return std::find(registered.begin(), registered.end(), rb) != registered.end() ? rb : nullptr;
    return nullptr;
}

bool Doomed(const Component& c) {
    return !c.alive() || c.gameObject().destroying();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Module

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>(*this)), previous_(g_current) {
    impl_->CreateWorld();
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the module (never in a normal engine, which destroys the world first) must not
    // call back into it.
    for (Collider* c : impl_->colliders) c->physics_ = nullptr, c->body_ = nullptr;
    for (Rigidbody* rb : impl_->rigidbodies) rb->physics_ = nullptr, rb->body_ = nullptr;
    for (Joint* j : impl_->joints) j->physics_ = nullptr, j->rec_ = nullptr;
    impl_->DestroyWorld();
    impl_->bodies.clear();
    if (g_current == this) g_current = previous_;
}

PhysicsWorld* PhysicsWorld::Current() {
    if (Engine* e = Engine::TryCurrent())
        if (PhysicsWorld* p = e->GetModule<PhysicsWorld>()) return p;
    return g_current;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    settings_.gravity = g;
    if (impl_->world) impl_->world->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
        log::Warning("IgnoreLayerCollision: layers {} and {} are not both in 0..31; nothing changed", a, b);
        return;
    }
    if (settings_.Collides(a, b) == !ignore) return;
    settings_.SetCollision(a, b, !ignore);
    // Broadphase pairs only see a new mask when the proxy is added again.
    for (auto& body : impl_->bodies)
        if (body->layer == a || body->layer == b) body->dirty = true;
    impl_->structureDirty = true;
}

PhysicsStats PhysicsWorld::stats() const {
    PhysicsStats s = impl_->stats;
    s.bodies = impl_->world ? impl_->world->getNumCollisionObjects() : 0;
    s.dynamicBodies = 0;
    for (Body* b : impl_->movers)
        if (b->dynamic() && b->inWorld) ++s.dynamicBodies;
    s.pairs = static_cast<int>(impl_->pairs.size());
    s.joints = static_cast<int>(impl_->jointRecs.size());
    return s;
}

void PhysicsWorld::Register(Collider& c) {
    impl_->colliders.push_back(&c);
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    std::erase(impl_->colliders, &c);
    impl_->structureDirty = true;
    Body* b = c.body_;
    // A collider destroyed on its own (its object stays) is freed before the next delivery, so its partners
    // hear it leave now, while it still exists. This runs in the frame's destruction pass, outside any step.
    if (c.destroying() && (!b || b->colliders.size() <= 1)) {
        std::vector<PendingEvent> exits;
        std::erase_if(impl_->pairs, [&](Pair& p) {
            if (p.colLo.get() != &c && p.colHi.get() != &c) return false;
            exits.push_back(PendingEvent{PendingEvent::Type::Exit, p, {}});
            return true;
        });
        impl_->DeliverAll(exits);
    }
    c.body_ = nullptr;
    if (!b) return;
    std::erase(b->colliders, &c);
    if (b->kind == Body::Kind::Rigid) {
        b->dirty = true;  // the compound loses a child at the next rebuild
        return;
    }
    auto it = std::find_if(impl_->bodies.begin(), impl_->bodies.end(), [&](auto& p) { return p.get() == b; });
    if (it != impl_->bodies.end()) {
        impl_->DestroyBody(*b, true);
        impl_->bodies.erase(it);
    }
    std::erase(impl_->riders, b);
    std::erase(impl_->statics, b);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    impl_->rigidbodies.push_back(&rb);
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    std::erase(impl_->rigidbodies, &rb);
    impl_->structureDirty = true;
    Body* b = rb.body_;
    if (!b) return;
    if (b->rigid) {
        rb.velocity_ = FromBt(b->rigid->getLinearVelocity());
        rb.angularVelocity_ = FromBt(b->rigid->getAngularVelocity());
    }
    rb.body_ = nullptr;
    for (Collider* c : b->colliders) c->body_ = nullptr;
    b->colliders.clear();
    // Riders lose their carrier: they become free triggers at the next resolve.
    for (Body* r : impl_->riders)
        if (r->rb == &rb) r->rb = nullptr, r->dirty = true;
    auto it = std::find_if(impl_->bodies.begin(), impl_->bodies.end(), [&](auto& p) { return p.get() == b; });
    if (it != impl_->bodies.end()) {
        impl_->DestroyBody(*b, true);
        impl_->bodies.erase(it);
    }
    std::erase(impl_->movers, b);
}

void PhysicsWorld::Register(Joint& j) {
    impl_->joints.push_back(&j);
    impl_->jointsDirty = true;
}

void PhysicsWorld::Unregister(Joint& j) {
    std::erase(impl_->joints, &j);
    auto it = std::find_if(impl_->jointRecs.begin(), impl_->jointRecs.end(),
                           [&](auto& r) { return r->joint == &j; });
    if (it != impl_->jointRecs.end()) {
        if (impl_->world) impl_->world->removeConstraint((*it)->constraint.get());
        impl_->jointRecs.erase(it);
    }
    j.rec_ = nullptr;
}

void PhysicsWorld::MarkChanged(Collider& c) {
    if (c.body_) c.body_->dirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::MarkChanged(Rigidbody& rb) {
    if (rb.body_) rb.body_->dirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::MarkChanged(Joint& j) {
    Unregister(j);
    Register(j);
}

void PhysicsWorld::PhysicsStep(float step) {
    Impl& m = *impl_;
    if (!m.world || step <= 0.0f) return;
    const auto t0 = std::chrono::steady_clock::now();
    m.ScanForChanges();
    m.ResolveStructure();
    m.PushTransforms(true);
    m.BuildJoints();
    for (Body* b : m.movers)
        if (b->rigid) b->preStepVelocity = b->rigid->getLinearVelocity();
    const double syncBefore = MsSince(t0);

    const auto t1 = std::chrono::steady_clock::now();
    m.stepping = true;
    m.world->stepSimulation(step, 0, step);
    m.stepping = false;
    m.stats.lastStepMs = MsSince(t1);
    ++m.stats.steps;

    const auto t2 = std::chrono::steady_clock::now();
    m.WriteBack();
    m.CollectPairs();
    m.Diff();
    m.stats.lastSyncMs = syncBefore + MsSince(t2);
}

void PhysicsWorld::PhysicsEvents() {
    Impl& m = *impl_;
    // Exits of bodies that left since the last delivery come first: they happened before this step.
    m.RetireAndFlushPending();
    std::vector<PendingEvent> events;
    events.swap(m.events);
    m.DeliverAll(events);
    events.clear();
    if (m.events.empty()) m.events.swap(events);  // keep the capacity
    // Objects destroyed or deactivated by the hooks leave now; their partners hear it at once.
    m.RetireAndFlushPending();
}

void PhysicsWorld::Animate() {
    // Interpolated bodies show a pose between the last two steps, by how far game time has run into the
    // next one. Written once a frame, after Update, so LateUpdate (cameras) sees smooth motion.
    Impl& m = *impl_;
    bool wrote = false;
    for (Body* b : m.movers) {
        if (!b->interpolate || !b->rigid || !b->inWorld) continue;
        const float a = std::clamp(b->transform->gameObject().world().time().fixedStepAlpha(), 0.0f, 1.0f);
        const btVector3 p = b->prevPose.getOrigin().lerp(b->curPose.getOrigin(), a);
        const btQuaternion q = b->prevPose.getRotation().slerp(b->curPose.getRotation(), a);
        const btTransform pose = btTransform(q, p) * b->comOffset.inverse();
        b->transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        wrote = true;
    }
    if (wrote) m.RefreshSyncedChanges();
}

void PhysicsWorld::EndFrame() {
    impl_->RetireAndFlushPending();
}

void PhysicsWorld::SceneUnloading(int /*sceneId*/) {
    // Level restart = a fresh Bullet world: pair caches, solver seeds and warm starts all start over, so a
    // replayed level gives the same results. Surviving bodies are rebuilt into it before the next step.
    Impl& m = *impl_;
    m.DestroyWorld();
    m.pairs.clear();
    m.events.clear();
    m.pending.clear();
    m.CreateWorld();
    for (auto& b : m.bodies) b->dirty = true;
    m.structureDirty = true;
    m.jointsDirty = true;
}

void PhysicsWorld::SyncTransforms() {
    impl_->ResolveStructure();
    impl_->PushTransforms(false);
}

// ---------------------------------------------------------------------------------------------------------
// World and structure

void PhysicsWorld::Impl::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(ToBt(owner.settings_.gravity));
    world->getSolverInfo().m_numIterations = owner.settings_.solverIterations;
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Static bodies are refreshed by hand when game code moves them; Bullet updates the active ones.
    world->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::Impl::DestroyWorld() {
    // Teardown order: constraints, then bodies, then the world and its helpers.
    for (auto& r : jointRecs) {
        if (world) world->removeConstraint(r->constraint.get());
        if (r->joint) r->joint->rec_ = nullptr;
    }
    jointRecs.clear();
    for (auto& b : bodies) {
        RemoveFromWorld(*b);
        b->object.reset();
        b->rigid = nullptr;
        b->shapes.clear();
        b->meshes.clear();
    }
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

Body* PhysicsWorld::Impl::FindBody(uint64_t id) const {
    auto it =
        std::lower_bound(bodies.begin(), bodies.end(), id, [](auto& b, uint64_t v) { return b->id < v; });
    return (it != bodies.end() && (*it)->id == id) ? it->get() : nullptr;
}

void PhysicsWorld::Impl::RemoveJointsOf(const Body& b) {
    std::erase_if(jointRecs, [&](std::unique_ptr<JointRec>& r) {
        if (r->a != &b && r->b != &b) return false;
        if (world) world->removeConstraint(r->constraint.get());
        if (r->joint) r->joint->rec_ = nullptr;
        jointsDirty = true;
        return true;
    });
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
    if (!b.inWorld || !b.object) return;
    RemoveJointsOf(b);
    if (world) {
        if (b.rigid)
            world->removeRigidBody(b.rigid);
        else
            world->removeCollisionObject(b.object.get());
    }
    b.inWorld = false;
}

void PhysicsWorld::Impl::DestroyBody(Body& b, bool exits) {
    if (b.rigid && b.rb && b.rb->alive() && b.rb->body_ == &b) {
        b.rb->velocity_ = FromBt(b.rigid->getLinearVelocity());
        b.rb->angularVelocity_ = FromBt(b.rigid->getAngularVelocity());
        b.rb->body_ = nullptr;
    }
    for (Collider* c : b.colliders)
        if (c->body_ == &b) c->body_ = nullptr;
    RemoveFromWorld(b);
    b.object.reset();
    b.rigid = nullptr;
    b.shapes.clear();
    b.meshes.clear();
    std::erase(movers, &b);
    std::erase(riders, &b);
    std::erase(statics, &b);
    // Every pair the body was in ends now; the partner hears it at the next delivery.
    std::erase_if(pairs, [&](Pair& p) {
        if (p.lo != b.id && p.hi != b.id) return false;
        if (exits) pending.push_back(PendingEvent{PendingEvent::Type::Exit, p, {}});
        return true;
    });
}

// Objects marked for destruction leave the world at once (the world skips them from the mark on), and a
// layer or scale change needs a new broadphase proxy or baked shape.
void PhysicsWorld::Impl::ScanForChanges() {
    for (Collider* c : colliders)
        if (c->gameObject().destroying()) {
            structureDirty = true;
            break;
        }
    if (!structureDirty)
        for (Rigidbody* rb : rigidbodies)
            if (rb->gameObject().destroying()) {
                structureDirty = true;
                break;
            }
    for (auto& bp : bodies) {
        Body& b = *bp;
        if (!b.inWorld || !b.transform) continue;
        const GameObject& g = b.transform->gameObject();
        if (g.layer() != b.layer) b.dirty = true, structureDirty = true;
        if (b.transform->changeCount() == b.syncedChange) continue;
        // A static collider moved under a Rigidbody (picked up, re-parented) joins that body.
        if (b.kind == Body::Kind::Static && !b.colliders.empty() &&
            AttachedRegistered(*b.colliders[0], rigidbodies))
            structureDirty = true;
        for (size_t i = 0; i < b.colliders.size() && i < b.bakedScales.size(); ++i)
            if (!NearlyEqual(b.colliders[i]->transform().lossyScale(), b.bakedScales[i])) {
                b.dirty = true;
                structureDirty = true;
                break;
            }
    }
}

void PhysicsWorld::Impl::ResolveStructure() {
    if (!structureDirty || !world) return;
    structureDirty = false;

    struct Want {
        Body::Kind kind = Body::Kind::Static;
        Rigidbody* rb = nullptr;
        std::vector<Collider*> cols;
        Transform* transform = nullptr;
    };
    std::map<uint64_t, Want> want;
    for (Rigidbody* rb : rigidbodies)
        if (!Doomed(*rb)) want[rb->instanceId()] = Want{Body::Kind::Rigid, rb, {}, &rb->transform()};
    std::vector<Rigidbody*> liveRbs;
    for (Rigidbody* rb : rigidbodies)
        if (!Doomed(*rb)) liveRbs.push_back(rb);
    for (Collider* c : colliders) {
        if (Doomed(*c)) continue;
        Rigidbody* rb = AttachedRegistered(*c, liveRbs);
        if (c->isTrigger())
            want[c->instanceId()] = Want{Body::Kind::Trigger, rb, {c}, &c->transform()};
        else if (!rb)
            want[c->instanceId()] = Want{Body::Kind::Static, nullptr, {c}, &c->transform()};
        else
            want[rb->instanceId()].cols.push_back(c);
    }
    for (auto& [id, w] : want)
        std::sort(w.cols.begin(), w.cols.end(),
                  [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });

    // Bodies nobody wants any more leave (with exits); changed ones are rebuilt.
    for (size_t i = 0; i < bodies.size();) {
        Body& b = *bodies[i];
        auto it = want.find(b.id);
        if (it == want.end() || it->second.kind != b.kind) {
            DestroyBody(b, true);
            bodies.erase(bodies.begin() + static_cast<long>(i));
            continue;
        }
        Want& w = it->second;
        if (w.rb != b.rb || w.cols != b.colliders || w.transform != b.transform) {
            b.dirty = true;
            for (Collider* c : b.colliders)
                if (c->body_ == &b) c->body_ = nullptr;
            b.rb = w.rb;
            b.colliders = w.cols;
            b.transform = w.transform;
        }
        ++i;
    }
    for (auto& [id, w] : want) {
        if (FindBody(id)) continue;
        auto b = std::make_unique<Body>();
        b->id = id;
        b->kind = w.kind;
        b->rb = w.rb;
        b->colliders = w.cols;
        b->transform = w.transform;
        auto pos =
            std::lower_bound(bodies.begin(), bodies.end(), id, [](auto& x, uint64_t v) { return x->id < v; });
        bodies.insert(pos, std::move(b));
    }
    // A carrier rebuilt means new offsets for its riders.
    for (auto& b : bodies)
        if (b->kind == Body::Kind::Trigger && b->rb && b->rb->body_ == nullptr) b->dirty = true;

    // Build in id order (creation order) so two runs add objects to Bullet identically. Carriers first.
    for (auto& b : bodies)
        if (b->dirty && b->kind == Body::Kind::Rigid) Build(*b);
    for (auto& b : bodies)
        if (b->dirty && b->kind != Body::Kind::Rigid) Build(*b);

    movers.clear();
    riders.clear();
    statics.clear();
    for (auto& b : bodies) {
        if (!b->inWorld) continue;
        if (b->kind == Body::Kind::Rigid)
            movers.push_back(b.get());
        else if (b->kind == Body::Kind::Trigger && b->rb)
            riders.push_back(b.get());
        else
            statics.push_back(b.get());
    }
    for (Body* b : movers) b->depth = DepthOf(b->transform);
    std::stable_sort(movers.begin(), movers.end(), [](Body* a, Body* b) { return a->depth < b->depth; });
    jointsDirty = true;
}

void PhysicsWorld::Impl::Build(Body& b) {
    // Keep the motion of a rebuilt body.
    Rigidbody* rb = b.kind == Body::Kind::Rigid ? b.rb : nullptr;
    if (rb && b.rigid && rb->body_ == &b) {
        rb->velocity_ = FromBt(b.rigid->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b.rigid->getAngularVelocity());
    }
    RemoveFromWorld(b);
    b.object.reset();
    b.rigid = nullptr;
    b.shapes.clear();
    b.meshes.clear();
    b.bakedScales.clear();
    b.compound = false;
    b.dirty = false;
    b.hasMovePos = b.hasMoveRot = false;

    const GameObject& g = b.transform->gameObject();
    b.layer = g.layer();
    b.syncedChange = b.transform->changeCount();
    const bool kinematic = rb && rb->isKinematic_;
    b.kinematic = kinematic;
    b.queryable = !rb || rb->detectCollisions_;
    const uint32_t group = GroupOf(b.layer);
    uint32_t mask = MaskOf(b.layer);
    if (rb && !rb->detectCollisions_) mask = 0;

    const Vec3 objPos = b.transform->position();
    const Quat objRot = b.transform->rotation();
    PhysicMaterial material;
    if (!b.colliders.empty() && b.colliders[0]->material()) material = *b.colliders[0]->material();

    if (b.kind != Body::Kind::Rigid) {
        // One collider: the body frame is the shape's own pose.
        Collider* c = b.colliders.empty() ? nullptr : b.colliders[0];
        if (!c) return;
        c->body_ = &b;  // even without a usable shape: unregistering must find and drop this body
        const Vec3 scale = c->transform().lossyScale();
        b.bakedScales.push_back(scale);
        auto shape = detail::MakeShape(*c, scale, false, b);
        if (!shape) return;
        Vec3 sp;
        Quat sq;
        c->ShapePose(sp, sq);
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shape.get());
        obj->setWorldTransform(ToBt(sp, sq));
        obj->setInterpolationWorldTransform(obj->getWorldTransform());
        obj->setFriction(material.friction);
        obj->setRestitution(material.bounciness);
        obj->setUserPointer(&b);
        int flags = obj->getCollisionFlags();
        if (b.kind == Body::Kind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (b.kind == Body::Kind::Trigger && b.rb) {
            // Rides on a body: moved every step, so Bullet must keep it awake.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            obj->setCollisionFlags(flags);
            obj->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            obj->setCollisionFlags(flags);
            // Static objects never need the narrowphase against each other.
            obj->setActivationState(ISLAND_SLEEPING);
        }
        b.shapes.push_back(std::move(shape));
        world->addCollisionObject(obj.get(), static_cast<int>(group), static_cast<int>(mask));
        b.object = std::move(obj);
        b.inWorld = true;
        c->body_ = &b;
        return;
    }

    // A rigid body: its solid colliders around the centre of mass.
    struct Child {
        Collider* c;
        std::unique_ptr<btCollisionShape> shape;
        btTransform pose;  // in the object's (unscaled) frame
        float volume;
    };
    std::vector<Child> children;
    for (Collider* c : b.colliders) {
        const Vec3 scale = c->transform().lossyScale();
        b.bakedScales.push_back(scale);
        auto shape = detail::MakeShape(*c, scale, !kinematic, b);
        if (!shape) continue;
        Vec3 sp;
        Quat sq;
        c->ShapePose(sp, sq);
        children.push_back(Child{c, std::move(shape), Relative(objPos, objRot, sp, sq),
                                 std::max(1e-9f, detail::ShapeVolume(*c, scale))});
    }
    b.colliders.clear();
    for (auto& ch : children) b.colliders.push_back(ch.c);

    Vec3 com(0.0f);
    if (rb->customCenterOfMass_) {
        com = rb->centerOfMass_ * b.transform->lossyScale();
    } else if (!children.empty()) {
        float total = 0.0f;
        for (auto& ch : children) {
            com += FromBt(ch.pose.getOrigin()) * ch.volume;
            total += ch.volume;
        }
        com /= total;
    }
    b.comOffset = btTransform(btQuaternion::getIdentity(), ToBt(com));

    btCollisionShape* root = nullptr;
    const bool single = children.size() == 1 &&
                        (children[0].pose.getOrigin() - ToBt(com)).length2() < 1e-12f &&
                        std::fabs(std::fabs(children[0].pose.getRotation().getW()) - 1.0f) < 1e-6f;
    if (children.empty()) {
        b.shapes.push_back(std::make_unique<btEmptyShape>());
        root = b.shapes.back().get();
        mask = 0;
    } else if (single) {
        b.shapes.push_back(std::move(children[0].shape));
        root = b.shapes.back().get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(children.size()));
        for (auto& ch : children) {
            btTransform local = ch.pose;
            local.setOrigin(local.getOrigin() - ToBt(com));
            compound->addChildShape(local, ch.shape.get());
            b.shapes.push_back(std::move(ch.shape));
        }
        b.shapes.push_back(std::move(compound));
        root = b.shapes.back().get();
        b.compound = true;
    }
    for (Collider* c : b.colliders) c->body_ = &b;

    const float mass = kinematic ? 0.0f : rb->mass_;
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f && !children.empty()) root->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, root, inertia);
    info.m_friction = material.friction;
    info.m_restitution = material.bounciness;
    auto body = std::make_unique<btRigidBody>(info);
    const btTransform pose = ToBt(objPos, objRot) * b.comOffset;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(&b);
    if (kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (!rb->detectCollisions_)
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!rb->useGravity_) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb->ccd_ == CollisionDetectionMode::Continuous && !children.empty()) {
        // Bullet sweeps a sphere when a step moves the body further than the threshold.
        btVector3 mn, mx;
        root->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * 0.5f;
        const float r = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
        body->setCcdMotionThreshold(r);
        body->setCcdSweptSphereRadius(0.8f * r);
    }
    b.rigid = body.get();
    b.object = std::move(body);
    world->addRigidBody(b.rigid, static_cast<int>(group), static_cast<int>(mask));
    b.inWorld = true;
    rb->body_ = &b;
    rb->ApplySettings();
    if (!kinematic) {
        b.rigid->setLinearVelocity(ToBt(rb->velocity_) * b.rigid->getLinearFactor());
        b.rigid->setAngularVelocity(ToBt(rb->angularVelocity_) * b.rigid->getAngularFactor());
        if (glm::dot(rb->pendingForce_, rb->pendingForce_) > 0.0f)
            b.rigid->applyCentralForce(ToBt(rb->pendingForce_));
        if (glm::dot(rb->pendingTorque_, rb->pendingTorque_) > 0.0f)
            b.rigid->applyTorque(ToBt(rb->pendingTorque_));
        if (rb->sleepRequested_) b.rigid->setActivationState(ISLAND_SLEEPING);
    }
    rb->pendingForce_ = rb->pendingTorque_ = Vec3(0.0f);
    b.prevPose = b.curPose = pose;
}

void PhysicsWorld::Impl::BuildJoints() {
    if (!jointsDirty || !world) return;
    jointsDirty = false;
    for (Joint* j : joints) {
        if (j->rec_ || Doomed(*j)) continue;
        Rigidbody* rbA = j->GetComponent<Rigidbody>();
        Body* a = rbA ? rbA->body_ : nullptr;
        if (!a || !a->rigid || !a->inWorld) continue;
        Rigidbody* rbB = j->connectedBody_.get();
        Body* b = rbB ? rbB->body_ : nullptr;
        if (rbB && (!b || !b->rigid || !b->inWorld)) continue;  // wait until the other body exists

        const Transform& ta = j->transform();
        if (!j->framesFixed_) {
            // The joint frame in world space: the anchor, `axis` first, then the secondary axis.
            const Vec3 anchor = ta.TransformPoint(j->anchor_);
            const Vec3 axis = glm::normalize(ta.TransformDirection(j->axis_));
            Vec3 second = kUp;
            if (auto* cj = dynamic_cast<CharacterJoint*>(j)) second = ta.TransformDirection(cj->swingAxis);
            second = second - axis * glm::dot(second, axis);
            if (glm::dot(second, second) < 1e-8f) second = std::fabs(axis.y) < 0.9f ? kUp : kRight;
            second = second - axis * glm::dot(second, axis);
            second = glm::normalize(second);
            const Vec3 third = glm::cross(axis, second);
            glm::mat3 basis;
            if (dynamic_cast<HingeJoint*>(j))
                basis = glm::mat3(second, third, axis);  // Bullet's hinge turns about the frame's z axis
            else
                basis = glm::mat3(axis, second, third);  // the cone twists about the frame's x axis
            const Quat frame = glm::quat_cast(basis);
            const Quat invA = glm::inverse(ta.rotation());
            j->framePosA_ = invA * (anchor - ta.position());
            j->frameRotA_ = invA * frame;
            if (rbB) {
                const Transform& tb = rbB->transform();
                const Quat invB = glm::inverse(tb.rotation());
                j->framePosB_ = invB * (anchor - tb.position());
                j->frameRotB_ = invB * frame;
            } else {
                j->framePosB_ = anchor;
                j->frameRotB_ = frame;
            }
            j->framesFixed_ = true;
        }
        // Object frames to body frames (bodies sit at their centre of mass).
        const btTransform fa = a->comOffset.inverse() * ToBt(j->framePosA_, j->frameRotA_);
        const btTransform fb = b ? b->comOffset.inverse() * ToBt(j->framePosB_, j->frameRotB_)
                                 : ToBt(j->framePosB_, j->frameRotB_);
        std::unique_ptr<btTypedConstraint> c;
        constexpr float kDeg = 3.14159265f / 180.0f;
        if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
            auto ct = b ? std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, fa, fb)
                        : std::make_unique<btConeTwistConstraint>(*a->rigid, fa);
            const float twist = std::max(std::fabs(cj->lowTwistLimit), std::fabs(cj->highTwistLimit));
            ct->setLimit(std::clamp(cj->swing1Limit, 0.0f, 180.0f) * kDeg,
                         std::clamp(cj->swing2Limit, 0.0f, 180.0f) * kDeg,
                         std::clamp(twist, 0.0f, 180.0f) * kDeg);
            c = std::move(ct);
        } else if (auto* hj = dynamic_cast<HingeJoint*>(j)) {
            auto h = b ? std::make_unique<btHingeConstraint>(*a->rigid, *b->rigid, fa, fb)
                       : std::make_unique<btHingeConstraint>(*a->rigid, fa);
            if (hj->useLimits) h->setLimit(hj->minLimit * kDeg, hj->maxLimit * kDeg);
            c = std::move(h);
        } else {
            continue;
        }
        world->addConstraint(c.get(), /*disableCollisionsBetweenLinkedBodies=*/!j->enableCollision_);
        auto rec = std::make_unique<JointRec>();
        rec->joint = j;
        rec->a = a;
        rec->b = b;
        rec->constraint = std::move(c);
        j->rec_ = rec.get();
        jointRecs.push_back(std::move(rec));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Transforms

void PhysicsWorld::Impl::PushTransforms(bool forStep) {
    for (Body* b : statics) {
        if (b->transform->changeCount() == b->syncedChange) continue;
        Vec3 sp;
        Quat sq;
        b->colliders[0]->ShapePose(sp, sq);
        b->object->setWorldTransform(ToBt(sp, sq));
        b->object->setInterpolationWorldTransform(b->object->getWorldTransform());
        world->updateSingleAabb(b->object.get());
        b->syncedChange = b->transform->changeCount();
    }
    for (Body* b : movers) {
        btRigidBody& body = *b->rigid;
        const bool moved = b->transform->changeCount() != b->syncedChange;
        if (b->kinematic && forStep && (b->hasMovePos || b->hasMoveRot)) {
            // A move: the body travels to the target during the step (Bullet derives its velocity).
            // The part the move does not name comes from where game code last put the object, if it did.
            const btTransform now = moved ? ObjectPose(*b->transform)
                                          : body.getWorldTransform() * b->comOffset.inverse();
            const Vec3 p = b->hasMovePos ? b->movePos : FromBt(now.getOrigin());
            const Quat q = b->hasMoveRot ? b->moveRot : FromBt(now.getRotation());
            body.setWorldTransform(ToBt(p, q) * b->comOffset);
        } else if (moved) {
            // Game code placed the object: a teleport, with no velocity from the jump.
            const btTransform pose = ObjectPose(*b->transform) * b->comOffset;
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            b->prevPose = b->curPose = pose;
            if (!b->kinematic) body.activate(true);
            world->updateSingleAabb(&body);
        }
        b->syncedChange = b->transform->changeCount();
    }
    for (Body* b : riders) {
        // The trigger's pose relative to its carrier's object, carried by the carrier body's pose.
        Body* carrier = b->rb ? b->rb->body_ : nullptr;
        if (!carrier || !carrier->rigid) continue;
        const Transform& ct = *carrier->transform;
        Vec3 sp;
        Quat sq;
        b->colliders[0]->ShapePose(sp, sq);
        const btTransform rel = Relative(ct.position(), ct.rotation(), sp, sq);
        const btTransform pose = carrier->rigid->getWorldTransform() * carrier->comOffset.inverse() * rel;
        b->object->setWorldTransform(pose);
        if (!forStep) world->updateSingleAabb(b->object.get());
        b->syncedChange = b->transform->changeCount();
    }
}

void PhysicsWorld::Impl::WriteBack() {
    bool wrote = false;
    for (Body* b : movers) {
        btRigidBody& body = *b->rigid;
        if (b->kinematic) {
            if (b->hasMovePos || b->hasMoveRot) {
                const btTransform t = body.getWorldTransform() * b->comOffset.inverse();
                b->transform->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
                b->hasMovePos = b->hasMoveRot = false;
                wrote = true;
            }
            continue;
        }
        if (b->interpolate) {
            b->prevPose = b->curPose;
            b->curPose = body.getWorldTransform();
            continue;
        }
        // A sleeping body did not move, unless a parent body's write just carried its object along.
        if (!body.isActive() && b->transform->changeCount() == b->syncedChange) continue;
        const btTransform t = body.getWorldTransform() * b->comOffset.inverse();
        b->transform->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        wrote = true;
    }
    if (wrote) RefreshSyncedChanges();
}

void PhysicsWorld::Impl::RefreshSyncedChanges() {
    for (Body* b : movers) b->syncedChange = b->transform->changeCount();
    for (Body* b : riders) b->syncedChange = b->transform->changeCount();
}

void PhysicsWorld::Impl::PrepareForQuery() {
    if (stepping) return;
    ResolveStructure();
    if (owner.autoSyncTransforms) PushTransforms(false);
}

// ---------------------------------------------------------------------------------------------------------
// Pairs and events

void PhysicsWorld::Impl::CollectPairs() {
    scratchPairs.clear();
    scratchContacts.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        auto* b0 = static_cast<Body*>(m->getBody0()->getUserPointer());
        auto* b1 = static_cast<Body*>(m->getBody1()->getUserPointer());
        if (!b0 || !b1 || b0 == b1) continue;
        const bool trigger = b0->kind == Body::Kind::Trigger || b1->kind == Body::Kind::Trigger;
        if (trigger) {
            // A trigger does not report the body it rides on, nor other triggers on that body.
            const Body* c0 = b0->kind == Body::Kind::Rigid ? b0 : (b0->rb ? b0->rb->body_ : nullptr);
            const Body* c1 = b1->kind == Body::Kind::Rigid ? b1 : (b1->rb ? b1->rb->body_ : nullptr);
            if (c0 && c0 == c1) continue;
        } else if (!b0->dynamic() && !b1->dynamic()) {
            continue;  // kinematic and static bodies do not report touching each other
        }
        int deepest = -1;
        float depth = trigger ? 0.0f : kContactSlop;
        for (int k = 0; k < np; ++k) {
            const float d = m->getContactPoint(k).getDistance();
            if (d < depth) depth = d, deepest = k;
        }
        if (deepest < 0) continue;
        const bool swap = b1->id < b0->id;
        Body* lo = swap ? b1 : b0;
        Body* hi = swap ? b0 : b1;
        const btManifoldPoint& dp = m->getContactPoint(deepest);
        Collider* cLo = lo->ColliderAt(swap ? dp.m_index1 : dp.m_index0);
        Collider* cHi = hi->ColliderAt(swap ? dp.m_index0 : dp.m_index1);
        if (!cLo || !cHi) continue;
        Pair p;
        p.lo = lo->id;
        p.hi = hi->id;
        p.trigger = trigger;
        p.colLo = cLo;
        p.colHi = cHi;
        p.rbLo = lo->rb;  // a trigger's carrier hears its trigger's events too
        p.rbHi = hi->rb;
        detail::ContactSnapshot snap;
        if (!trigger) {
            // Bullet's normal on B points towards A; we want it pointing at the lower-id body.
            const float sign = swap ? -1.0f : 1.0f;
            btVector3 impulse(0, 0, 0);
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& cp = m->getContactPoint(k);
                if (cp.getDistance() >= kContactSlop) continue;
                const btVector3 nrm = cp.m_normalWorldOnB * sign;
                ContactPoint pt;
                pt.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
                pt.normal = FromBt(nrm);
                pt.separation = cp.getDistance();
                snap.points.push_back(pt);
                impulse += nrm * cp.getAppliedImpulse();
            }
            snap.impulseOnLo = FromBt(impulse);
            const btVector3 vLo = lo->dynamic() ? lo->preStepVelocity
                                  : lo->rigid   ? lo->rigid->getLinearVelocity()
                                                : btVector3(0, 0, 0);
            const btVector3 vHi = hi->dynamic() ? hi->preStepVelocity
                                  : hi->rigid   ? hi->rigid->getLinearVelocity()
                                                : btVector3(0, 0, 0);
            snap.relVelHiMinusLo = FromBt(vHi - vLo);
        }
        scratchPairs.push_back(std::move(p));
        scratchContacts.push_back(std::move(snap));
    }
    // Sort by key; a pair seen in several manifolds (compound children) keeps its first record and gathers
    // the contact points of all.
    std::vector<size_t> order(scratchPairs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Pair& x = scratchPairs[a];
        const Pair& y = scratchPairs[b];
        return x.lo != y.lo ? x.lo < y.lo : (x.hi != y.hi ? x.hi < y.hi : a < b);
    });
    std::vector<Pair> sorted;
    std::vector<detail::ContactSnapshot> contacts;
    sorted.reserve(order.size());
    contacts.reserve(order.size());
    for (size_t i : order) {
        if (!sorted.empty() && sorted.back().lo == scratchPairs[i].lo &&
            sorted.back().hi == scratchPairs[i].hi) {
            auto& pts = contacts.back().points;
            pts.insert(pts.end(), scratchContacts[i].points.begin(), scratchContacts[i].points.end());
            contacts.back().impulseOnLo += scratchContacts[i].impulseOnLo;
            continue;
        }
        sorted.push_back(std::move(scratchPairs[i]));
        contacts.push_back(std::move(scratchContacts[i]));
    }
    scratchPairs.swap(sorted);
    scratchContacts.swap(contacts);
}

void PhysicsWorld::Impl::Diff() {
    events.clear();
    auto key = [](const Pair& p) { return std::pair(p.lo, p.hi); };
    size_t i = 0, j = 0;
    const auto& now = scratchPairs;
    while (i < pairs.size() || j < now.size()) {
        if (j == now.size() || (i < pairs.size() && key(pairs[i]) < key(now[j]))) {
            events.push_back(PendingEvent{PendingEvent::Type::Exit, pairs[i], {}});
            ++i;
        } else if (i == pairs.size() || key(now[j]) < key(pairs[i])) {
            events.push_back(PendingEvent{PendingEvent::Type::Enter, now[j], std::move(scratchContacts[j])});
            ++j;
        } else {
            events.push_back(PendingEvent{PendingEvent::Type::Stay, now[j], std::move(scratchContacts[j])});
            ++i;
            ++j;
        }
    }
    pairs.swap(scratchPairs);
}

void PhysicsWorld::Impl::DeliverAll(std::vector<PendingEvent>& list) {
    for (PendingEvent& e : list) Deliver(e);
}

void PhysicsWorld::Impl::RetireAndFlushPending() {
    // Hooks may destroy or deactivate more objects: a few rounds settle any chain of reactions.
    for (int round = 0; round < 8; ++round) {
        ScanForChanges();
        ResolveStructure();
        if (pending.empty()) return;
        std::vector<PendingEvent> list;
        list.swap(pending);
        DeliverAll(list);
    }
    if (!pending.empty()) {
        log::Warning("physics: trigger/contact exits kept causing more exits after 8 rounds; {} are dropped",
                     pending.size());
        pending.clear();
    }
}

void PhysicsWorld::Impl::Deliver(PendingEvent& e) {
    Collider* lo = e.pair.colLo.get();
    Collider* hi = e.pair.colHi.get();
    if (!lo || !hi) return;  // a side is gone for good: no hook ever sees a dead collider
    DeliverSide(e, true, *lo, e.pair.rbLo.get(), *hi, e.pair.rbHi.get());
    lo = e.pair.colLo.get();
    hi = e.pair.colHi.get();
    if (!lo || !hi) return;
    DeliverSide(e, false, *hi, e.pair.rbHi.get(), *lo, e.pair.rbLo.get());
}

void PhysicsWorld::Impl::DeliverSide(PendingEvent& e, bool loSide, Collider& self, Rigidbody* selfRb,
                                     Collider& other, Rigidbody* otherRb) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (selfRb && &selfRb->gameObject() != targets[0]) targets[1] = &selfRb->gameObject();

    Collision collision;
    const bool contact = !e.pair.trigger;
    if (contact) {
        collision.collider = &other;
        collision.rigidbody = otherRb;
        collision.gameObject = &other.gameObject();
        collision.transform = otherRb ? &otherRb->transform() : &other.transform();
        const float sign = loSide ? 1.0f : -1.0f;
        collision.relativeVelocity = e.contact.relVelHiMinusLo * sign;
        collision.impulse = e.contact.impulseOnLo * sign;
        collision.contacts = e.contact.points;
        for (ContactPoint& p : collision.contacts) {
            p.normal *= sign;
            p.thisCollider = &self;
            p.otherCollider = &other;
        }
    }
    WeakRef<Collider> otherRef(&other);
    for (GameObject* g : targets) {
        if (!g || !g->alive() || g->destroying()) continue;
        // Hooks may add or remove components: walk a snapshot and re-check each one before calling it.
        std::vector<WeakRef<Component>> comps;
        comps.reserve(g->components().size());
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& w : comps) {
            Component* c = w.get();
            if (!c || !c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
            if (!otherRef) return;
            switch (e.type) {
                case PendingEvent::Type::Enter:
                    contact ? c->OnCollisionEnter(collision) : c->OnTriggerEnter(other);
                    break;
                case PendingEvent::Type::Stay:
                    contact ? c->OnCollisionStay(collision) : c->OnTriggerStay(other);
                    break;
                case PendingEvent::Type::Exit:
                    contact ? c->OnCollisionExit(collision) : c->OnTriggerExit(other);
                    break;
            }
        }
    }
}

}  // namespace eng
