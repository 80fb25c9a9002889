/*
 * Turns the stored local pose into a world pose on demand and keeps the parent and child links
 * consistent. Setters write local values, converting from world space through the parent where
 * needed, then flag the subtree with MarkDirty; reads of world position, rotation or matrix go
 * through Refresh, which rebuilds a stale cache. SetParent tells World before and after the links
 * change, so that World can update its root list and active states.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

// The walk goes on through children that are already dirty, because their change counts must still
// grow. A change therefore costs time in proportion to the subtree.
void Transform::MarkDirty() {
    ++changeCount_;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// Asking the parent for its matrix refreshes the parent first, so the recursion climbs until it
// meets a clean ancestor.
void Transform::Refresh() const {
    if (!dirty_) return;
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Composed from quaternions instead of being read out of the matrix, so scale and shear
        // cannot distort it.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    worldPosition_ = Vec3(world_[3]);
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

Vec3 Transform::position() const {
    Refresh();
    return worldPosition_;
}
Quat Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

const Mat4& Transform::localToWorldMatrix() const {
    Refresh();
    return world_;
}

void Transform::SetPosition(const Vec3& p) {
    // Undoes the parent's matrix: under an unrotated parent at (10,0,0) with scale 2, world x 14
    // is stored as local x 2.
    localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.0f)) : p;
    MarkDirty();
}

void Transform::SetRotation(const Quat& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.0f));
}
Vec3 Transform::TransformVector(const Vec3& v) const {
    return Vec3(localToWorldMatrix() * Vec4(v, 0.0f));
}
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(v, 0.0f));
}

void Transform::Translate(const Vec3& delta, Space space) {
    // The Self offset is rotated but not scaled, so its length is in world units whatever the
    // object's scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r = Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-9f) return;
    const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-9f) return;
    const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, worldUp));
}

uint64_t Transform::parentChangeCount() const {
    uint64_t n = 0;
    for (const Transform* t = this; t; t = t->parent_) n += t->parentChanges_;
    return n;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf is true for the transform itself, so this also refuses self-parenting. A cycle
    // would make the loops that climb parent_ run forever.
    if (newParent && newParent->IsChildOf(*this)) {
        log::Error("Transform: '{}' cannot become a child of its own descendant '{}'; parent unchanged",
                   owner_->name(), newParent->gameObject().name());
        return;
    }
    // Taken before the links change, because these values are worked out through the current
    // parent.
    const Vec3 p = position();
    const Quat q = rotation();
    const Vec3 s = lossyScale();
    const bool wasActive = owner_->activeInHierarchy();
    // Must come while parent_ still holds the old value: World tests it to see whether the object
    // is leaving the root list.
    owner_->world().OnParentChanging(*owner_, newParent);
    DetachFromParent();
    ++parentChanges_;
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.0f)) : p;
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
        // Divides out the new parent's scale: world scale 6 under a parent of 2 becomes local 3. A
        // zero component cannot be divided out, so the world value is stored unchanged.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        localScale_ =
            Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
    }
    MarkDirty();
    owner_->world().OnParentChanged(*owner_, wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return owner_->world().RootIndex(*owner_);
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        owner_->world().SetRootIndex(*owner_, index);
        return;
    }
    auto& v = parent_->children_;
    // Removed first, so the index counts places in the list without this transform: moving A to 1
    // in A, B, C gives B, A, C.
    std::erase(v, this);
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// Consumes the path part by part: "Body/Head" looks for Body among the children, then for Head
// among Body's. Each step takes the first child of that name and does not go back to try a second
// one. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        if (part == "..")
            next = t->parent_;
        else if (part == "." || part.empty())
            next = t;
        else
            for (Transform* c : t->children_)
                if (c->gameObject().name() == part) {
                    next = c;
                    break;
                }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::FindDeep(std::string_view name) const {
    // A child's whole subtree is searched before its next sibling, so a deep match there wins over
    // a later direct child.
    for (Transform* c : children_) {
        if (c->gameObject().name() == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

}  // namespace eng
