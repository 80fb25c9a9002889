#include "engine/physics/RegisterPhysicsTypes.h"

#include <optional>

#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace eng {
namespace {

// The values every collider kind shares. A "material" in data replaces the default surface (friction 0.6,
// no bounce); members it leaves out keep the PhysicMaterial defaults.
template <class T>
void BindColliderBase(TypeRegistry& r) {
    BindSetter<T>(r, "isTrigger", &Collider::SetTrigger);
    BindSetter<T>(r, "center", &Collider::SetCenter);
    BindSetter<T, PhysicMaterial>(r, "material",
                                  [](T& c, const PhysicMaterial& m) { c.SetMaterial(std::optional(m)); });
}

template <class T>
void BindJointBase(TypeRegistry& r) {
    BindSetter<T>(r, "connectedBody", &Joint::SetConnectedBody);
    BindSetter<T>(r, "anchor", &Joint::SetAnchor);
    BindSetter<T>(r, "axis", &Joint::SetAxis);
    BindSetter<T>(r, "enableCollision", &Joint::SetEnableCollision);
}

}  // namespace

void RegisterPhysicsTypes(TypeRegistry& r) {
    r.Enum<RigidbodyInterpolation>(
        {{"None", RigidbodyInterpolation::None}, {"Interpolate", RigidbodyInterpolation::Interpolate}});
    r.Enum<CollisionDetectionMode>(
        {{"Discrete", CollisionDetectionMode::Discrete}, {"Continuous", CollisionDetectionMode::Continuous}});
    r.Enum<CapsuleCollider::Direction>(
        {{"X", CapsuleCollider::X}, {"Y", CapsuleCollider::Y}, {"Z", CapsuleCollider::Z}});
    r.Record<PhysicMaterial>("PhysicMaterial")
        .Field("friction", &PhysicMaterial::friction)
        .Field("bounciness", &PhysicMaterial::bounciness);

    // Rigidbody keeps its values private behind setters (they validate and update a live body), so each
    // value is bound to its setter under the getter's name. "constraints" is the freeze mask as a number
    // (RigidbodyConstraints bits). Velocities are runtime state and are not read from data.
    r.Component<Rigidbody>("Rigidbody");
    BindSetter<Rigidbody>(r, "mass", &Rigidbody::SetMass);
    BindSetter<Rigidbody>(r, "drag", &Rigidbody::SetDrag);
    BindSetter<Rigidbody>(r, "angularDrag", &Rigidbody::SetAngularDrag);
    BindSetter<Rigidbody>(r, "useGravity", &Rigidbody::SetUseGravity);
    BindSetter<Rigidbody>(r, "isKinematic", &Rigidbody::SetKinematic);
    BindSetter<Rigidbody>(r, "detectCollisions", &Rigidbody::SetDetectCollisions);
    BindSetter<Rigidbody>(r, "interpolation", &Rigidbody::SetInterpolation);
    BindSetter<Rigidbody>(r, "collisionDetectionMode", &Rigidbody::SetCollisionDetectionMode);
    BindSetter<Rigidbody>(r, "constraints", &Rigidbody::SetConstraints);
    BindSetter<Rigidbody>(r, "sleepThreshold", &Rigidbody::SetSleepThreshold);
    BindSetter<Rigidbody>(r, "centerOfMass", &Rigidbody::SetCenterOfMass);

    r.Component<BoxCollider>("BoxCollider");
    BindColliderBase<BoxCollider>(r);
    BindSetter<BoxCollider>(r, "size", &BoxCollider::SetSize);

    r.Component<SphereCollider>("SphereCollider");
    BindColliderBase<SphereCollider>(r);
    BindSetter<SphereCollider>(r, "radius", &SphereCollider::SetRadius);

    r.Component<CapsuleCollider>("CapsuleCollider");
    BindColliderBase<CapsuleCollider>(r);
    BindSetter<CapsuleCollider>(r, "radius", &CapsuleCollider::SetRadius);
    BindSetter<CapsuleCollider>(r, "height", &CapsuleCollider::SetHeight);
    BindSetter<CapsuleCollider>(r, "direction", &CapsuleCollider::SetDirection);

    // The mesh itself is a MeshData handle with no asset key yet; only the hull switch comes from data.
    r.Component<MeshCollider>("MeshCollider");
    BindColliderBase<MeshCollider>(r);
    BindSetter<MeshCollider>(r, "convex", &MeshCollider::SetConvex);

    r.Component<CharacterJoint>("CharacterJoint")
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swingAxis", &CharacterJoint::swingAxis);
    BindJointBase<CharacterJoint>(r);

    r.Component<HingeJoint>("HingeJoint")
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minLimit", &HingeJoint::minLimit)
        .Field("maxLimit", &HingeJoint::maxLimit);
    BindJointBase<HingeJoint>(r);
}

}  // namespace eng
