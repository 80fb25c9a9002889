/*
 * Forwards static physics calls to whichever PhysicsWorld is current, so callers need no engine
 * reference. Each query or setting looks the world up again through World(), and nothing is cached
 * between calls. With no world, queries return empty results, setters do nothing and getters
 * return a fixed fallback. The two closest-point calls skip the lookup and ask the collider
 * directly.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

PhysicsWorld* Physics::World() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Lives as long as the process, so the warning appears once even if a world comes and goes
    // later.
    static bool warned = false;
    if (!w && !warned) {
        warned = true;
        log::Warning("Physics: no PhysicsWorld module is running; queries find nothing");
    }
    return w;
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& o, const Vec3& d, float m, LayerMask mask,
                                           QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->Raycast(o, d, m, mask, q) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& o, const Vec3& d, float m, LayerMask mask,
                                            QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->RaycastAll(o, d, m, mask, q) : std::vector<RaycastHit>{};
}

std::optional<RaycastHit> Physics::SphereCast(const Vec3& o, float r, const Vec3& d, float m, LayerMask mask,
                                              QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->SphereCast(o, r, d, m, mask, q) : std::nullopt;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& o, float r, const Vec3& d, float m, LayerMask mask,
                                               QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->SphereCastAll(o, r, d, m, mask, q) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, LayerMask mask,
                                              QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->OverlapSphere(c, r, mask, q) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& c, const Vec3& h, const Quat& rot, LayerMask mask,
                                           QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    return w ? w->OverlapBox(c, h, rot, mask, q) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(const Vec3& c, float r, LayerMask mask, QueryTriggerInteraction q) {
    PhysicsWorld* w = World();
    // Without a world the answer is false, the same as when nothing is touched.
    return w && w->CheckSphere(c, r, mask, q);
}

Vec3 Physics::ClosestPointOnCollider(const Vec3& point, const Collider& collider) {
    // Works without a PhysicsWorld, as it depends only on the collider passed in.
    return collider.ClosestPoint(point);
}

Vec3 Physics::ClosestPoint(const Vec3& point, const Collider& collider, const Vec3& position,
                           const Quat& rotation) {
    return collider.ClosestPoint(point, position, rotation);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = World()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = World();
    return w && w->GetIgnoreLayerCollision(a, b);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = World();
    // Fallback for callers that compute with gravity before a world runs; a SetGravity made
    // without a world is dropped, so it does not show up here.
    return w ? w->gravity() : Vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vec3& g) {
    if (PhysicsWorld* w = World()) w->SetGravity(g);
}

}  // namespace eng
