/*
 * Ties colliders to the physics world and supplies their geometry, both for direct queries and as
 * Bullet shapes. Enabling registers a collider with the engine's PhysicsWorld; from then on it
 * reaches that world through its entry_ handle, and setters that accept a value store it and
 * report the change through ShapeChanged. World-space queries in the base class work out the
 * shape's pose, then hand over to each kind's LocalExtents and ClosestPointLocal, which work in an
 * unrotated frame centred on the shape with scale passed in. MakeShape and ShapeVolume apply the
 * same scale when a body is built, so Bullet shapes come out already scaled.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/BulletDetail.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

// Sizes are multiplied by scales that may be negative on a mirrored object, so magnitudes are
// taken before they serve as extents.
Vec3 Abs(const Vec3& v) {
    return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Used only by OnEnable, when the collider has no entry yet to find its world by. Null when the
// world has no engine or the engine has no physics module.
PhysicsWorld* PhysicsOf(Component& c) {
    Engine* e = c.world().engine();
    return e ? e->GetModule<PhysicsWorld>() : nullptr;
}

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Tests the corners, then the edges, then falls through to the face. With a=(0,0,0),
    // b=(2,0,0), c=(0,2,0) and p=(1,-1,0): d1=2, d3=-2 and vc=-8, so edge ab is chosen and the
    // result is a + ab * 2/4 = (1,0,0).
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the face, and va, vb, vc are the unnormalised weights of a, b and c. For
    // the same triangle and p=(0.5,0.5,3) they are 8, 4 and 4, which gives (0.5,0.5,0).
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

// ---- Collider ----

Collider::~Collider() {
    // The handle resolves to null once the entry was freed or its world torn down, so destroying a
    // collider after OnDisable, or after the physics world is gone, does nothing here.
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsOf(*this))
        w->Register(*this);
    else
        log::Warning("Collider on '{}': the engine has no PhysicsWorld module; the collider does nothing",
                     gameObject().name());
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->Unregister(*this);
}

// An unregistered collider has no world to tell. Its new value is simply stored, and is there to
// be read when it is registered later.
void Collider::ShapeChanged() {
    if (PhysicsWorld* w = PhysicsWorld::Impl::WorldOf(entry_)) w->MarkChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again must not mark the collider changed. The other setters don't
    // compare, so they report a change even for an equal value.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
    center_ = c;
    ShapeChanged();
}

void Collider::SetMaterial(std::optional<PhysicMaterial> material) {
    material_ = material;
    ShapeChanged();
}

// The search starts at the collider's own object and climbs through its parents. The nearest
// enabled Rigidbody wins; a disabled one is passed over and the climb goes on.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

// The centre is scaled before it is rotated, because it is given in the object's local space. A
// centre of (1,0,0) with scale (2,1,1) and a quarter turn about Y ends up 2 units along -Z. The
// resulting pose carries no scale, so callers pass the scale on separately.
void Collider::ShapePose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    rotation = t.rotation();
    position = t.position() + rotation * (center_ * t.lossyScale());
}

Bounds Collider::bounds() const {
    Vec3 p;
    Quat q;
    ShapePose(p, q);
    const Vec3 e = LocalExtents(transform().lossyScale());
    const glm::mat3 r = glm::mat3_cast(q);
    Vec3 world(0.0f);
    // Each rotated axis adds its absolute reach to the half extents: (2,1,1) turned 90 degrees
    // about Z becomes (1,2,1). The result encloses the rotated local box, so it can be larger than
    // the shape itself, as for a sphere turned by 45 degrees.
    for (int i = 0; i < 3; ++i) world += Abs(r[i]) * e[i];
    return Bounds{p, world};
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    Vec3 p;
    Quat q;
    ShapePose(p, q);
    const Vec3 s = transform().lossyScale();
    const Vec3 local = glm::inverse(q) * (point - p);
    return p + q * ClosestPointLocal(local, s);
}

// Answers as if the object stood at the given pose, without moving it. The position is the
// object's, not the shape's, so the centre offset is added here; the scale is still the
// transform's current one.
Vec3 Collider::ClosestPoint(const Vec3& point, const Vec3& position, const Quat& rotation) const {
    const Vec3 s = transform().lossyScale();
    const Vec3 p = position + rotation * (center_ * s);
    const Vec3 local = glm::inverse(rotation) * (point - p);
    return p + rotation * ClosestPointLocal(local, s);
}

// ---- Box ----

void BoxCollider::SetSize(const Vec3& s) {
    // Written as a negated test so that NaN is refused too, since every comparison with NaN is
    // false. Zero is allowed; MakeShape raises it to a minimum thickness.
    if (!(s.x >= 0.0f && s.y >= 0.0f && s.z >= 0.0f)) {
        log::Warning("BoxCollider on '{}': size must not be negative; kept {}x{}x{}", gameObject().name(),
                     size_.x, size_.y, size_.z);
        return;
    }
    size_ = s;
    ShapeChanged();
}

Vec3 BoxCollider::LocalExtents(const Vec3& scale) const {
    return Abs(size_ * scale) * 0.5f;
}

// A point inside comes back unchanged. With half extents of 0.5, (2,0.2,0) becomes (0.5,0.2,0).
// The clamp needs non-negative extents, which LocalExtents provides.
Vec3 BoxCollider::ClosestPointLocal(const Vec3& p, const Vec3& scale) const {
    const Vec3 e = LocalExtents(scale);
    return glm::clamp(p, -e, e);
}

// ---- Sphere ----

void SphereCollider::SetRadius(float r) {
    // The first test refuses negatives and NaN, the second infinity. A refused radius leaves the
    // old one in place and reports no change.
    if (!(r >= 0.0f) || !std::isfinite(r)) {
        log::Warning("SphereCollider on '{}': radius {} is not a size; kept {}", gameObject().name(), r,
                     radius_);
        return;
    }
    radius_ = r;
    ShapeChanged();
}

// The largest axis decides, so a non-uniformly scaled sphere stays a sphere: radius 0.5 at scale
// (1,-3,2) gives 1.5.
float SphereCollider::ScaledRadius(const Vec3& scale) const {
    const Vec3 a = Abs(scale);
    return radius_ * std::max({a.x, a.y, a.z});
}

Vec3 SphereCollider::LocalExtents(const Vec3& scale) const {
    return Vec3(ScaledRadius(scale));
}

Vec3 SphereCollider::ClosestPointLocal(const Vec3& p, const Vec3& scale) const {
    const float r = ScaledRadius(scale);
    const float d = glm::length(p);
    // Also covers a point exactly at the centre, so the division below never sees a zero length.
    if (d <= r) return p;
    return p * (r / d);
}

// ---- Capsule ----

void CapsuleCollider::SetRadius(float r) {
    if (!(r >= 0.0f) || !std::isfinite(r)) {
        log::Warning("CapsuleCollider on '{}': radius {} is not a size; kept {}", gameObject().name(), r,
                     radius_);
        return;
    }
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!(h >= 0.0f) || !std::isfinite(h)) {
        log::Warning("CapsuleCollider on '{}': height {} is not a size; kept {}", gameObject().name(), h,
                     height_);
        return;
    }
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction d) {
    direction_ = d;
    ShapeChanged();
}

// The height is the full length including both caps, and halfSegment runs from the centre to a
// cap's centre. Radius 0.5 and height 2 along axis 1 at scale (1,3,2) give radius 0.5*2=1 and
// halfSegment 3-1=2. When the height is no more than the diameter, halfSegment is 0 and the
// capsule is a sphere.
void CapsuleCollider::ScaledDimensions(const Vec3& scale, float& radius, float& halfSegment) const {
    const Vec3 a = Abs(scale);
    const int axis = static_cast<int>(direction_);
    const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    radius = radius_ * across;
    const float half = height_ * a[axis] * 0.5f;
    halfSegment = std::max(0.0f, half - radius);
}

Vec3 CapsuleCollider::LocalExtents(const Vec3& scale) const {
    float r, h;
    ScaledDimensions(scale, r, h);
    Vec3 e(r);
    e[static_cast<int>(direction_)] += h;
    return e;
}

Vec3 CapsuleCollider::ClosestPointLocal(const Vec3& p, const Vec3& scale) const {
    float r, h;
    ScaledDimensions(scale, r, h);
    const int axis = static_cast<int>(direction_);
    Vec3 onSegment(0.0f);
    // The nearest point on the inner segment reduces the rest to the sphere case: stay put within
    // r of it, otherwise move to distance r from it.
    onSegment[axis] = std::clamp(p[axis], -h, h);
    const Vec3 d = p - onSegment;
    const float len = glm::length(d);
    if (len <= r) return p;
    return onSegment + d * (r / len);
}

// ---- Mesh ----

void MeshCollider::SetMesh(std::shared_ptr<MeshData> mesh) {
    // The mesh is shared, so vertices that another holder edits in place do not pass through this
    // call and are not reported by it.
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

Vec3 MeshCollider::LocalExtents(const Vec3& scale) const {
    if (!mesh_ || mesh_->positions.empty()) return Vec3(0.0f);
    Vec3 e(0.0f);
    // Extents are symmetric about the mesh's origin, not its middle, because bounds() centres its
    // box on the shape's pose. Vertices spanning x from 1 to 3 give an extent of 3, covering -3 to
    // 3.
    for (const Vec3& v : mesh_->positions) e = glm::max(e, Abs(v * scale));
    return e;
}

Vec3 MeshCollider::ClosestPointLocal(const Vec3& p, const Vec3& scale) const {
    if (!mesh_ || mesh_->positions.empty()) return p;
    if (convex_) {
        // The hull is convex: Bullet's GJK gives the signed distance (negative inside).
        btConvexHullShape hull;
        // The hull is rebuilt on every call, so the cost grows with the vertex count. Passing
        // false puts off the bounds update, which then runs once after the last point.
        for (const Vec3& v : mesh_->positions) hull.addPoint(detail::ToBt(v * scale), false);
        hull.recalcLocalAabb();
        // Bullet adds the shape's margin to the distance and the witness point; at zero, the
        // answer lies on the hull itself.
        hull.setMargin(0.0f);
        btGjkEpaSolver2::sResults res;
        const btScalar d =
            btGjkEpaSolver2::SignedDistance(detail::ToBt(p), 0.0f, &hull, btTransform::getIdentity(), res);
        if (d <= 0.0f) return p;
        return detail::FromBt(res.witnesses[0]);
    }
    // Without convex, every triangle is tried and the nearest surface point wins. A triangle mesh
    // has no inside here, so a point enclosed by it still moves to the surface. With no complete
    // triangle, p is returned.
    const std::vector<uint32_t> idx = mesh_->AllIndices();
    float best = std::numeric_limits<float>::max();
    Vec3 out = p;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3 q =
            ClosestOnTriangle(p, mesh_->positions[idx[i]] * scale, mesh_->positions[idx[i + 1]] * scale,
                              mesh_->positions[idx[i + 2]] * scale);
        const float d = glm::dot(q - p, q - p);
        if (d < best) {
            best = d;
            out = q;
        }
    }
    return out;
}

// ---- Bullet shapes ----

namespace detail {

float ShapeVolume(const Collider& c, const Vec3& scale) {
    switch (c.kind()) {
        case Collider::Kind::Box: {
            const Vec3 s = Abs(static_cast<const BoxCollider&>(c).size() * scale);
            return s.x * s.y * s.z;
        }
        case Collider::Kind::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).ScaledRadius(scale);
            return 4.18879f * r * r * r;
        }
        case Collider::Kind::Capsule: {
            float r, h;
            static_cast<const CapsuleCollider&>(c).ScaledDimensions(scale, r, h);
            // A cylinder of length 2h plus the two caps, which together make one sphere. With r=1
            // and h=2 that is about 12.57 + 4.19 = 16.76.
            return 3.14159f * r * r * 2.0f * h + 4.18879f * r * r * r;
        }
        case Collider::Kind::Mesh: {
            // A mesh counts as the volume of its scaled bounding box, an upper estimate: a
            // ball-shaped mesh of radius 1 reports about 8 instead of about 4.19. A flat,
            // axis-aligned mesh reports 0.
            const auto& m = static_cast<const MeshCollider&>(c).mesh();
            if (!m) return 0.0f;
            Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
            for (const Vec3& v : m->positions) {
                mn = glm::min(mn, v * scale);
                mx = glm::max(mx, v * scale);
            }
            // With no vertices, mn and mx still hold their starting extremes, and their difference
            // would be meaningless.
            if (m->positions.empty()) return 0.0f;
            const Vec3 d = mx - mn;
            return d.x * d.y * d.z;
        }
    }
    return 0.0f;
}

namespace {

// A triangle mesh, or its convex hull (asked for, or needed on a dynamic body); null (with a warning) when
// the mesh has no usable triangles.
std::unique_ptr<btCollisionShape> MeshShape(const MeshCollider& mc, const Vec3& scale, bool needConvex,
                                            Body& owner) {
    const auto& m = mc.mesh();
    const std::vector<uint32_t> idx = m ? m->AllIndices() : std::vector<uint32_t>{};
    // A hull is made from vertices alone, so missing indices matter only when a real triangle mesh
    // is to be built.
    if (!m || m->positions.size() < 3 || (!mc.convex() && !needConvex && idx.size() < 3)) {
        log::Warning("MeshCollider on '{}': no mesh with triangles; the collider takes no part in physics",
                     mc.gameObject().name());
        return nullptr;
    }
    if (mc.convex() || needConvex) {
        if (!mc.convex())
            log::Warning(
                "MeshCollider on '{}': a triangle mesh cannot move dynamically; using its convex "
                "hull",
                mc.gameObject().name());
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : m->positions) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        // Drops points that are not corners of the hull, leaving fewer for each collision query to
        // go through.
        hull->optimizeConvexHull();
        return hull;
    }
    // Bullet looks vertices up by these indices without checking them, so one past the end would
    // read outside the vertex array.
    for (uint32_t i : idx)
        if (i >= m->positions.size()) {
            log::Warning(
                "MeshCollider on '{}': triangle index {} is past the {} vertices; the collider "
                "takes no part in physics",
                mc.gameObject().name(), i, m->positions.size());
            return nullptr;
        }
    // Bullet keeps pointers into these arrays instead of copying them. The store sits on the heap
    // so the addresses survive its move into the owner, and both arrays must be filled before
    // their data() is taken.
    auto store = std::make_unique<MeshStore>();
    store->vertices.reserve(m->positions.size() * 3);
    for (const Vec3& v : m->positions) {
        const Vec3 s = v * scale;
        store->vertices.insert(store->vertices.end(), {s.x, s.y, s.z});
    }
    // Cuts a trailing partial triangle: 7 indices become 6.
    store->indices.assign(idx.begin(), idx.begin() + (idx.size() / 3) * 3);
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(store->indices.size() / 3);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(store->indices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(m->positions.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(store->vertices.data());
    im.m_vertexStride = 3 * sizeof(btScalar);
    store->array = std::make_unique<btTriangleIndexVertexArray>();
    store->array->addIndexedMesh(im, PHY_INTEGER);
    // The constructor builds the bounding tree from the vertices straight away, so the array must
    // be complete by now. The flag asks for compressed tree nodes.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(store->array.get(), true);
    // The body takes over the triangle data, which has to stay alive as long as the shape is in
    // use.
    owner.meshes.push_back(std::move(store));
    return shape;
}

}  // namespace

// The shape is centred on its own origin; the collider's centre is not applied here and belongs in
// the pose. Only the mesh kind uses needConvex and owner, and it is the kind that can come back
// null.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale, bool needConvex,
                                            Body& owner) {
    // Shapes smaller than a millimetre make the solver misbehave; clamp and keep margins below the size.
    constexpr float kMin = 1e-3f;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            const Vec3 half =
                glm::max(Abs(static_cast<const BoxCollider&>(c).size() * scale) * 0.5f, Vec3(kMin));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            const float smallest = std::min({half.x, half.y, half.z});
            // The margin stays at a fifth of the thinnest half extent or less: 0.5 gives the 0.04
            // cap, 0.05 gives 0.01. btBoxShape takes the margin out of its inner box, so the outer
            // size does not change.
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            return box;
        }
        case Collider::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(kMin, static_cast<const SphereCollider&>(c).ScaledRadius(scale)));
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            float r, h;
            cap.ScaledDimensions(scale, r, h);
            r = std::max(r, kMin);
            // Bullet's capsule height is the distance between cap centres, hence 2h below: r=1 and
            // h=2 make a capsule 6 long overall. With no segment left, a plain sphere is the same
            // shape.
            if (h <= 0.0f) return std::make_unique<btSphereShape>(r);
            switch (cap.direction()) {
                case CapsuleCollider::X: return std::make_unique<btCapsuleShapeX>(r, 2.0f * h);
                case CapsuleCollider::Y: return std::make_unique<btCapsuleShape>(r, 2.0f * h);
                case CapsuleCollider::Z: return std::make_unique<btCapsuleShapeZ>(r, 2.0f * h);
            }
            // Reached only if the direction holds none of the three named values; the capsule then
            // stands along Y.
            return std::make_unique<btCapsuleShape>(r, 2.0f * h);
        }
        case Collider::Kind::Mesh:
            return MeshShape(static_cast<const MeshCollider&>(c), scale, needConvex, owner);
    }
    return nullptr;
}

}  // namespace detail
}  // namespace eng
