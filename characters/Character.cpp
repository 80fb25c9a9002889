/*
 * Implements what every figure in a level shares: finding its body parts, moving, dying, being hit
 * and swapping materials. AdoptHumanoidBody fills the empty references that the other methods look
 * up and test before use. Death and its undo mirror each other: Dead hides the object and enables
 * the ragdoll, ResetPuzzle disables the ragdoll and shows the object again. Outline and material
 * swap share the renderers' material lists, where body slots come first and appended passes after
 * them, and BodySlotCount marks the border between the two.
 */
#include "characters/Character.h"

#include <algorithm>
#include <limits>

#include "characters/CharacterMaterials.h"
#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "characters/Ragdoll.h"
#include "core/AudioHandler.h"
#include "core/Settings.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/ShellBase.h"

bool Character::useBlood = false;
eng::Event<Character&> Character::onAnyDead;

namespace {

// How many of a renderer's materials are the body's own slots (one per sub-mesh); the rest are appended
// passes such as the outline.
size_t BodySlotCount(const eng::SkinnedMeshRenderer& r) {
    // A mesh with 2 sub-meshes and a list of 4 materials gives 2 body slots, the other 2 being
    // appended passes. A missing mesh counts as one sub-mesh, and an empty material list gives 0.
    const size_t submeshes = r.sharedMesh ? std::max<size_t>(1, r.sharedMesh->submeshes.size()) : 1;
    return std::min(submeshes, r.sharedMaterials().size());
}

}  // namespace

Character::Character() {
    electricityCondition.character = this;
}

Character::~Character() = default;

void Character::Awake() {
    electricityCondition.character = this;
    AdoptHumanoidBody();
}

void Character::Initialize() {
    isInitialized = true;
    AdoptHumanoidBody();
}

void Character::AdoptHumanoidBody() {
    // Inactive children are searched too, so looks that are currently hidden are also found.
    const std::vector<HumanoidBody*> bodies = gameObject().GetComponentsInChildren<HumanoidBody>(true);
    if (bodies.empty()) return;
    // All bodies are built before any is read, because the renderer lists below draw on every one
    // of them.
    for (HumanoidBody* b : bodies) b->Build();
    HumanoidBody* body = bodies.front();
    if (!body->built()) return;
    eng::SkinnedMeshRenderer* bodyRenderer = body->bodyRenderer();
    if (!skinnedMesh) skinnedMesh = bodyRenderer;
    if (!face) face = body->faceRenderer();
    if (allRenders.empty()) {
        // Every look's body first, then the faces in the same order: a hostage's four variants stand at 0-3
        // and their second parts at 4-7.
        for (HumanoidBody* b : bodies)
            for (eng::SkinnedMeshRenderer* r : b->lookRenderers()) allRenders.emplace_back(r);
        for (HumanoidBody* b : bodies)
            for (eng::SkinnedMeshRenderer* r : b->lookFaceRenderers()) allRenders.emplace_back(r);
    }
    if (!anim) anim = body->animator();
    if (!graphic && body->visual()) graphic = &body->visual()->transform();

    // The test on skelet keeps a repeat call from creating a second double.
    if (!electricityCondition.skelet && bodyRenderer && body->visual()) {
        // The shock's skeleton: an x-ray double of the body on the same bones, hidden until it flashes.
        eng::GameObject* xray = world().CreateGameObject("XRay");
        xray->transform().SetParent(&body->visual()->transform(), false);
        xray->SetLayer(body->visual()->layer());
        auto* r = xray->AddComponent<eng::SkinnedMeshRenderer>();
        r->sharedMesh = bodyRenderer->sharedMesh;
        r->bones = bodyRenderer->bones;
        r->rootBone = bodyRenderer->rootBone;
        r->castShadows = false;
        // One x-ray material per sub-mesh, so that no part of the double is left without one.
        const size_t slots = r->sharedMesh ? std::max<size_t>(1, r->sharedMesh->submeshes.size()) : 1;
        r->SetSharedMaterials(std::vector<eng::MaterialPtr>(slots, CharacterMaterials::Get("xray")));
        xray->SetActive(false);
        electricityCondition.skelet = xray;
    }

    // The physical copy may belong to a body other than the first. From here on body means that
    // one, so that the animated hip and bones come from the same figure as the ragdoll.
    HumanoidBody* physical = nullptr;
    for (HumanoidBody* b : bodies)
        if (!physical && b->ragdollRoot()) physical = b;
    eng::GameObject* copy = physical ? physical->ragdollRoot() : nullptr;
    if (!ragdoll && copy) {
        body = physical;
        auto* r = copy->GetComponent<Ragdoll>();
        if (!r) r = copy->AddComponent<Ragdoll>();
        if (!r->ragdollParent) r->ragdollParent = copy->transform().parent();
        if (!r->character) r->character = body->visual();
        if (!r->ragdoll) r->ragdoll = copy;
        if (!r->originalHip) r->originalHip = body->Bone(humanoid::kHips);
        if (!r->ragdollHip) r->ragdollHip = body->ragdollHip();
        if (r->allCharacterBodyParts.empty())
            for (eng::Transform* t : body->animatedBodyBones()) r->allCharacterBodyParts.emplace_back(t);
        // Runs after the fields above are wired, and ragdoll is set last, so a repeat call skips
        // this whole block.
        r->InitializeRagdoll();
        ragdoll = r;
    }
}

