// Queries: rays, sphere sweeps and overlaps against the layer mask of the caller.
//
// Every Bullet callback carries our own filter (needsCollision), never Bullet's default group/mask test:
// the defaults would skip bodies whose collision mask lacks bit 0, and queries ignore the collision matrix
// anyway (they select layers by the caller's mask alone). Sweeps miss what the sphere already touches at its
// start, so a contact test at the origin runs first and reports those at distance 0.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletDetail.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace eng {

using detail::Body;
using detail::FromBt;
using detail::ToBt;

namespace {

// Longer queries are cut to this length, including the default Physics::kInfinity of 1e6. The cut
// has to come before the end point is computed, because a hit's distance is its fraction times the
// same clamped value.
constexpr float kMaxQueryDistance = 1e5f;

// The one acceptance test behind the ray, sweep and overlap callbacks. With mask 0b1000 a body on
// layer 3 passes, since (8 >> 3) & 1 is 1, and one on layer 2 does not.
struct Filter {
    uint32_t mask;
    bool triggers;
    bool Accept(const btCollisionObject* obj) const {
        const auto* b = obj ? static_cast<const Body*>(obj->getUserPointer()) : nullptr;
        // Objects without a Body in their user pointer stop here, which is why MakeHit can
        // dereference that pointer without a check.
        if (!b || !b->queryable || !b->inWorld) return false;
        if (!((mask >> b->layer) & 1u)) return false;
        return triggers || b->kind != Body::Kind::Trigger;
    }
};

RaycastHit MakeHit(const btCollisionObject* obj, int child, const btVector3& point, const btVector3& normal,
                   float distance) {
    const auto* b = static_cast<const Body*>(obj->getUserPointer());
    RaycastHit h;
    h.collider = b->ColliderAt(child);
    h.rigidbody = h.collider ? h.collider->attachedRigidbody() : nullptr;
    // A collider that rides on a Rigidbody reports the body's transform, which may belong to an
    // object higher up; a static collider reports its own.
    h.transform = h.rigidbody ? &h.rigidbody->transform() : (h.collider ? &h.collider->transform() : nullptr);
    h.point = FromBt(point);
    btVector3 n = normal;
    // A normal shorter than 1e-6 is passed on as it is, since normalising divides by the length.
    if (n.length2() > 1e-12f) n.normalize();
    h.normal = FromBt(n);
    h.distance = distance;
    return h;
}

// For a convex child of a compound shape Bullet puts the child's index in m_triangleIndex. Without
// shape info there is no child to name, and -1 goes on to Body::ColliderAt.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Collects ray hits in one of two modes: just the nearest, or all of them unsorted. The value
// returned from addSingleResult makes the difference, because Bullet goes on testing only up to
// that fraction of the ray.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(Filter f, const btVector3& a, const btVector3& b, bool every)
        : filter(f), from(a), to(b), all(every) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
        // The default sub-simplex cast drifts by centimetres at range; GJK keeps hits on the surface.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A normal given in the object's space is turned by the rotation part alone; a direction
        // must not pick up the object's translation.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{r.m_collisionObject, ChildOf(r.m_localShapeInfo), r.m_hitFraction, n};
        if (all) {
            hits.push_back(h);
            // Returning the fraction unchanged leaves the ray at full length, so bodies behind
            // this hit are still reported.
            return m_closestHitFraction;
        }
        // Shortens the ray to this hit. After a hit at fraction 0.3 just nearer ones are of
        // interest, so replacing the single entry leaves the nearest at the end.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, h);
        return r.m_hitFraction;
    }
    struct Hit {
        const btCollisionObject* obj;
        int child;
        float fraction;
        btVector3 normal;
    };
    Filter filter;
    btVector3 from, to;
    bool all;
    std::vector<Hit> hits;
};

// Works like RayCallback but also stores the contact point: a swept sphere touches at its surface,
// so the point can't be found by interpolating between the start and end centres.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(Filter f, bool every) : filter(f), all(every) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it is stored
        // without a transform.
        Hit h{r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo), r.m_hitFraction, r.m_hitPointLocal, n};
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, h);
        return r.m_hitFraction;
    }
    struct Hit {
        const btCollisionObject* obj;
        int child;
        float fraction;
        btVector3 point, normal;
    };
    Filter filter;
    bool all;
    std::vector<Hit> hits;
};

