#pragma once
// Joints between two rigid bodies, for ragdolls: a cone-twist CharacterJoint and a HingeJoint.
//
// A joint sits on an object with a Rigidbody and ties it to `connectedBody` (none: to a fixed point in the
// world). The anchor and axes are in the joint object's local space, read when the joint is first created,
// which happens before the next step in which both bodies exist; from then on the bodies keep that relative
// frame. By default the two connected bodies do not collide with each other. Angles are in degrees.
// Main thread only.
#include "engine/core/Math.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vec3& anchor() const { return anchor_; }
    void SetAnchor(const Vec3& a);
    // The main axis: the twist axis of a character joint, the hinge axis of a hinge.
    const Vec3& axis() const { return axis_; }
    void SetAxis(const Vec3& a);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    // True once the physics constraint exists.
    bool connected() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void Changed();

private:
    friend class PhysicsWorld;
    // Its entry in the physics world while it is registered (the entry names its constraint once made).
    PhysicsHandle entry_;
    WeakRef<Rigidbody> connectedBody_;
    Vec3 anchor_{0.0f};
    Vec3 axis_{1.0f, 0.0f, 0.0f};
    bool enableCollision_ = false;
    // The joint frame in each object's space (unscaled), fixed when the joint is first created.
    bool framesFixed_ = false;
    Vec3 framePosA_{0.0f}, framePosB_{0.0f};
    Quat frameRotA_{1.0f, 0.0f, 0.0f, 0.0f}, frameRotB_{1.0f, 0.0f, 0.0f, 0.0f};
};

// A ball joint with a cone limit: swing around the two axes perpendicular to `axis` and twist around it.
class CharacterJoint final : public Joint {
public:
    // Limits in degrees, each 0..180 (swing1 around the secondary axis, swing2 around the third one).
    float swing1Limit = 45.0f;
    float swing2Limit = 45.0f;
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    // The secondary axis; with `axis` it fixes the joint frame.
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};
};

class HingeJoint final : public Joint {
public:
    bool useLimits = false;
    float minLimit = -45.0f;
    float maxLimit = 45.0f;
};

}  // namespace eng