void Character::SetSpeed(float speed) {
    // With maxSpeed 5 a request for 7 gives 5, and a negative request gives 0. The inner max keeps
    // the upper bound from dropping below the lower one, which std::clamp does not allow.
    // Listeners receive the clamped value.
    currentSpeed = std::clamp(speed, 0.0f, std::max(0.0f, maxSpeed));
    onSpeedChanged.Raise(currentSpeed);
}

void Character::SetSpeed(float speed, float newMaxSpeed) {
    // The new limit has to be in place first, since the one-argument SetSpeed clamps against it.
    maxSpeed = newMaxSpeed;
    SetSpeed(speed);
}

// Listeners hear of the change before the animator does. A state other than idle or running leaves
// the "Move" flag as it was.
void Character::SetMovementState(MovementState state) {
    movementState = state;
    onMovementStateChanged.Raise(state);
    eng::Animator* animator = anim.get();
    if (!animator) return;
    if (state == MovementState::idle)
        animator->SetBool("Move", false);
    else if (state == MovementState::running)
        animator->SetBool("Move", true);
}

void Character::SetMoveDirection(const eng::Vec3& direction) {
    moveDirection_ = direction;
}

void Character::UpdateMovement() {
    if (!isGrounded() || !isActiveAndNotDead(false)) return;
    eng::Rigidbody* body = rg.get();
    if (!body) return;
    eng::Engine* engine = world().engine();
    const float t = engine ? engine->time().deltaTime() : 0.0f;
    const eng::Vec3 d = moveDirection_;
    // The direction is not normalized, so its length scales the speed. A unit direction at speed
    // 4, factor 1 and a 0.02 s frame gives a step of 0.08 units and a turn of at most 5 degrees.
    const float s = currentSpeed * speedFactor;
    // From the object's pose, not the body's: a teleport of this frame (a replay's restored snapshot, an
    // aim turning the body at once) is in the object until the next step, and a kinematic move started from
    // the body's older pose would undo it. The same goes for the part of the pose a move leaves alone, so a
    // move always names both. Standing still queues no move at all.
    const eng::Vec3 step = d * s * t;
    const bool moves = canMove && glm::dot(step, step) > 0.0f;
    // Turning does not depend on speed: a character with a direction but zero speed still turns on
    // the spot. A zero direction is excluded because LookRotation needs one to look along.
    const bool turns = canRotate && glm::dot(d, d) > 0.0f;
    if (!moves && !turns) return;
    const eng::Quat rotation =
        turns ? eng::RotateTowards(transform().rotation(), eng::LookRotation(d), t * kTurnDegreesPerSecond)
              : transform().rotation();
    body->MovePosition(transform().position() + (moves ? step : eng::Vec3(0.0f)));
    body->MoveRotation(rotation);
}