// Gathers the distinct colliders that touch the probe into the caller's vector, which is held by
// reference and has to outlive the callback.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(Filter f, const btCollisionObject* p, bool first, std::vector<Collider*>& out)
        : filter(f), probe(p), firstOnly(first), found(out) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Once something is found the remaining bodies are refused before their costly shape test.
        // The body being tested can still add more of its colliders, so the list may end up with
        // more than one entry.
        if (firstOnly && !found.empty()) return false;
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports contact points whose surfaces are still slightly apart; those with a
        // gap above 1e-4 don't count as touching.
        if (cp.getDistance() > 1e-4f) return 0;
        // The probe can be on either side of the pair, so its side is looked up first; the child
        // index must come from the other object.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = probeFirst ? index1 : index0;
        const auto* b = static_cast<const Body*>(other->getUserPointer());
        if (Collider* c = b ? b->ColliderAt(index) : nullptr) {
            // Bullet calls this once per contact point, so one collider can turn up several times.
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        }
        return 0;
    }
    Filter filter;
    const btCollisionObject* probe;
    bool firstOnly;
    std::vector<Collider*>& found;
};

bool ValidDirection(const Vec3& d, const char* query, Vec3& out) {
    const float len = glm::length(d);
    // Written as a negated comparison so that NaN fails too; the second test catches infinite
    // lengths. On success (0, 0, 5) becomes (0, 0, 1), and the callers rely on that unit length to
    // turn fractions into distances.
    if (!(len > 1e-8f) || !std::isfinite(len)) {
        log::Warning("Physics.{}: the direction ({}, {}, {}) has no length; nothing is hit", query, d.x, d.y,
                     d.z);
        return false;
    }
    out = d / len;
    return true;
}

// One hit per collider (a mesh can report several triangles): keeps the nearest.
void KeepNearestPerCollider(std::vector<RaycastHit>& out, const RaycastHit& hit) {
    // Two hits on one collider at 4.2 and 3.9 leave the one at 3.9; at equal distances the earlier
    // entry stays.
    auto same =
        std::find_if(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == hit.collider; });
    if (same == out.end())
        out.push_back(hit);
    else if (hit.distance < same->distance)
        *same = hit;
}

void SortByDistance(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        // Equal distances are common, as start overlaps are all at 0. The instance id settles
        // them, so the order doesn't depend on the order of Bullet's callbacks. Each hit must have
        // a collider here.
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->instanceId() < b.collider->instanceId();
    });
}

