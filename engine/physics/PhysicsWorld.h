#pragma once
// The physics world: a Bullet rigid-body world driven by the engine's fixed steps, the layer collision
// matrix, the trigger and contact hooks, and the queries.
//
// Add it once per engine (engine.AddModule<eng::PhysicsWorld>(settings)). Each fixed step it
//   1. builds or rebuilds the bodies whose colliders, rigid bodies, layers or scale changed,
//   2. pushes poses game code wrote into transforms (Transform::changeCount) into the bodies (static and
//      kinematic bodies follow; a dynamic body whose transform was set is teleported),
//   3. runs exactly one Bullet step of the fixed step length,
//   4. writes dynamic bodies back to their transforms (parents before children),
// and then, in PhysicsEvents, computes trigger and contact enter/stay/exit by diffing this step's sorted set
// of touching pairs with the last one and calls the hooks of the components of both objects (and of the
// objects owning the bodies) in the order of the pairs' instance ids. Hooks may create, move, disable and
// destroy objects: nothing is inside Bullet while they run, and liveness is checked before every call.
//
// Leaving: a collider that is disabled, or whose object is deactivated or destroyed, leaves the world; each
// pair it was in gives one exit to the other side at the next event delivery (after the next step, or at
// the end of the frame if no step comes first). An object marked for destruction gets no further hooks.
// A pair whose leaving side is already gone for good (its lifetime expired before the exit could be
// delivered) gives no exit at all: hooks never see a dead collider.
//
// References: a registered component holds a handle to its entry in the world (PhysicsHandle.h), and the
// entry names the component's body or joint; bodies, joints and entries sit in pools whose freed slots read
// as none through every old handle. Nothing is cleared by hand when either side goes, and a component that
// outlives its world (or its body) simply finds none.
//
// A scene unload rebuilds the Bullet world from scratch, so a replayed level behaves exactly the same.
// Main thread only; the world is locked while Bullet steps (no re-entry from hooks is possible).
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Layers.h"

namespace eng {

class Collider;
class Rigidbody;
class Joint;
class Transform;

struct PhysicsStats {
    int bodies = 0;  // collision objects in the Bullet world
    int dynamicBodies = 0;
    int pairs = 0;  // touching pairs after the last step
    int joints = 0;
    double lastStepMs = 0.0;  // Bullet's step alone
    double lastSyncMs = 0.0;  // transform sync, write-back and the pair diff
    uint64_t steps = 0;
};

class PhysicsWorld final : public EngineModule {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of the current engine, or null when it has none.
    static PhysicsWorld* Current();

    const PhysicsSettings& settings() const { return settings_; }
    Vec3 gravity() const { return settings_.gravity; }
    void SetGravity(const Vec3& g);
    bool queriesHitTriggers() const { return settings_.queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { settings_.queriesHitTriggers = hit; }
    // Whether queries first push transform changes into bodies (off: they see the poses of the last step
    // plus bodies created since).
    bool autoSyncTransforms = false;

    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const { return !settings_.Collides(a, b); }

    // Queries. Masks select the layers of the colliders that can be hit.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                      LayerMask mask = LayerMask::All(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sorted by distance; one hit per collider.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                       LayerMask mask = LayerMask::All(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along the ray. Colliders the sphere already touches at the origin are hit at distance 0
    // (point: their closest point to the origin, normal: against the direction).
    std::optional<RaycastHit> SphereCast(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = 1e6f,
        LayerMask mask = LayerMask::All(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> SphereCastAll(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = 1e6f,
        LayerMask mask = LayerMask::All(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the volume, in instance-id order.
    std::vector<Collider*> OverlapSphere(
        const Vec3& centre, float radius, LayerMask mask = LayerMask::All(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapBox(const Vec3& centre, const Vec3& halfExtents,
                                      const Quat& rotation = kIdentity, LayerMask mask = LayerMask::All(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckSphere(const Vec3& centre, float radius, LayerMask mask = LayerMask::All(),
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Pushes transform changes into bodies now (the step does this by itself).
    void SyncTransforms();

    PhysicsStats stats() const;

    // EngineModule.
    void PhysicsStep(float step) override;
    void PhysicsEvents() override;
    void Animate() override;
    void EndFrame() override;
    void SceneUnloading(int sceneId) override;

    // Used by the physics components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Joint& j);
    void Unregister(Joint& j);
    void MarkChanged(Collider& c);
    void MarkChanged(Rigidbody& rb);
    void MarkChanged(Joint& j);

    struct Impl;

private:
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    PhysicsWorld* previous_ = nullptr;
};

}  // namespace eng