// Without a pivot, or when no "Floor" layer exists, the character counts as airborne and
// UpdateMovement does nothing.
bool Character::isGrounded() {
    eng::Transform* pivot = checkGroundPivot.get();
    const int floor = eng::Layers::NameToLayer("Floor");
    _isGrounded =
        pivot && floor >= 0 &&
        eng::Physics::CheckSphere(pivot->position(), kGroundCheckRadius, eng::LayerMask::Layer(floor),
                                  eng::QueryTriggerInteraction::Ignore);
    return _isGrounded;
}

void Character::Dead() {
    if (!CanDie()) return;
    // Set before OnDying and the events, so that a nested Dead call from one of them is turned
    // away by the base CanDie.
    isDead = true;
    OnDying();
    gameObject().SetActive(false);
    if (AudioHandler::instance) AudioHandler::instance->PlayClip("body_fall");
    if (Ragdoll* r = ragdoll.get()) r->EnableRagdoll();
    onDead.Raise();
    onAnyDead.Raise(*this);
}

void Character::HitShellFx(ShellBase& shell) {
    HitFx(shell.transform().position(), shell.bulletDirection());
}

// Measures from the point to the closest spot on each shape, not to its centre, so a long limb can
// win over a nearer joint. On a tie the first shape found wins.
eng::Rigidbody* Character::NearestRagdollBone(const eng::Vec3& point) const {
    Ragdoll* r = ragdoll.get();
    if (!r) return nullptr;
    eng::Rigidbody* hip = r->ragdollHip.get();
    if (!hip) return nullptr;
    // Every shape under the hip, active or not: the copy may be hidden when the hit comes first.
    const std::vector<eng::Collider*> shapes = hip->gameObject().GetComponentsInChildren<eng::Collider>(true);
    const eng::Collider* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const eng::Collider* c : shapes) {
        const float dist = glm::length(c->ClosestPoint(point) - point);
        if (dist < best) {
            best = dist;
            nearest = c;
        }
    }
    if (!nearest) return nullptr;
    // Only the nearest shape is matched. If no listed body part carries its object's name, the
    // result is null and the next nearest is not tried.
    for (const auto& bone : r->allRagdollBodyParts)
        if (eng::Rigidbody* b = bone.get(); b && b->gameObject().name() == nearest->gameObject().name())
            return b;
    return nullptr;
}

// Expects a unit direction, since it scales both the effect offsets and the push. The impact
// effect sits half a direction length back along the path and faces the way the bullet came. The
// effects appear even when no bone is found; only the push needs one.
void Character::HitFx(const eng::Vec3& position, const eng::Vec3& direction) {
    eng::Rigidbody* bone = NearestRagdollBone(position);
    eng::World& w = world();
    if (useBlood) {
        CharacterMaterials::SpawnEffect(w, "blood", position, -direction);
        CharacterMaterials::SpawnEffect(w, "blood_2", position - direction, direction);
    }
    CharacterMaterials::SpawnEffect(w, "bullet_impact_2", position - 0.5f * direction, -direction);
    if (!bone) return;
    const auto settings = Settings::GetSettings();
    const eng::Vec2 range = settings ? settings->deadForce : eng::Vec2(0.0f);
    // The limits are sorted first, so a deadForce of (8, 5) draws from 5 to 8 just as (5, 8) does.
    // Without settings the push is zero.
    const float f = eng::Random::Shared().Range(std::min(range.x, range.y), std::max(range.x, range.y));
    bone->AddForceAtPosition(direction * f, position, eng::ForceMode::VelocityChange);
}

// The id is stored before the range check, so a number without a material, such as -1, leaves the
// face as it is but is still reported by currentEmotion.
void Character::PlayEmotion(int id) {
    if (id == emotionID) return;
    emotionID = id;
    eng::SkinnedMeshRenderer* faceRenderer = face.get();
    if (!faceRenderer || id < 0 || id >= static_cast<int>(emotions.size())) return;
    faceRenderer->SetSharedMaterial(emotions[static_cast<size_t>(id)]);
}

