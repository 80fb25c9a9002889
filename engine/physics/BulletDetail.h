#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Game code never includes this file.
//
// Data: one Body per Bullet collision object. A Rigidbody and the solid colliders attached to it make one
// Rigid body (a compound shape when there is more than one collider or the shape sits off the centre of
// mass); a collider without a Rigidbody is a Static body; every trigger collider is a Trigger body of its
// own, riding on its Rigidbody if it has one. Bodies are keyed by the instance id of the Rigidbody or
// collider that owns them, which stays the same when a body is rebuilt, so touching pairs survive rebuilds.
// Shapes are owned by their body and baked with the object's scale (never shared, never rescaled).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Object.h"

namespace eng {

class Collider;
class Rigidbody;
class Joint;
class Transform;
class GameObject;

namespace detail {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Triangle data that a btBvhTriangleMeshShape points into.
struct MeshStore {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct Body {
    enum class Kind { Static, Trigger, Rigid };

    uint64_t id = 0;
    Kind kind = Kind::Static;
    Rigidbody* rb = nullptr;           // Rigid: the owner; Trigger: the body it rides on (may be null)
    std::vector<Collider*> colliders;  // Rigid: the solid colliders (compound order); otherwise exactly one
    Transform* transform = nullptr;    // the transform the body follows
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rigid = nullptr;                           // `object` when it is a rigid body
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children first, the root last
    std::vector<std::unique_ptr<MeshStore>> meshes;
    bool compound = false;
    std::vector<Vec3> bakedScales;  // per collider, the lossy scale its shape was baked with
    btTransform comOffset = btTransform::getIdentity();  // body frame in the object's frame (Rigid)
    uint64_t syncedChange = 0;
    int layer = 0;
    int depth = 0;
    bool kinematic = false;
    bool queryable = true;
    bool inWorld = false;
    bool dirty = true;

    // Interpolation (dynamic bodies with RigidbodyInterpolation::Interpolate).
    bool interpolate = false;
    btTransform prevPose = btTransform::getIdentity();
    btTransform curPose = btTransform::getIdentity();

    // Kinematic moves requested for the next step.
    bool hasMovePos = false, hasMoveRot = false;
    Vec3 movePos{0.0f};
    Quat moveRot{1.0f, 0.0f, 0.0f, 0.0f};

    btVector3 preStepVelocity{0, 0, 0};

    bool dynamic() const { return kind == Kind::Rigid && !kinematic; }
    // The collider a Bullet child index names (compound child, else the only collider); null if none.
    Collider* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (compound && index >= 0 && index < static_cast<int>(colliders.size())) return colliders[index];
        return colliders[0];
    }
};

struct JointRec {
    Joint* joint = nullptr;
    Body* a = nullptr;
    Body* b = nullptr;  // null: tied to the world
    std::unique_ptr<btTypedConstraint> constraint;
};

// A touching pair, lower body id first.
struct Pair {
    uint64_t lo = 0, hi = 0;
    bool trigger = false;
    WeakRef<Collider> colLo, colHi;
    WeakRef<Rigidbody> rbLo, rbHi;
};

struct ContactSnapshot {
    std::vector<ContactPoint> points;  // normals point from hi towards lo; colliders filled at delivery
    Vec3 impulseOnLo{0.0f};
    Vec3 relVelHiMinusLo{0.0f};
};

struct PendingEvent {
    enum class Type { Enter, Stay, Exit };
    Type type = Type::Enter;
    Pair pair;
    ContactSnapshot contact;
};

}  // namespace detail

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o) : owner(o) {}

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> rigidbodies;
    std::vector<Joint*> joints;

    std::vector<std::unique_ptr<detail::Body>> bodies;  // sorted by id
    std::vector<detail::Body*> movers;                  // Rigid bodies, parents before children
    std::vector<detail::Body*> riders;                  // Trigger bodies riding on a Rigidbody
    std::vector<detail::Body*> statics;                 // Static and free Trigger bodies
    std::vector<std::unique_ptr<detail::JointRec>> jointRecs;
    bool structureDirty = true;
    bool jointsDirty = true;
    bool stepping = false;

    std::vector<detail::Pair> pairs;  // touching after the last step, sorted by (lo, hi)
    std::vector<detail::Pair> scratchPairs;
    std::vector<detail::ContactSnapshot> scratchContacts;
    std::vector<detail::PendingEvent> events;   // this step's, in delivery order
    std::vector<detail::PendingEvent> pending;  // exits of bodies that left the world

    PhysicsStats stats;

    void CreateWorld();
    void DestroyWorld();

    detail::Body* FindBody(uint64_t id) const;
    void ResolveStructure();
    void Build(detail::Body& b);
    void RemoveFromWorld(detail::Body& b);
    void DestroyBody(detail::Body& b, bool exits);
    void RemoveJointsOf(const detail::Body& b);
    void BuildJoints();
    void ScanForChanges();
    void PushTransforms(bool forStep);
    void WriteBack();
    void RefreshSyncedChanges();
    void CollectPairs();
    void Diff();
    void Deliver(detail::PendingEvent& e);
    void DeliverSide(detail::PendingEvent& e, bool loSide, Collider& self, Rigidbody* selfRb, Collider& other,
                     Rigidbody* otherRb);
    void DeliverAll(std::vector<detail::PendingEvent>& list);
    void RetireAndFlushPending();

    void PrepareForQuery();
    uint32_t GroupOf(int layer) const { return 1u << (layer & 31); }
    uint32_t MaskOf(int layer) const { return owner.settings_.collisionMasks[layer & 31]; }
    bool HitsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && owner.settings_.queriesHitTriggers);
    }
};

namespace detail {
// Builds the Bullet shape of one collider at `scale`; null (with a warning) when it has no usable geometry.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale, bool needConvex,
                                            Body& owner);
// Volume of a collider's shape (for the centre of mass).
float ShapeVolume(const Collider& c, const Vec3& scale);
}  // namespace detail

}  // namespace eng
