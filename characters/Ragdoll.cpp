#include "characters/Ragdoll.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

template <class T>
const std::string& NameOf(const eng::WeakRef<T>& ref) {
    static const std::string none;
    const T* p = ref.get();
    return p ? p->gameObject().name() : none;
}

void Descendants(eng::Transform& t, std::vector<eng::Transform*>& out) {
    for (eng::Transform* c : t.children()) {
        out.push_back(c);
        Descendants(*c, out);
    }
}

template <class T>
void SortByName(std::vector<eng::WeakRef<T>>& list) {
    std::stable_sort(list.begin(), list.end(), [](const eng::WeakRef<T>& a, const eng::WeakRef<T>& b) {
        return NameOf(a) < NameOf(b);
    });
}

}  // namespace

Ragdoll::~Ragdoll() = default;

void Ragdoll::InitializeRagdoll() {
    SetResting(false);  // the damping recorded below is the falling one
    allRagdollBodyParts.clear();
    if (eng::Rigidbody* hip = ragdollHip.get())
        for (eng::Rigidbody* b : hip->gameObject().GetComponentsInChildren<eng::Rigidbody>(true))
            allRagdollBodyParts.emplace_back(b);
    SortByName(allRagdollBodyParts);
    SortByName(allCharacterBodyParts);
    // A body falls mostly in slow motion, where a physics step comes only every few frames: the bones show
    // a pose between the last two steps, or the fall would move in visible jerks. (Kinematic bones, while
    // the copy is put away, are not interpolated.)
    for (const auto& ref : allRagdollBodyParts)
        if (eng::Rigidbody* b = ref.get()) b->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
    fallingDamping_.clear();
    for (const auto& ref : allRagdollBodyParts) {
        const eng::Rigidbody* b = ref.get();
        fallingDamping_.push_back(b ? Damping{b->drag(), b->angularDrag()} : Damping{});
    }
    resting_ = false;
    slowTime_ = 0.0f;
}

float Ragdoll::BodySpeed() const {
    eng::Vec3 momentum{0.0f};
    float mass = 0.0f;
    for (const auto& ref : allRagdollBodyParts)
        if (const eng::Rigidbody* b = ref.get()) {
            momentum += b->velocity() * b->mass();
            mass += b->mass();
        }
    return mass > 0.0f ? glm::length(momentum) / mass : 0.0f;
}

float Ragdoll::FastestBone() const {
    float fastest = 0.0f;
    for (const auto& ref : allRagdollBodyParts)
        if (const eng::Rigidbody* b = ref.get()) fastest = std::max(fastest, glm::length(b->velocity()));
    return fastest;
}

void Ragdoll::SetResting(bool resting) {
    slowTime_ = 0.0f;
    if (asleep_) {
        // Clears the sleep asked for, too: a body rebuilt later (the next death) would start asleep.
        for (const auto& ref : allRagdollBodyParts)
            if (eng::Rigidbody* b = ref.get()) b->WakeUp();
        asleep_ = false;
    }
    if (resting == resting_) return;
    resting_ = resting;
    for (size_t i = 0; i < allRagdollBodyParts.size() && i < fallingDamping_.size(); ++i)
        if (eng::Rigidbody* b = allRagdollBodyParts[i].get()) {
            b->SetDrag(resting ? std::max(kRestDrag, fallingDamping_[i].drag) : fallingDamping_[i].drag);
            b->SetAngularDrag(resting ? std::max(kRestAngularDrag, fallingDamping_[i].angularDrag)
                                      : fallingDamping_[i].angularDrag);
        }
}

