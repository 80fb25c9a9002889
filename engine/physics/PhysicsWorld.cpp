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
using detail::Entry;
using detail::FromBt;
using detail::JointRec;
using detail::Pair;
using detail::PendingEvent;
using detail::SlotRef;
using detail::ToBt;

namespace {

PhysicsWorld* g_current = nullptr;

// The worlds alive now, which handles resolve through; serials are never reused.
std::vector<PhysicsWorld::Impl*>& LiveWorlds() {
    static std::vector<PhysicsWorld::Impl*> worlds;
    return worlds;
}
uint32_t g_nextSerial = 1;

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

// The contact points of a touching manifold between two solid bodies (`swap`: lo is Bullet's body 1).
detail::ContactSnapshot Snapshot(const btPersistentManifold& m, const Body& lo, const Body& hi, bool swap,
                                 std::vector<ContactPoint> points) {
    detail::ContactSnapshot snap;
    snap.points = std::move(points);
    // Bullet's normal on B points towards A; we want it pointing at the lower-id body.
    const float sign = swap ? -1.0f : 1.0f;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < m.getNumContacts(); ++k) {
        const btManifoldPoint& cp = m.getContactPoint(k);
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
    const btVector3 vLo = lo.dynamic() ? lo.preStepVelocity
                          : lo.rigid() ? lo.rigid()->getLinearVelocity()
                                       : btVector3(0, 0, 0);
    const btVector3 vHi = hi.dynamic() ? hi.preStepVelocity
                          : hi.rigid() ? hi.rigid()->getLinearVelocity()
                                       : btVector3(0, 0, 0);
    snap.relVelHiMinusLo = FromBt(vHi - vLo);
    return snap;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Module

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>(*this)), previous_(g_current) {
    impl_->serial = g_nextSerial++;
    LiveWorlds().push_back(impl_.get());
    impl_->CreateWorld();
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the module (never in a normal engine, which destroys the world first) hold
    // handles that resolve through live worlds only: from here on they read as none.
    std::erase(LiveWorlds(), impl_.get());
    impl_->DestroyWorld();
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

// Registration gives a component its entry; leaving frees it, so the component's handle (and whatever the
// entry named) reads as none from then on.

void PhysicsWorld::Register(Collider& c) {
    c.entry_ = impl_->AddEntry(&c, nullptr, nullptr);
    impl_->colliders.push_back(&c);
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    Impl& m = *impl_;
    std::erase(m.colliders, &c);
    m.structureDirty = true;
    Body* b = m.BodyOf(c);
    // A collider destroyed on its own (its object stays) is freed before the next delivery, so its partners
    // hear it leave now, while it still exists. This runs in the frame's destruction pass, outside any step.
    if (c.destroying() && (!b || b->colliders.size() <= 1)) {
        std::vector<PendingEvent> exits;
        std::erase_if(m.pairs, [&](Pair& p) {
            if (p.colLo.get() != &c && p.colHi.get() != &c) return false;
            exits.push_back(PendingEvent{PendingEvent::Type::Exit, p, {}});
            return true;
        });
        const SlotRef body = b ? b->self : SlotRef{};
        m.DeliverAll(exits);
        b = m.bodyPool.Get(body);  // the hooks may have rebuilt the structure (a query resolves it)
    }
    m.entries.Free(m.RefOf(c.entry_));
    if (!b) return;
    std::erase(b->colliders, &c);
    if (b->kind == Body::Kind::Rigid) {
        b->dirty = true;  // the compound loses a child at the next rebuild
        return;
    }
    m.RemoveBody(*b);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    rb.entry_ = impl_->AddEntry(nullptr, &rb, nullptr);
    impl_->rigidbodies.push_back(&rb);
    impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    Impl& m = *impl_;
    std::erase(m.rigidbodies, &rb);
    m.structureDirty = true;
    Body* b = m.BodyOf(rb);
    // Its riders and joints reach the body through this entry: they lose it now (riders become free
    // triggers at the next resolve), and its colliders lose it with the body's slot.
    m.entries.Free(m.RefOf(rb.entry_));
    if (!b) return;
    if (btRigidBody* body = b->rigid()) {
        rb.velocity_ = FromBt(body->getLinearVelocity());
        rb.angularVelocity_ = FromBt(body->getAngularVelocity());
    }
    m.RemoveBody(*b);
}

void PhysicsWorld::Register(Joint& j) {
    j.entry_ = impl_->AddEntry(nullptr, nullptr, &j);
    impl_->joints.push_back(&j);
    impl_->jointsDirty = true;
}

void PhysicsWorld::Unregister(Joint& j) {
    Impl& m = *impl_;
    std::erase(m.joints, &j);
    if (JointRec* r = m.RecOf(j)) m.RemoveRec(*r);
    m.entries.Free(m.RefOf(j.entry_));
}

void PhysicsWorld::MarkChanged(Collider& c) {
    if (Body* b = impl_->BodyOf(c)) b->dirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::MarkChanged(Rigidbody& rb) {
    if (Body* b = impl_->BodyOf(rb)) b->dirty = true;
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
        if (b->rigid()) b->preStepVelocity = b->rigid()->getLinearVelocity();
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
    for (PendingEvent& e : events) m.Recycle(e.contact);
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
        if (!b->interpolate || !b->rigid() || !b->inWorld) continue;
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
    for (JointRec* r : jointRecs) {
        if (world) world->removeConstraint(r->constraint.get());
        recPool.Free(r->self);
    }
    jointRecs.clear();
    for (Body* b : bodies) {
        RemoveFromWorld(*b);
        b->object.reset();
        b->shapes.clear();
        b->meshes.clear();
    }
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Handles

PhysicsWorld::Impl* PhysicsWorld::Impl::Of(const PhysicsHandle& entry) {
    if (entry.world == 0) return nullptr;
    for (Impl* m : LiveWorlds())
        if (m->serial == entry.world) return m->entries.Get(m->RefOf(entry)) ? m : nullptr;
    return nullptr;
}

PhysicsHandle PhysicsWorld::Impl::AddEntry(Collider* c, Rigidbody* rb, Joint* j) {
    const SlotRef ref = entries.Add();
    Entry& e = *entries.Get(ref);
    e.collider = c;
    e.rigidbody = rb;
    e.joint = j;
    return PhysicsHandle{serial, ref.index, ref.generation};
}

Entry* PhysicsWorld::Impl::EntryOf(const PhysicsHandle& h) {
    return h.world == serial ? entries.Get(RefOf(h)) : nullptr;
}

Body* PhysicsWorld::Impl::BodyOf(const Collider& c) {
    const Entry* e = EntryOf(c.entry_);
    Body* b = e ? bodyPool.Get(e->body) : nullptr;
    if (!b || std::find(b->colliders.begin(), b->colliders.end(), &c) == b->colliders.end()) return nullptr;
    return b;
}

Body* PhysicsWorld::Impl::BodyOf(const Rigidbody& rb) {
    const Entry* e = EntryOf(rb.entry_);
    return e ? bodyPool.Get(e->body) : nullptr;
}

JointRec* PhysicsWorld::Impl::RecOf(const Joint& j) {
    const Entry* e = EntryOf(j.entry_);
    return e ? recPool.Get(e->rec) : nullptr;
}

Rigidbody* PhysicsWorld::Impl::RigidbodyOf(const Body& b) {
    const Entry* e = entries.Get(b.rb);
    return e ? e->rigidbody : nullptr;
}

Body* PhysicsWorld::Impl::CarrierOf(Body& b) {
    if (b.kind == Body::Kind::Rigid) return &b;
    const Rigidbody* rb = RigidbodyOf(b);
    return rb ? BodyOf(*rb) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Structure

Body* PhysicsWorld::Impl::FindBody(uint64_t id) const {
    auto it =
        std::lower_bound(bodies.begin(), bodies.end(), id, [](Body* b, uint64_t v) { return b->id < v; });
    return (it != bodies.end() && (*it)->id == id) ? *it : nullptr;
}

void PhysicsWorld::Impl::RemoveRec(JointRec& r) {
    if (world) world->removeConstraint(r.constraint.get());
    std::erase(jointRecs, &r);
    recPool.Free(r.self);
}

void PhysicsWorld::Impl::RemoveJointsOf(const Body& b) {
    for (size_t i = 0; i < jointRecs.size();) {
        JointRec& r = *jointRecs[i];
        if (r.a != b.self && r.b != b.self) {
            ++i;
            continue;
        }
        RemoveRec(r);
        jointsDirty = true;
    }
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
    if (!b.inWorld || !b.object) return;
    RemoveJointsOf(b);
    if (world) {
        if (b.rigid())
            world->removeRigidBody(b.rigid());
        else
            world->removeCollisionObject(b.object.get());
    }
    b.inWorld = false;
}

void PhysicsWorld::Impl::RemoveBody(Body& b) {
    // A Rigidbody still in the world keeps the motion of its body.
    Rigidbody* rb = RigidbodyOf(b);
    if (btRigidBody* rigid = b.rigid(); rigid && rb && rb->alive() && BodyOf(*rb) == &b) {
        rb->velocity_ = FromBt(rigid->getLinearVelocity());
        rb->angularVelocity_ = FromBt(rigid->getAngularVelocity());
    }
    RemoveFromWorld(b);
    b.object.reset();
    b.shapes.clear();
    b.meshes.clear();
    std::erase(movers, &b);
    std::erase(riders, &b);
    std::erase(statics, &b);
    // Every pair the body was in ends now; the partner hears it at the next delivery.
    std::erase_if(pairs, [&](Pair& p) {
        if (p.lo != b.id && p.hi != b.id) return false;
        pending.push_back(PendingEvent{PendingEvent::Type::Exit, p, {}});
        return true;
    });
    bodies.erase(std::find(bodies.begin(), bodies.end(), &b));
    bodyPool.Free(b.self);  // every handle to the body, its colliders' included, reads as none from now on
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

// The bodies the registered components make now, by id: one per Rigidbody with its solid colliders, one per
// trigger, one per static collider. Objects marked for destruction make none.
std::map<uint64_t, PhysicsWorld::Impl::Want> PhysicsWorld::Impl::Wanted() const {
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
    return want;
}

void PhysicsWorld::Impl::ResolveStructure() {
    if (!structureDirty || !world) return;
    structureDirty = false;
    std::map<uint64_t, Want> want = Wanted();

    // Bodies nobody wants any more leave (with exits); changed ones are rebuilt.
    for (size_t i = 0; i < bodies.size();) {
        Body& b = *bodies[i];
        auto it = want.find(b.id);
        if (it == want.end() || it->second.kind != b.kind) {
            RemoveBody(b);
            continue;
        }
        // A carrier that left reads as a stale entry here, unlike any wanted one: its riders are rebuilt.
        // Colliders that left the body no longer count as its members.
        Want& w = it->second;
        const SlotRef rb = w.rb ? RefOf(w.rb->entry_) : SlotRef{};
        if (rb != b.rb || w.cols != b.colliders || w.transform != b.transform) {
            b.dirty = true;
            b.rb = rb;
            b.colliders = w.cols;
            b.transform = w.transform;
        }
        ++i;
    }
    for (auto& [id, w] : want) {
        if (FindBody(id)) continue;
        const SlotRef ref = bodyPool.Add();
        Body& b = *bodyPool.Get(ref);
        b.self = ref;
        b.id = id;
        b.kind = w.kind;
        b.rb = w.rb ? RefOf(w.rb->entry_) : SlotRef{};
        b.colliders = w.cols;
        b.transform = w.transform;
        auto pos =
            std::lower_bound(bodies.begin(), bodies.end(), id, [](Body* x, uint64_t v) { return x->id < v; });
        bodies.insert(pos, &b);
    }
    // A carrier rebuilt means new offsets for its riders.
    for (Body* b : bodies)
        if (b->kind == Body::Kind::Trigger)
            if (const Rigidbody* carrier = RigidbodyOf(*b); carrier && !BodyOf(*carrier)) b->dirty = true;

    // Build in id order (creation order) so two runs add objects to Bullet identically. Carriers first.
    for (Body* b : bodies)
        if (b->dirty && b->kind == Body::Kind::Rigid) Build(*b);
    for (Body* b : bodies)
        if (b->dirty && b->kind != Body::Kind::Rigid) Build(*b);

    movers.clear();
    riders.clear();
    statics.clear();
    for (Body* b : bodies) {
        if (!b->inWorld) continue;
        if (b->kind == Body::Kind::Rigid)
            movers.push_back(b);
        else if (b->kind == Body::Kind::Trigger && RigidbodyOf(*b))
            riders.push_back(b);
        else
            statics.push_back(b);
    }
    for (Body* b : movers) b->depth = DepthOf(b->transform);
    std::stable_sort(movers.begin(), movers.end(), [](Body* a, Body* b) { return a->depth < b->depth; });
    jointsDirty = true;
}

void PhysicsWorld::Impl::Build(Body& b) {
    // Keep the motion of a rebuilt body.
    Rigidbody* rb = b.kind == Body::Kind::Rigid ? RigidbodyOf(b) : nullptr;
    if (btRigidBody* rigid = b.rigid(); rb && rigid && BodyOf(*rb) == &b) {
        rb->velocity_ = FromBt(rigid->getLinearVelocity());
        rb->angularVelocity_ = FromBt(rigid->getAngularVelocity());
    }
    RemoveFromWorld(b);
    b.object.reset();
    b.shapes.clear();
    b.meshes.clear();
    b.bakedScales.clear();
    b.compound = false;
    b.dirty = false;
    b.hasMovePos = b.hasMoveRot = false;

    const GameObject& g = b.transform->gameObject();
    b.layer = g.layer();
    b.syncedChange = b.transform->changeCount();
    b.kinematic = rb && rb->isKinematic_;
    b.queryable = !rb || rb->detectCollisions_;
    BuildFilter filter{GroupOf(b.layer), MaskOf(b.layer)};
    if (rb && !rb->detectCollisions_) filter.mask = 0;
    PhysicMaterial material;
    if (!b.colliders.empty() && b.colliders[0]->material()) material = *b.colliders[0]->material();

    if (b.kind != Body::Kind::Rigid)
        BuildSingle(b, material, filter);
    else
        BuildRigid(b, *rb, material, filter);
}

void PhysicsWorld::Impl::BuildSingle(Body& b, const PhysicMaterial& material, const BuildFilter& filter) {
    // One collider: the body frame is the shape's own pose.
    Collider* c = b.colliders.empty() ? nullptr : b.colliders[0];
    if (!c) return;
    Link(c->entry_, b);  // even without a usable shape: unregistering must find and drop this body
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
    if (b.kind == Body::Kind::Trigger && RigidbodyOf(b)) {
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
    world->addCollisionObject(obj.get(), static_cast<int>(filter.group), static_cast<int>(filter.mask));
    b.object = std::move(obj);
    b.inWorld = true;
}

// A rigid body: its solid colliders around the centre of mass.
void PhysicsWorld::Impl::BuildRigid(Body& b, Rigidbody& rb, const PhysicMaterial& material,
                                    BuildFilter filter) {
    const Vec3 objPos = b.transform->position();
    const Quat objRot = b.transform->rotation();
    std::vector<BakedChild> children = BakeChildren(b, objPos, objRot);
    b.colliders.clear();
    for (auto& ch : children) b.colliders.push_back(ch.c);

    Vec3 com(0.0f);
    if (rb.customCenterOfMass_) {
        com = rb.centerOfMass_ * b.transform->lossyScale();
    } else if (!children.empty()) {
        float total = 0.0f;
        for (auto& ch : children) {
            com += FromBt(ch.pose.getOrigin()) * ch.volume;
            total += ch.volume;
        }
        com /= total;
    }
    b.comOffset = btTransform(btQuaternion::getIdentity(), ToBt(com));
    btCollisionShape* root = RootShape(b, children, com);
    if (children.empty()) filter.mask = 0;
    for (Collider* c : b.colliders) Link(c->entry_, b);

    const btTransform pose = ToBt(objPos, objRot) * b.comOffset;
    auto body = MakeRigidBody(b, rb, *root, !children.empty(), material, pose);
    btRigidBody* rigid = body.get();
    b.object = std::move(body);
    world->addRigidBody(rigid, static_cast<int>(filter.group), static_cast<int>(filter.mask));
    b.inWorld = true;
    Link(rb.entry_, b);
    rb.ApplySettings();
    if (!b.kinematic) {
        rigid->setLinearVelocity(ToBt(rb.velocity_) * rigid->getLinearFactor());
        rigid->setAngularVelocity(ToBt(rb.angularVelocity_) * rigid->getAngularFactor());
        if (glm::dot(rb.pendingForce_, rb.pendingForce_) > 0.0f)
            rigid->applyCentralForce(ToBt(rb.pendingForce_));
        if (glm::dot(rb.pendingTorque_, rb.pendingTorque_) > 0.0f)
            rigid->applyTorque(ToBt(rb.pendingTorque_));
        if (rb.sleepRequested_) rigid->setActivationState(ISLAND_SLEEPING);
    }
    rb.pendingForce_ = rb.pendingTorque_ = Vec3(0.0f);
    b.prevPose = b.curPose = pose;
}

// The shapes of a rigid body's colliders, baked with their scales, posed in the object's frame; colliders
// without a usable shape are left out.
std::vector<PhysicsWorld::Impl::BakedChild> PhysicsWorld::Impl::BakeChildren(Body& b, const Vec3& objPos,
                                                                             const Quat& objRot) {
    std::vector<BakedChild> children;
    for (Collider* c : b.colliders) {
        const Vec3 scale = c->transform().lossyScale();
        b.bakedScales.push_back(scale);
        auto shape = detail::MakeShape(*c, scale, !b.kinematic, b);
        if (!shape) continue;
        Vec3 sp;
        Quat sq;
        c->ShapePose(sp, sq);
        children.push_back(BakedChild{c, std::move(shape), Relative(objPos, objRot, sp, sq),
                                      std::max(1e-9f, detail::ShapeVolume(*c, scale))});
    }
    return children;
}

// The shape the rigid body is made of (the body takes ownership of every shape): an empty shape without
// children, the only child itself when it sits on the centre of mass unrotated, else a compound.
btCollisionShape* PhysicsWorld::Impl::RootShape(Body& b, std::vector<BakedChild>& children, const Vec3& com) {
    const bool single = children.size() == 1 &&
                        (children[0].pose.getOrigin() - ToBt(com)).length2() < 1e-12f &&
                        std::fabs(std::fabs(children[0].pose.getRotation().getW()) - 1.0f) < 1e-6f;
    if (children.empty()) {
        b.shapes.push_back(std::make_unique<btEmptyShape>());
    } else if (single) {
        b.shapes.push_back(std::move(children[0].shape));
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(children.size()));
        for (auto& ch : children) {
            btTransform local = ch.pose;
            local.setOrigin(local.getOrigin() - ToBt(com));
            compound->addChildShape(local, ch.shape.get());
            b.shapes.push_back(std::move(ch.shape));
        }
        b.shapes.push_back(std::move(compound));
        b.compound = true;
    }
    return b.shapes.back().get();
}

// The Bullet body at `pose` with the Rigidbody's mass, flags and sweep settings (added by the caller).
std::unique_ptr<btRigidBody> PhysicsWorld::Impl::MakeRigidBody(Body& b, const Rigidbody& rb,
                                                               btCollisionShape& root, bool hasShape,
                                                               const PhysicMaterial& material,
                                                               const btTransform& pose) {
    const float mass = b.kinematic ? 0.0f : rb.mass_;
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f && hasShape) root.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &root, inertia);
    info.m_friction = material.friction;
    info.m_restitution = material.bounciness;
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(&b);
    if (b.kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (!rb.detectCollisions_)
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!rb.useGravity_) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb.ccd_ == CollisionDetectionMode::Continuous && hasShape) {
        // Bullet sweeps a sphere when a step moves the body further than the threshold.
        btVector3 mn, mx;
        root.getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * 0.5f;
        const float r = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
        body->setCcdMotionThreshold(r);
        body->setCcdSweptSphereRadius(0.8f * r);
    }
    return body;
}

// Fixes the joint frame in each object's space (unscaled), from the joint's anchor and axes as they are now.
void PhysicsWorld::Impl::FixFrames(Joint& j, const Rigidbody* rbB) {
    const Transform& ta = j.transform();
    // The joint frame in world space: the anchor, `axis` first, then the secondary axis.
    const Vec3 anchor = ta.TransformPoint(j.anchor_);
    const Vec3 axis = glm::normalize(ta.TransformDirection(j.axis_));
    Vec3 second = kUp;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) second = ta.TransformDirection(cj->swingAxis);
    second = second - axis * glm::dot(second, axis);
    if (glm::dot(second, second) < 1e-8f) second = std::fabs(axis.y) < 0.9f ? kUp : kRight;
    second = second - axis * glm::dot(second, axis);
    second = glm::normalize(second);
    const Vec3 third = glm::cross(axis, second);
    glm::mat3 basis;
    if (dynamic_cast<HingeJoint*>(&j))
        basis = glm::mat3(second, third, axis);  // Bullet's hinge turns about the frame's z axis
    else
        basis = glm::mat3(axis, second, third);  // the cone twists about the frame's x axis
    const Quat frame = glm::quat_cast(basis);
    const Quat invA = glm::inverse(ta.rotation());
    j.framePosA_ = invA * (anchor - ta.position());
    j.frameRotA_ = invA * frame;
    if (rbB) {
        const Transform& tb = rbB->transform();
        const Quat invB = glm::inverse(tb.rotation());
        j.framePosB_ = invB * (anchor - tb.position());
        j.frameRotB_ = invB * frame;
    } else {
        j.framePosB_ = anchor;
        j.frameRotB_ = frame;
    }
    j.framesFixed_ = true;
}

void PhysicsWorld::Impl::BuildJoints() {
    if (!jointsDirty || !world) return;
    jointsDirty = false;
    for (Joint* j : joints) {
        if (RecOf(*j) || Doomed(*j)) continue;
        Rigidbody* rbA = j->GetComponent<Rigidbody>();
        Body* a = rbA ? BodyOf(*rbA) : nullptr;
        if (!a || !a->rigid() || !a->inWorld) continue;
        Rigidbody* rbB = j->connectedBody_.get();
        Body* b = rbB ? BodyOf(*rbB) : nullptr;
        if (rbB && (!b || !b->rigid() || !b->inWorld)) continue;  // wait until the other body exists

        if (!j->framesFixed_) FixFrames(*j, rbB);
        // Object frames to body frames (bodies sit at their centre of mass).
        const btTransform fa = a->comOffset.inverse() * ToBt(j->framePosA_, j->frameRotA_);
        const btTransform fb = b ? b->comOffset.inverse() * ToBt(j->framePosB_, j->frameRotB_)
                                 : ToBt(j->framePosB_, j->frameRotB_);
        std::unique_ptr<btTypedConstraint> c;
        constexpr float kDeg = 3.14159265f / 180.0f;
        if (auto* cj = dynamic_cast<CharacterJoint*>(j)) {
            auto ct = b ? std::make_unique<btConeTwistConstraint>(*a->rigid(), *b->rigid(), fa, fb)
                        : std::make_unique<btConeTwistConstraint>(*a->rigid(), fa);
            const float twist = std::max(std::fabs(cj->lowTwistLimit), std::fabs(cj->highTwistLimit));
            ct->setLimit(std::clamp(cj->swing1Limit, 0.0f, 180.0f) * kDeg,
                         std::clamp(cj->swing2Limit, 0.0f, 180.0f) * kDeg,
                         std::clamp(twist, 0.0f, 180.0f) * kDeg);
            c = std::move(ct);
        } else if (auto* hj = dynamic_cast<HingeJoint*>(j)) {
            auto h = b ? std::make_unique<btHingeConstraint>(*a->rigid(), *b->rigid(), fa, fb)
                       : std::make_unique<btHingeConstraint>(*a->rigid(), fa);
            if (hj->useLimits) h->setLimit(hj->minLimit * kDeg, hj->maxLimit * kDeg);
            c = std::move(h);
        } else {
            continue;
        }
        world->addConstraint(c.get(), /*disableCollisionsBetweenLinkedBodies=*/!j->enableCollision_);
        const SlotRef ref = recPool.Add();
        JointRec& rec = *recPool.Get(ref);
        rec.self = ref;
        rec.a = a->self;
        rec.b = b ? b->self : SlotRef{};
        rec.constraint = std::move(c);
        EntryOf(j->entry_)->rec = ref;
        jointRecs.push_back(&rec);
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
        btRigidBody& body = *b->rigid();
        const bool moved = b->transform->changeCount() != b->syncedChange;
        if (b->kinematic && forStep && (b->hasMovePos || b->hasMoveRot)) {
            // A move: the body travels to the target during the step (Bullet derives its velocity).
            // The part the move does not name comes from where game code last put the object, if it did.
            const btTransform now =
                moved ? ObjectPose(*b->transform) : body.getWorldTransform() * b->comOffset.inverse();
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
        Body* carrier = CarrierOf(*b);
        if (!carrier || !carrier->rigid()) continue;
        const Transform& ct = *carrier->transform;
        Vec3 sp;
        Quat sq;
        b->colliders[0]->ShapePose(sp, sq);
        const btTransform rel = Relative(ct.position(), ct.rotation(), sp, sq);
        const btTransform pose = carrier->rigid()->getWorldTransform() * carrier->comOffset.inverse() * rel;
        b->object->setWorldTransform(pose);
        if (!forStep) world->updateSingleAabb(b->object.get());
        b->syncedChange = b->transform->changeCount();
    }
}

void PhysicsWorld::Impl::WriteBack() {
    bool wrote = false;
    for (Body* b : movers) {
        btRigidBody& body = *b->rigid();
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
            const Body* c0 = CarrierOf(*b0);
            const Body* c1 = CarrierOf(*b1);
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
        p.rbLo = RigidbodyOf(*lo);  // a trigger's carrier hears its trigger's events too
        p.rbHi = RigidbodyOf(*hi);
        scratchPairs.push_back(std::move(p));
        scratchContacts.push_back(trigger ? detail::ContactSnapshot{}
                                          : Snapshot(*m, *lo, *hi, swap, TakePoints()));
    }
    SortPairs();
}

// Sorts this step's pairs by key; a pair seen in several manifolds (compound children) keeps its first record
// and gathers the contact points of all.
void PhysicsWorld::Impl::SortPairs() {
    std::vector<size_t>& order = sortOrder;
    order.resize(scratchPairs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Pair& x = scratchPairs[a];
        const Pair& y = scratchPairs[b];
        return x.lo != y.lo ? x.lo < y.lo : (x.hi != y.hi ? x.hi < y.hi : a < b);
    });
    std::vector<Pair>& sorted = sortedPairs;
    std::vector<detail::ContactSnapshot>& contacts = sortedContacts;
    sorted.clear();
    for (detail::ContactSnapshot& c : contacts) Recycle(c);  // the merged duplicates of the last step
    contacts.clear();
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
    for (PendingEvent& e : events) Recycle(e.contact);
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

    // Hooks may cause a nested delivery: each depth has its own scratch.
    if (deliverScratch.size() <= deliverDepth) deliverScratch.push_back(std::make_unique<DeliverScratch>());
    DeliverScratch& scratch = *deliverScratch[deliverDepth];
    struct Depth {
        size_t& d;
        explicit Depth(size_t& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(deliverDepth);

    Collision& collision = scratch.collision;
    collision.collider = nullptr;
    collision.rigidbody = nullptr;
    collision.gameObject = nullptr;
    collision.transform = nullptr;
    collision.relativeVelocity = Vec3(0.0f);
    collision.impulse = Vec3(0.0f);
    collision.contacts.clear();
    const bool contact = !e.pair.trigger;
    if (contact) {
        collision.collider = &other;
        collision.rigidbody = otherRb;
        collision.gameObject = &other.gameObject();
        collision.transform = otherRb ? &otherRb->transform() : &other.transform();
        const float sign = loSide ? 1.0f : -1.0f;
        collision.relativeVelocity = e.contact.relVelHiMinusLo * sign;
        collision.impulse = e.contact.impulseOnLo * sign;
        collision.contacts.assign(e.contact.points.begin(), e.contact.points.end());
        for (ContactPoint& p : collision.contacts) {
            p.normal *= sign;
            p.thisCollider = &self;
            p.otherCollider = &other;
        }
    }
    WeakRef<Collider> otherRef(&other);
    std::vector<WeakRef<Component>>& comps = scratch.comps;
    for (GameObject* g : targets) {
        if (!g || !g->alive() || g->destroying()) continue;
        // Hooks may add or remove components: walk a snapshot and re-check each one before calling it.
        comps.clear();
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
    comps.clear();
}

}  // namespace eng
