#pragma once
// Class-wide physics calls for game code: the queries and settings of the current engine's PhysicsWorld.
//
// Without a PhysicsWorld every query finds nothing (one warning the first time). Pointers in the results are
// valid for the current call. Main thread only.
#include <optional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Layers.h"

namespace eng {

class PhysicsWorld;

class Physics {
public:
    static constexpr float kInfinity = 1e6f;

    static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance = kInfinity, LayerMask mask = LayerMask::All(),
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              LayerMask mask = LayerMask::All(),
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> SphereCast(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = kInfinity,
        LayerMask mask = LayerMask::All(), QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = kInfinity,
        LayerMask mask = LayerMask::All(), QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(
        const Vec3& centre, float radius, LayerMask mask = LayerMask::All(),
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(const Vec3& centre, const Vec3& halfExtents,
                                             const Quat& rotation, LayerMask mask = LayerMask::All(),
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vec3& centre, float radius, LayerMask mask = LayerMask::All(),
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The point of `collider` nearest `point`, with the collider's object placed at position/rotation.
    // The point of `collider`, where it is now, nearest `point` (the point itself when inside).
    static Vec3 ClosestPointOnCollider(const Vec3& point, const Collider& collider);
    static Vec3 ClosestPoint(const Vec3& point, const Collider& collider, const Vec3& position,
                             const Quat& rotation);

    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);

private:
    static PhysicsWorld* World();
};

}  // namespace eng