void Ragdoll::FixedUpdate() {
    const eng::Rigidbody* hip = ragdollHip.get();
    if (!ragdollEnabled || !hip || hip->isKinematic()) return;
    if (resting_ && FastestBone() > kWakeSpeed) {
        SetResting(false);  // shoved: it falls again
        return;
    }
    if (asleep_) return;
    if (BodySpeed() >= kRestSpeed) {
        if (!resting_) slowTime_ = 0.0f;
        return;
    }
    slowTime_ += world().time().fixedDeltaTime();
    if (!resting_ && slowTime_ >= kRestDelay) {
        const float slow = slowTime_;
        SetResting(true);
        slowTime_ = slow;
    }
    if (resting_ && slowTime_ >= kSleepDelay) {
        for (const auto& ref : allRagdollBodyParts)
            if (eng::Rigidbody* b = ref.get()) b->Sleep();
        asleep_ = true;
    }
}

void Ragdoll::EnableRagdoll() {
    if (ragdollEnabled) return;
    ragdollEnabled = true;
    eng::GameObject* copy = ragdoll.get();
    if (copy) copy->transform().SetParent(nullptr, true);
    if (eng::GameObject* visual = character.get()) visual->SetActive(false);
    // Pose the copy before it joins physics: its bodies are built from these poses when it is shown.
    const size_t n = std::min(allCharacterBodyParts.size(), allRagdollBodyParts.size());
    for (size_t i = 0; i < n; ++i) {
        eng::Transform* from = allCharacterBodyParts[i].get();
        eng::Rigidbody* to = allRagdollBodyParts[i].get();
        if (from && to)
            to->transform().SetLocalPositionAndRotation(from->localPosition(), from->localRotation());
    }
    CopyJointsBetweenBodies();
    SetResting(false);  // a new fall starts with the damping of a falling body
    for (const auto& ref : allRagdollBodyParts)
        if (eng::Rigidbody* b = ref.get()) {
            // Motion left over from the last time the copy was shown must not carry into this fall.
            b->SetVelocity(eng::Vec3(0.0f));
            b->SetAngularVelocity(eng::Vec3(0.0f));
            b->SetKinematic(false);
        }
    if (copy) copy->SetActive(true);
}

void Ragdoll::CopyJointsBetweenBodies() {
    // Bones of the copy that carry no body (chest, neck, shoulders, hands, feet) sit between the bodies: left
    // in their rest pose, they would put the head and arms a little off the living pose, and the first step
    // would snap the joints there (a visible pop). Each takes the pose of the animated bone of its name.
    eng::Transform* hipFrom = originalHip.get();
    eng::Rigidbody* hipTo = ragdollHip.get();
    if (!hipFrom || !hipTo) return;
    std::vector<eng::Transform*> animated, copied;
    Descendants(*hipFrom, animated);
    Descendants(hipTo->transform(), copied);
    std::unordered_map<std::string, eng::Transform*> byName;
    for (eng::Transform* t : animated) byName.emplace(t->gameObject().name(), t);
    for (eng::Transform* t : copied) {
        if (t->gameObject().GetComponent<eng::Rigidbody>()) continue;  // the listed bones were copied above
        auto it = byName.find(t->gameObject().name());
        if (it != byName.end())
            t->SetLocalPositionAndRotation(it->second->localPosition(), it->second->localRotation());
    }
}

void Ragdoll::DisableRagdoll() {
    if (!ragdollEnabled) return;
    SetResting(false);
    for (const auto& ref : allRagdollBodyParts)
        if (eng::Rigidbody* b = ref.get()) b->SetKinematic(true);
    if (eng::GameObject* copy = ragdoll.get()) {
        copy->SetActive(false);
        copy->transform().SetParent(ragdollParent.get(), true);
    }
    if (eng::GameObject* visual = character.get()) visual->SetActive(true);
    ragdollEnabled = false;
}

void Ragdoll::ColorMesh(const eng::Color& color) {
    eng::GameObject* copy = ragdoll.get();
    if (!copy) return;
    auto* renderer = copy->GetComponentInChildren<eng::SkinnedMeshRenderer>(true);
    if (!renderer) return;
    std::vector<eng::MaterialPtr> materials = renderer->materials();
    for (size_t i : {size_t{0}, size_t{2}})
        if (i < materials.size() && materials[i]) materials[i]->SetColor("_Color", color);
}
