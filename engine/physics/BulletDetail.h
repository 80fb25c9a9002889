#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Game code never includes this file.
//
// Data: one Body per Bullet collision object. A Rigidbody and the solid colliders attached to it make one
// Rigid body (a compound shape when there is more than one collider or the shape sits off the centre of
// mass); a collider without a Rigidbody is a Static body; every trigger collider is a Trigger body of its
// own, riding on its Rigidbody if it has one. Bodies are keyed by the instance id of the Rigidbody or
// collider that owns them, which stays the same when a body is rebuilt, so touching pairs survive rebuilds.
// Shapes are owned by their body and baked with the object's scale (never shared, never rescaled).
//
// References: every registered component has an Entry in the world's entry pool and holds its handle; the
// entry names the component's body (a collider's: the body it is part of; a rigid body's: its own) or its
// joint record. Bodies, joint records and entries live in generational pools (SlotPool.h): the world frees a
// slot when its record goes, so every reference to it, from a component or from another record, reads as
// none, and nothing is cleared by hand. A collider is part of the body its entry names only while that body
// lists it (a body whose set of colliders changed no longer counts its former members).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SlotPool.h"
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
    SlotRef self;  // this body's slot in the world's body pool
    Kind kind = Kind::Static;
    SlotRef rb;  // entry of the Rigidbody: Rigid: the owner; Trigger: its carrier, if any
    std::vector<Collider*> colliders;  // Rigid: the solid colliders (compound order); otherwise exactly one
    Transform* transform = nullptr;    // the transform the body follows
    std::unique_ptr<btCollisionObject> object;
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
    // `object` as a Bullet rigid body (Rigid bodies once built); null otherwise.
    btRigidBody* rigid() const {
        return kind == Kind::Rigid ? static_cast<btRigidBody*>(object.get()) : nullptr;
    }
    // The collider a Bullet child index names (compound child, else the only collider); null if none.
    Collider* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (compound && index >= 0 && index < static_cast<int>(colliders.size())) return colliders[index];
        return colliders[0];
    }
};

struct JointRec {
    SlotRef self;  // this record's slot in the world's joint pool
    SlotRef a;     // the joint's own body
    SlotRef b;     // the connected body; none: tied to the world
    std::unique_ptr<btTypedConstraint> constraint;
};

// A registered component's entry (exactly one of the three pointers is set). The component holds the
// entry's handle; the entry goes when the component leaves the world.
struct Entry {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Joint* joint = nullptr;
    SlotRef body;  // collider: the body it is part of; rigid body: its own (once built)
    SlotRef rec;   // joint: its constraint (once created)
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

    uint32_t serial = 0;  // names this world in handles
    detail::SlotPool<detail::Entry> entries;
    detail::SlotPool<detail::Body> bodyPool;
    detail::SlotPool<detail::JointRec> recPool;
    std::vector<detail::Body*> bodies;         // the live bodies, sorted by id
    std::vector<detail::Body*> movers;         // Rigid bodies, parents before children
    std::vector<detail::Body*> riders;         // Trigger bodies riding on a Rigidbody
    std::vector<detail::Body*> statics;        // Static and free Trigger bodies
    std::vector<detail::JointRec*> jointRecs;  // the live joint records, in creation order
    bool structureDirty = true;
    bool jointsDirty = true;
    bool stepping = false;

    std::vector<detail::Pair> pairs;  // touching after the last step, sorted by (lo, hi)
    std::vector<detail::Pair> scratchPairs;
    std::vector<detail::ContactSnapshot> scratchContacts;
    std::vector<detail::PendingEvent> events;   // this step's, in delivery order
    std::vector<detail::PendingEvent> pending;  // exits of bodies that left the world
    // Kept between steps so a steady step allocates nothing: the sort's index and output lists, and, per
    // depth of nested delivery (a hook may cause another), the component snapshot and the collision record.
    std::vector<size_t> sortOrder;
    std::vector<detail::Pair> sortedPairs;
    std::vector<detail::ContactSnapshot> sortedContacts;
    struct DeliverScratch {
        std::vector<WeakRef<Component>> comps;
        Collision collision;
    };
    std::vector<std::unique_ptr<DeliverScratch>> deliverScratch;
    size_t deliverDepth = 0;
    std::vector<Collider*> checkScratch;  // CheckSphere's overlap list
    // Emptied contact-point lists of delivered events, handed to the next step's snapshots.
    std::vector<std::vector<ContactPoint>> sparePoints;
    void Recycle(detail::ContactSnapshot& c) {
        if (c.points.capacity() == 0) return;
        c.points.clear();
        sparePoints.push_back(std::move(c.points));
        c.points = {};
    }
    std::vector<ContactPoint> TakePoints() {
        if (sparePoints.empty()) return {};
        std::vector<ContactPoint> v = std::move(sparePoints.back());
        sparePoints.pop_back();
        return v;
    }

