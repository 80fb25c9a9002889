#pragma once
// A rigid body: makes its object (and the solid colliders on it and below it) move under physics, or, when
// kinematic, move only where game code sends it while still pushing dynamic bodies and driving triggers.
//
// The body is built in the physics world before the next step or query after the component is enabled.
// Until then, and while it exists, the setters keep their values so a body rebuilt (new collider, layer or
// scale change, a new scene) keeps mass, velocities and settings. Velocities are in world space, angular
// velocity in radians per second. Forces (ForceMode::Force/Acceleration) act over the next step; impulses
// and velocity changes act at once. Main thread only.
#include <cstdint>

#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
namespace detail {
struct Body;
}

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // > 0; other values are refused with a warning
    // Linear and angular drag per second (0: none), as in the level designers' editor.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode);
    CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);
    // Below this kinetic energy per unit mass the body may fall asleep; 0 keeps it awake.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float threshold);

    // Centre of mass in the object's local space. By default the volume-weighted centre of its colliders.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // The body's own pose (the transform may show an interpolated one).
    Vec3 position() const;
    Quat rotation() const;
    bool teleportPending() const;  // game code placed the object since the last step
    // Teleports body and transform at once (no sweep, no velocity from the jump).
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    // Kinematic bodies: reach this pose at the next step, moving through the space between (so they push
    // dynamic bodies and cross triggers). On a dynamic body these teleport.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `centre`, scaled down linearly to nothing at `radius` (radius 0: no falloff)
    // by the distance from the centre to the body's centre of mass. `upwardsModifier` lowers the centre used
    // for the direction, which lifts bodies. Bodies beyond the radius are untouched.
    void AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void StructureChanged();
    void ApplySettings();
    void ApplyLinear(const Vec3& amount, ForceMode mode);
    // The physics body, resolved through the entry each time; null while there is none.
    detail::Body* LiveBody() const;

    // Its entry in the physics world while it is registered (the entry names its body once built).
    PhysicsHandle entry_;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
    uint32_t constraints_ = kFreezeNone;
    float sleepThreshold_ = 0.005f;
    bool customCenterOfMass_ = false;
    Vec3 centerOfMass_{0.0f};

    // Motion kept while no physics body exists (and across rebuilds).
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 pendingForce_{0.0f};
    Vec3 pendingTorque_{0.0f};
    bool sleepRequested_ = false;
};

}  // namespace eng