// When game conditions count, a missing User is treated as a game that is not running.
bool Character::isActiveAndNotDead(bool considerGameConditions) {
    if (isDead || movementState == MovementState::stopped) return false;
    if (considerGameConditions && !(User::instance && User::instance->gameIsRunning())) return false;
    return true;
}

void Character::SetHealth(float hp) {
    currentHealth = std::clamp(hp, 0.0f, std::max(0.0f, maximumHealth));
    onHealthChanged.Raise(hp);
}

void Character::SetOutline(bool state) {
    if (!outline) return;
    outlineEnabled = state;
    eng::SkinnedMeshRenderer* r = skinnedMesh.get();
    if (!r) return;
    std::vector<eng::MaterialPtr> list = r->sharedMaterials();
    // Cutting back to the body slots first keeps repeated calls from stacking: 2 body materials
    // plus 2 outline passes are cut to 2 and grow to 4 again. Switching off is the cut alone. It
    // drops every appended pass, not just the outline's.
    list.resize(BodySlotCount(*r));
    if (state) {
        list.push_back(CharacterMaterials::Get("outline_fill"));
        list.push_back(CharacterMaterials::Get("outline_mask"));
    }
    r->SetSharedMaterials(std::move(list));
}

// Does nothing for a living character. The ragdoll is put away before the object returns, so that
// the two bodies do not show together, and isDead is cleared last.
void Character::ResetPuzzle() {
    if (!isDead) return;
    SetHealth(maximumHealth);
    if (Ragdoll* r = ragdoll.get()) r->DisableRagdoll();
    gameObject().SetActive(true);
    isDead = false;
}

void Character::ChangeMaterial(const eng::MaterialPtr& material) {
    // A second swap before ResetMaterial must not record again, or the first swap's material would
    // be saved as the original. Entries are matched by index, so allRenders has to keep its order
    // until the reset.
    if (!materialChanged) {
        defaultMaterials.assign(allRenders.size(), {});
        for (size_t i = 0; i < allRenders.size(); ++i)
            if (eng::SkinnedMeshRenderer* r = allRenders[i].get()) defaultMaterials[i] = r->sharedMaterials();
    }
    for (const auto& ref : allRenders) {
        eng::SkinnedMeshRenderer* r = ref.get();
        if (!r) continue;
        std::vector<eng::MaterialPtr> list = r->sharedMaterials();
        // At least one slot is filled even when the renderer had no materials. With 2 sub-meshes,
        // a list of skin, cloth, fill, mask becomes material, material, fill, mask.
        const size_t slots = std::max<size_t>(1, BodySlotCount(*r));
        if (list.size() < slots) list.resize(slots);
        std::fill(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(slots), material);
        r->SetSharedMaterials(std::move(list));
    }
    materialChanged = true;
}

void Character::ResetMaterial() {
    if (!materialChanged) return;
    for (size_t i = 0; i < allRenders.size() && i < defaultMaterials.size(); ++i) {
        eng::SkinnedMeshRenderer* r = allRenders[i].get();
        if (!r) continue;
        // Put back the body slots as recorded; passes appended since (an outline) stay.
        std::vector<eng::MaterialPtr> list = r->sharedMaterials();
        const std::vector<eng::MaterialPtr>& saved = defaultMaterials[i];
        const size_t slots = std::max<size_t>(1, BodySlotCount(*r));
        // The recorded list may include outline passes from that time, so only its body slots are
        // taken and the current passes are added after them. If skin alone was recorded and an
        // outline came later, the result is skin, fill, mask. A list recorded as empty puts no
        // body material back.
        const size_t savedSlots = std::min(saved.size(), slots);
        std::vector<eng::MaterialPtr> restored(saved.begin(),
                                               saved.begin() + static_cast<std::ptrdiff_t>(savedSlots));
        if (list.size() > slots)
            restored.insert(restored.end(), list.begin() + static_cast<std::ptrdiff_t>(slots), list.end());
        r->SetSharedMaterials(std::move(restored));
    }
    materialChanged = false;
}