void SortById(std::vector<Collider*>& v) {
    std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggerInteraction triggers) {
    Vec3 dir;
    // The negated test turns away zero, negative and NaN distances alike.
    if (!impl_->world || !ValidDirection(direction, "Raycast", dir) || !(maxDistance > 0.0f))
        return std::nullopt;
    // Must come before the test: collider changes are applied lazily, and the query has to see the
    // rebuilt shapes.
    impl_->PrepareForQuery();
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(Filter{mask.value, impl_->HitsTriggers(triggers)}, from, to, false);
    impl_->world->rayTest(from, to, cb);
    if (cb.hits.empty()) return std::nullopt;
    const auto& h = cb.hits[0];
    // From the origin along +Z with maxDistance 50, a hit at fraction 0.2 gives the point (0, 0,
    // 10) and distance 10.
    return MakeHit(h.obj, h.child, from.lerp(to, h.fraction), h.normal, h.fraction * maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    Vec3 dir;
    if (!impl_->world || !ValidDirection(direction, "RaycastAll", dir) || !(maxDistance > 0.0f)) return out;
    impl_->PrepareForQuery();
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(Filter{mask.value, impl_->HitsTriggers(triggers)}, from, to, true);
    impl_->world->rayTest(from, to, cb);
    for (const auto& h : cb.hits) {
        RaycastHit hit =
            MakeHit(h.obj, h.child, from.lerp(to, h.fraction), h.normal, h.fraction * maxDistance);
        // Hits that map to no collider are dropped, because the sort below reads the collider's
        // instance id.
        if (hit.collider) KeepNearestPerCollider(out, hit);
    }
    SortByDistance(out);
    return out;
}

namespace {

// Colliders the sphere touches where it starts, reported at distance 0.
std::vector<RaycastHit> StartOverlaps(btCollisionWorld& world, const Vec3& origin, float radius,
                                      const Vec3& dir, Filter filter, bool firstOnly) {
    btSphereShape shape(radius);
    btCollisionObject probe;
    // The probe lives on the stack and is never added to the world; contactTest takes it as it is.
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
    std::vector<Collider*> found;
    OverlapCallback cb(filter, &probe, firstOnly, found);
    world.contactTest(&probe, cb);
    SortById(found);
    std::vector<RaycastHit> out;
    for (Collider* c : found) {
        RaycastHit h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.transform = h.rigidbody ? &h.rigidbody->transform() : &c->transform();
        // When the sphere's centre is already inside the collider, this is the origin itself.
        h.point = c->ClosestPoint(origin);
        // An overlap has no entry surface to take a normal from, so the hit faces straight back
        // along the sweep.
        h.normal = -dir;
        h.distance = 0.0f;
        out.push_back(h);
    }
    return out;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    Vec3 dir;
    // Zero distance is allowed here, unlike in Raycast, because the start overlap can still give
    // an answer.
    if (!impl_->world || !ValidDirection(direction, "SphereCast", dir) || !(maxDistance >= 0.0f))
        return std::nullopt;
    // A zero, negative or NaN radius becomes a plain ray, which then applies its own stricter
    // distance rule.
    if (!(radius > 0.0f)) return Raycast(origin, dir, maxDistance, mask, triggers);
    impl_->PrepareForQuery();
    const Filter filter{mask.value, impl_->HitsTriggers(triggers)};
    auto start = StartOverlaps(*impl_->world, origin, radius, dir, filter, true);
    // Nothing can be nearer than distance 0, so the sweep is skipped. If several colliders were
    // gathered, the one with the lowest instance id is returned.
    if (!start.empty()) return start[0];
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape shape(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb(filter, false);
    impl_->world->convexSweepTest(&shape, from, to, cb, 0.0f);
    if (cb.hits.empty()) return std::nullopt;
    const auto& h = cb.hits[0];
    // The distance is how far the sphere's centre travels, not how far away the point is. With
    // radius 0.5, a wall 10 ahead and maxDistance 100, the fraction is about 0.095 and the
    // distance about 9.5.
    return MakeHit(h.obj, h.child, h.point, h.normal, h.fraction * maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask,
                                                    QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    Vec3 dir;
    if (!impl_->world || !ValidDirection(direction, "SphereCastAll", dir) || !(maxDistance >= 0.0f))
        return out;
    if (!(radius > 0.0f)) return RaycastAll(origin, dir, maxDistance, mask, triggers);
    impl_->PrepareForQuery();
    const Filter filter{mask.value, impl_->HitsTriggers(triggers)};
    // The start overlaps go in first at distance 0, so a later sweep hit on the same collider
    // can't be nearer and won't replace them.
    out = StartOverlaps(*impl_->world, origin, radius, dir, filter, false);
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape shape(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb(filter, true);
    impl_->world->convexSweepTest(&shape, from, to, cb, 0.0f);
    for (const auto& h : cb.hits) {
        RaycastHit hit = MakeHit(h.obj, h.child, h.point, h.normal, h.fraction * maxDistance);
        if (hit.collider) KeepNearestPerCollider(out, hit);
    }
    SortByDistance(out);
    return out;
}

namespace {

// The colliders touching `shape` at `pose` into `found` (cleared first), by instance id.
void Overlap(btCollisionWorld& world, btCollisionShape& shape, const btTransform& pose, Filter filter,
             bool firstOnly, std::vector<Collider*>& found) {
    found.clear();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCallback cb(filter, &probe, firstOnly, found);
    world.contactTest(&probe, cb);
    SortById(found);
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    // Radius 0 is accepted and raised to 1e-4 below, which makes it a test of practically a single
    // point; negative and NaN radii find nothing.
    if (!impl_->world || !(radius >= 0.0f)) return {};
    impl_->PrepareForQuery();
    btSphereShape shape(std::max(radius, 1e-4f));
    std::vector<Collider*> found;
    Overlap(*impl_->world, shape, btTransform(btQuaternion::getIdentity(), ToBt(centre)),
            Filter{mask.value, impl_->HitsTriggers(triggers)}, false, found);
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& centre, const Vec3& halfExtents,
                                                const Quat& rotation, LayerMask mask,
                                                QueryTriggerInteraction triggers) {
    if (!impl_->world) return {};
    impl_->PrepareForQuery();
    // Negative half-sizes count by their magnitude, and a flat box gets a minimal thickness so
    // that it still has a volume.
    const Vec3 half = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
    btBoxShape shape(ToBt(half));
    // Bullet's box keeps its margin inside the half-extents, so a thin box needs a smaller one. A
    // thinnest half-size of 0.1 gives 0.02; from 0.2 upwards the margin stays at 0.04.
    shape.setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    std::vector<Collider*> found;
    // The pose needs a unit quaternion; any other length would not be a pure rotation.
    Overlap(*impl_->world, shape, ToBt(centre, glm::normalize(rotation)),
            Filter{mask.value, impl_->HitsTriggers(triggers)}, false, found);
    return found;
}

bool PhysicsWorld::CheckSphere(const Vec3& centre, float radius, LayerMask mask,
                               QueryTriggerInteraction triggers) {
    if (!impl_->world || !(radius >= 0.0f)) return false;
    impl_->PrepareForQuery();
    btSphereShape shape(std::max(radius, 1e-4f));
    // A yes/no answer: the list is the world's, kept between calls.
    Overlap(*impl_->world, shape, btTransform(btQuaternion::getIdentity(), ToBt(centre)),
            Filter{mask.value, impl_->HitsTriggers(triggers)}, true, impl_->checkScratch);
    // Read the answer before clearing. The clear leaves no collider pointers behind between calls,
    // while the vector keeps its capacity for the next one.
    const bool any = !impl_->checkScratch.empty();
    impl_->checkScratch.clear();
    return any;
}

}  // namespace eng
