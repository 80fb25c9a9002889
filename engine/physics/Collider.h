#pragma once
// Collision shapes: the Collider base and its box, sphere, capsule and mesh kinds.
//
// A collider joins the physics world while it is enabled on an active object (and the engine has a
// PhysicsWorld module). Solid colliders on an object with a Rigidbody, or below one in the hierarchy, form
// that body's compound shape; colliders with no Rigidbody above them are static. A trigger collider reports
// overlaps (OnTriggerEnter/Stay/Exit) instead of pushing back; it rides on its Rigidbody if it has one.
// Sizes are baked with the object's lossy scale when the physics shape is built, and the shape is rebuilt
// when the scale or a property changes. Main thread only; a Collider is owned by its GameObject.
#include <memory>
#include <optional>

#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Capsule, Mesh };

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape in the object's local space (scaled with the object).
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& c);
    // No material: friction 0.6, no bounce.
    const std::optional<PhysicMaterial>& material() const { return material_; }
    void SetMaterial(std::optional<PhysicMaterial> material);

    // The nearest enabled Rigidbody on this object or above it; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape at its object's current pose.
    Bounds bounds() const;
    // The point of the shape nearest `point` (the point itself when it is inside); the shape at its object's
    // current pose.
    Vec3 ClosestPoint(const Vec3& point) const;
    // The same with the object placed at `position`/`rotation` (scale kept).
    Vec3 ClosestPoint(const Vec3& point, const Vec3& position, const Quat& rotation) const;

    virtual Kind kind() const = 0;
    // The shape's pose in world space (object pose plus the scaled centre), without scale.
    void ShapePose(Vec3& position, Quat& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Call after a change of a shape property: the body is rebuilt before the next step or query.
    void ShapeChanged();
    // The point of this shape nearest `p`, all in the shape's own frame (centre at the origin), with sizes
    // already multiplied by `scale`. Inside points return themselves.
    virtual Vec3 ClosestPointLocal(const Vec3& p, const Vec3& scale) const = 0;
    // Half-size of the shape's box in its own frame, scaled.
    virtual Vec3 LocalExtents(const Vec3& scale) const = 0;

private:
    friend class PhysicsWorld;
    // Its entry in the physics world while it is registered (the entry names the body it is part of).
    PhysicsHandle entry_;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    std::optional<PhysicMaterial> material_;
};

class BoxCollider final : public Collider {
public:
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& s);
    Kind kind() const override { return Kind::Box; }

protected:
    Vec3 ClosestPointLocal(const Vec3& p, const Vec3& scale) const override;
    Vec3 LocalExtents(const Vec3& scale) const override;

private:
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    Kind kind() const override { return Kind::Sphere; }
    // The radius after the object's scale (the largest axis, as a sphere stays round).
    float ScaledRadius(const Vec3& scale) const;

protected:
    Vec3 ClosestPointLocal(const Vec3& p, const Vec3& scale) const override;
    Vec3 LocalExtents(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    enum Direction { X = 0, Y = 1, Z = 2 };
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Total height including both caps; never less than two radii.
    float height() const { return height_; }
    void SetHeight(float h);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    Kind kind() const override { return Kind::Capsule; }
    // Scaled radius and the half-length of the straight segment between the cap centres.
    void ScaledDimensions(const Vec3& scale, float& radius, float& halfSegment) const;

protected:
    Vec3 ClosestPointLocal(const Vec3& p, const Vec3& scale) const override;
    Vec3 LocalExtents(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Y;
};

// A triangle mesh (static or kinematic bodies), or its convex hull (`convex`, needed on dynamic bodies: a
// non-convex mesh on a dynamic body is used as its hull, with one warning).
class MeshCollider final : public Collider {
public:
    const std::shared_ptr<MeshData>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<MeshData> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);
    Kind kind() const override { return Kind::Mesh; }

protected:
    Vec3 ClosestPointLocal(const Vec3& p, const Vec3& scale) const override;
    Vec3 LocalExtents(const Vec3& scale) const override;

private:
    std::shared_ptr<MeshData> mesh_;
    bool convex_ = false;
};

}  // namespace eng