    PhysicsStats stats;

    void CreateWorld();
    void DestroyWorld();

    // Handles. Of: the world holding the entry `entry` names, or null (the entry was freed, its world torn
    // down, or it names nothing).
    static Impl* Of(const PhysicsHandle& entry);
    static PhysicsWorld* WorldOf(const PhysicsHandle& entry) {
        Impl* m = Of(entry);
        return m ? &m->owner : nullptr;
    }
    // A fresh entry for a component joining the world (one of the three is set).
    PhysicsHandle AddEntry(Collider* c, Rigidbody* rb, Joint* j);
    detail::Entry* EntryOf(const PhysicsHandle& h);
    // Makes the entry `entry` names point at `b` (a collider's body, a rigid body's own).
    void Link(const PhysicsHandle& entry, const detail::Body& b) {
        if (detail::Entry* e = EntryOf(entry)) e->body = b.self;
    }
    detail::SlotRef RefOf(const PhysicsHandle& h) const { return {h.index, h.generation}; }
    detail::Body* BodyOf(const Collider& c);
    detail::Body* BodyOf(const Rigidbody& rb);
    detail::JointRec* RecOf(const Joint& j);
    Rigidbody* RigidbodyOf(const detail::Body& b);
    // The Rigid body a body moves with: itself when Rigid, its carrier's body when riding, else null.
    detail::Body* CarrierOf(detail::Body& b);

    detail::Body* FindBody(uint64_t id) const;
    struct Want {
        detail::Body::Kind kind = detail::Body::Kind::Static;
        Rigidbody* rb = nullptr;
        std::vector<Collider*> cols;
        Transform* transform = nullptr;
    };
    std::map<uint64_t, Want> Wanted() const;
    void ResolveStructure();
    void Build(detail::Body& b);
    struct BuildFilter {
        uint32_t group = 0;
        uint32_t mask = 0;
    };
    struct BakedChild {
        Collider* c = nullptr;
        std::unique_ptr<btCollisionShape> shape;
        btTransform pose;  // in the object's (unscaled) frame
        float volume = 0.0f;
    };
    void BuildSingle(detail::Body& b, const PhysicMaterial& material, const BuildFilter& filter);
    void BuildRigid(detail::Body& b, Rigidbody& rb, const PhysicMaterial& material, BuildFilter filter);
    std::vector<BakedChild> BakeChildren(detail::Body& b, const Vec3& objPos, const Quat& objRot);
    btCollisionShape* RootShape(detail::Body& b, std::vector<BakedChild>& children, const Vec3& com);
    std::unique_ptr<btRigidBody> MakeRigidBody(detail::Body& b, const Rigidbody& rb, btCollisionShape& root,
                                               bool hasShape, const PhysicMaterial& material,
                                               const btTransform& pose);
    void RemoveFromWorld(detail::Body& b);
    // Takes a body out for good: out of Bullet, its pairs ended (the partners hear the exits at the next
    // delivery), out of `bodies`, and its slot freed.
    void RemoveBody(detail::Body& b);
    // Takes a joint's constraint out of Bullet and frees its record.
    void RemoveRec(detail::JointRec& r);
    void RemoveJointsOf(const detail::Body& b);
    void BuildJoints();
    static void FixFrames(Joint& j, const Rigidbody* rbB);
    void ScanForChanges();
    void PushTransforms(bool forStep);
    void WriteBack();
    void RefreshSyncedChanges();
    void CollectPairs();
    void SortPairs();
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
