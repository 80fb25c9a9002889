/*
 * Builds a complete figure under its object on Awake: a "Visual" child with skeleton, skinned
 * renderers and animator, plus an optional second skeleton, "Ragdoll", with colliders, bodies and
 * joints. ResolvedStyle supplies the proportions and colours for both, so the falling copy matches
 * the animated body. Build runs the steps in a fixed order, because the extra looks and faces
 * reuse the rig and meshes made before them. Start then lets the ragdoll live through one physics
 * step and hides it unless it is already in use. The accessors at the end hand out the renderers,
 * bones and bodies, leaving out any destroyed since.
 */
#include "characters/HumanoidBody.h"

#include <algorithm>
#include <unordered_map>

#include "characters/HumanoidBones.h"
#include "characters/HumanoidClips.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace {

using eng::Animator;
using eng::BoxCollider;
using eng::CapsuleCollider;
using eng::CharacterJoint;
using eng::ClipLibrary;
using eng::CollisionDetectionMode;
using eng::Color;
using eng::ControllerPtr;
using eng::GameObject;
using eng::HingeJoint;
using eng::Layers;
using eng::Material;
using eng::MaterialPtr;
using eng::MeshData;
using eng::MeshPtr;
using eng::NextFixedStep;
using eng::Rigidbody;
using eng::Routine;
using eng::SkinnedMeshRenderer;
using eng::SphereCollider;
using eng::Transform;
using eng::Vec3;
using eng::World;
namespace log = eng::log;

}  // namespace

namespace {

// Loaded on first use and then shared by all bodies for the rest of the run.
const ClipLibrary& Clips() {
    static const ClipLibrary clips = HumanoidClips::LibraryWithAssets();
    return clips;
}

// The styles file is read once, on the first lookup; later changes to it on disk are not seen.
const std::unordered_map<std::string, HumanoidStyle>& Styles() {
    static const auto styles = HumanoidBuilder::LoadStyles(HumanoidBuilder::DefaultStylesPath());
    return styles;
}

// One body of the ragdoll copy. Sizes are in metres of a 1.8 m figure of build 1 (scaled by height and
// build).
enum class Shape { Box, Sphere, Capsule };
// None hangs from nothing, Cone swings and twists within limits, and Hinge bends about the bone's
// X axis alone.
enum class JointKind { None, Cone, Hinge };
// Rows of kParts must list a parent before its children, since BuildRagdoll looks the parent up
// among the bodies already made; a child listed first would get no joint. The hips stay first
// because ragdollHip returns the first body.
struct PartDef {
    const char* bone;
    const char* parentBody;  // the body this one hangs from (none for the hips)
    Shape shape;
    Vec3 centre;  // in the bone's space
    Vec3 size;    // box: full size; sphere: x = radius; capsule: x = radius, y = height
    JointKind joint;
    float swing1, swing2, lowTwist, highTwist;  // cone (twist about the bone); hinge uses lowTwist..highTwist
    // A relative weight: BuildRagdoll divides by the sum of the shares, so they need not add up to
    // 1.
    float massShare;
};

using namespace humanoid;
// Limits follow the human body: a stiff spine, a freer neck, wide shoulders and hips, elbows bending
// forward and knees back only (negative X swings a limb forward in this skeleton).
// clang-format off
const PartDef kParts[] = {
    {kHips, nullptr, Shape::Box, {0, 0.01f, 0}, {0.26f, 0.18f, 0.20f}, JointKind::None, 0, 0, 0, 0, 0.20f},
    {kSpine, kHips, Shape::Box, {0, 0.20f, 0}, {0.24f, 0.40f, 0.20f}, JointKind::Cone, 20, 20, -15, 15, 0.25f},
    {kHead, kSpine, Shape::Sphere, {0, 0.12f, 0.005f}, {0.105f, 0, 0}, JointKind::Cone, 35, 35, -40, 40, 0.08f},
    {kLeftUpperArm, kSpine, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.28f, 0}, JointKind::Cone, 70, 70, -30, 30,
     0.05f},
    {kLeftLowerArm, kLeftUpperArm, Shape::Capsule, {0, -0.19f, 0}, {0.035f, 0.38f, 0}, JointKind::Hinge, 0, 0,
     -120, 4, 0.04f},
    {kRightUpperArm, kSpine, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.28f, 0}, JointKind::Cone, 70, 70, -30, 30,
     0.05f},
    {kRightLowerArm, kRightUpperArm, Shape::Capsule, {0, -0.19f, 0}, {0.035f, 0.38f, 0}, JointKind::Hinge, 0, 0,
     -120, 4, 0.04f},
    {kLeftUpperLeg, kHips, Shape::Capsule, {0, -0.21f, 0}, {0.055f, 0.42f, 0}, JointKind::Cone, 50, 30, -15, 15,
     0.10f},
    {kLeftLowerLeg, kLeftUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.045f, 0.45f, 0}, JointKind::Hinge, 0, 0, -4,
     120, 0.07f},
    {kRightUpperLeg, kHips, Shape::Capsule, {0, -0.21f, 0}, {0.055f, 0.42f, 0}, JointKind::Cone, 50, 30, -15, 15,
     0.10f},
    {kRightLowerLeg, kRightUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.045f, 0.45f, 0}, JointKind::Hinge, 0, 0, -4,
     120, 0.07f},
};
// clang-format on

MaterialPtr LitMaterial(const Color& c) {
    // Makes a new material on each call, so recolouring one look's material leaves the other looks
    // alone.
    auto m = std::make_shared<Material>("Slowshot/Lit");
    m->SetColor(c);
    return m;
}

SkinnedMeshRenderer* AddRenderer(GameObject& on, const HumanoidRig& rig, MeshPtr mesh,
                                 std::vector<MaterialPtr> materials, Transform& root) {
    auto* r = on.AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = std::move(mesh);
    // The bones go in boneList order, because the mesh's skin weights refer to them by index. Each
    // renderer of a rig therefore moves with the same skeleton.
    for (Transform* b : rig.boneList) r->bones.emplace_back(b);
    r->rootBone = &root;
    r->SetSharedMaterials(std::move(materials));
    return r;
}

}  // namespace

// Starts from the named style and lays this component's own fields over it. A size of 0 or a
// colour with alpha 0 means "not set" and keeps the style's value: height 0 keeps the style's
// height, while 1.7 replaces it. An unknown name is logged and falls back to the default look, on
// which the overrides still apply.
HumanoidStyle HumanoidBody::ResolvedStyle() const {
    HumanoidStyle s;
    const auto& styles = Styles();
    if (auto it = styles.find(style); it != styles.end())
        s = it->second;
    else if (!style.empty() && style != "default")
        log::Warning("HumanoidBody on \"{}\": no humanoid style \"{}\"; using the default look",
                     gameObject().name(), style);
    if (height > 0.0f) s.height = height;
    if (build > 0.0f) s.build = build;
    if (headSize > 0.0f) s.headSize = headSize;
    if (skin.a > 0.0f) s.skin = skin;
    if (shirt.a > 0.0f) s.shirt = shirt;
    if (trousers.a > 0.0f) s.trousers = trousers;
    if (hair.a > 0.0f) s.hair = hair;
    return s;
}

void HumanoidBody::Awake() {
    Build();
}

bool HumanoidBody::Build() {
    // Repeated calls return the first outcome without building a second figure.
    if (built_ || buildFailed_) return built_;
    const HumanoidStyle s = ResolvedStyle();

    World& w = world();
    GameObject* vis = w.CreateGameObject("Visual");
    vis->transform().SetParent(&transform(), false);
    vis->SetLayer(gameObject().layer());
    visual_ = vis;
    rig_ = HumanoidBuilder::Build(*vis, s);

    std::vector<MaterialPtr> materials;
    // Stays -1 when the rig has no face slot; SeparateFace then leaves the mesh whole.
    int faceSlot = -1;
    for (size_t i = 0; i < rig_.materialSlots.size(); ++i) {
        materials.push_back(LitMaterial(rig_.slotColors[i]));
        if (rig_.materialSlots[i] == kSlotFace) faceSlot = static_cast<int>(i);
    }

    MeshPtr bodyMesh = rig_.mesh;
    // May replace bodyMesh with a copy that lacks the face, so it has to run before the body
    // renderer is made. A null result means the face is still part of the body mesh.
    MeshPtr faceMesh = SeparateFace(*vis, bodyMesh, materials, faceSlot);

    // Without extra looks the body renderer sits on Visual itself; with them each look has an object of its
    // own, so that one look can be hidden without hiding the skeleton and the animator.
    GameObject* bodyObject = vis;
    if (!looks.empty()) {
        bodyObject = w.CreateGameObject("Look 1");
        bodyObject->transform().SetParent(&vis->transform(), false);
        bodyObject->SetLayer(gameObject().layer());
    }
    bodyRenderer_ = AddRenderer(*bodyObject, rig_, bodyMesh, materials, vis->transform());
    lookRenderers_.emplace_back(bodyRenderer_.get());
    if (faceRenderer_) lookFaceRenderers_.emplace_back(faceRenderer_.get());
    BuildLooks(*vis, s, bodyMesh, faceMesh, faceSlot);

    BuildAnimator(*vis);
    // The ragdoll shares the first look's materials but builds a rig of its own, so its mesh keeps
    // the face even when the animated body's is separate.
    if (ragdoll) BuildRagdoll(s, materials);
    built_ = true;
    return true;
}

// The face mask becomes a mesh of its own (same vertices and bones, the face triangles only) on a child
// "Face", so that a face material swap leaves the rest of the body alone; `bodyMesh` loses the face.
MeshPtr HumanoidBody::SeparateFace(GameObject& vis, MeshPtr& bodyMesh,
                                   const std::vector<MaterialPtr>& materials, int faceSlot) {
    if (!separateFace || faceSlot < 0 || !bodyMesh) return nullptr;
    World& w = world();
    // Both parts are copies, so the mesh held by rig_ stays whole; only the caller's pointer moves
    // to the faceless one.
    auto face = std::make_shared<MeshData>(*bodyMesh);
    face->name = bodyMesh->name + " face";
    face->submeshes = {bodyMesh->submeshes[static_cast<size_t>(faceSlot)]};
    face->MarkChanged();
    auto body = std::make_shared<MeshData>(*bodyMesh);
    // The face's submesh is emptied, not removed. Removing it would shift the later submeshes and
    // pair them with the wrong materials.
    body->submeshes[static_cast<size_t>(faceSlot)].clear();
    body->MarkChanged();
    bodyMesh = body;
    GameObject* faceObject = w.CreateGameObject("Face");
    faceObject->transform().SetParent(&vis.transform(), false);
    faceObject->SetLayer(gameObject().layer());
    faceRenderer_ =
        AddRenderer(*faceObject, rig_, face, {materials[static_cast<size_t>(faceSlot)]}, vis.transform());
    return face;
}

// The extra looks: the same mesh with each look's colours, on children "Look 2"... with their faces.
void HumanoidBody::BuildLooks(GameObject& vis, const HumanoidStyle& s, const MeshPtr& bodyMesh,
                              const MeshPtr& faceMesh, int faceSlot) {
    World& w = world();
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look& look = looks[i];
        // Each look starts from the resolved style, not from the look before it, so a colour left
        // at alpha 0 falls back to the main body's.
        HumanoidStyle ls = s;
        // The face takes the look's skin colour too, since it has a slot of its own and would
        // otherwise keep the main body's tone.
        if (look.skin.a > 0.0f) ls.skin = ls.face = look.skin;
        if (look.shirt.a > 0.0f) ls.shirt = look.shirt;
        if (look.trousers.a > 0.0f) ls.trousers = look.trousers;
        if (look.hair.a > 0.0f) ls.hair = look.hair;
        const std::unordered_map<std::string, Color> bySlot = {
            {kSlotSkin, ls.skin}, {kSlotBody, ls.shirt}, {kSlotLegs, ls.trousers},
            {kSlotFace, ls.face}, {kSlotEyes, ls.eyes},  {kSlotHair, ls.hair}};
        std::vector<MaterialPtr> lookMaterials;
        for (size_t k = 0; k < rig_.materialSlots.size(); ++k) {
            auto c = bySlot.find(rig_.materialSlots[k]);
            // A slot name missing from the table keeps the colour the rig gave it.
            lookMaterials.push_back(LitMaterial(c != bySlot.end() ? c->second : rig_.slotColors[k]));
        }
        // Numbering goes on from the main body, which is "Look 1": looks[0] becomes "Look 2" and
        // its face "Look 2 Face".
        const std::string name = "Look " + std::to_string(i + 2);
        GameObject* lookObject = w.CreateGameObject(name);
        lookObject->transform().SetParent(&vis.transform(), false);
        lookObject->SetLayer(gameObject().layer());
        lookRenderers_.emplace_back(AddRenderer(*lookObject, rig_, bodyMesh, lookMaterials, vis.transform()));
        // A face mesh exists only if SeparateFace found a valid slot, so faceSlot can be used as
        // an index here.
        if (faceMesh) {
            GameObject* faceObject = w.CreateGameObject(name + " Face");
            faceObject->transform().SetParent(&vis.transform(), false);
            faceObject->SetLayer(gameObject().layer());
            lookFaceRenderers_.emplace_back(AddRenderer(*faceObject, rig_, faceMesh,
                                                        {lookMaterials[static_cast<size_t>(faceSlot)]},
                                                        vis.transform()));
        }
    }
}

// The Animator playing the controller named `controller`, on the figure's limbs.
void HumanoidBody::BuildAnimator(GameObject& vis) {
    // With no controller named, the figure gets no Animator and nothing is logged; a name that
    // fails to load is logged.
    if (!controller.empty()) {
        ControllerPtr c = HumanoidClips::LoadController(controller, Clips());
        if (c) {
            auto* a = vis.AddComponent<Animator>();
            a->SetAvatar(HumanoidBuilder::Avatar());
            a->SetController(c);
            // An empty state leaves the choice of the first state to the controller.
            if (!state.empty()) a->Play(state);
            animator_ = a;
        } else {
            log::Warning("HumanoidBody on \"{}\": no animation controller \"{}\"; the body stands still",
                         gameObject().name(), controller);
        }
    }
}

// Builds a second, separate skeleton in the same proportions and gives each bone named in kParts a
// collider, a kinematic body and, below the hips, a joint to its parent. Both skeletons come from
// the same builder and style, so their bones can be matched by name.
void HumanoidBody::BuildRagdoll(const HumanoidStyle& s, const std::vector<MaterialPtr>& materials) {
    World& w = world();
    GameObject* root = w.CreateGameObject("Ragdoll");
    root->transform().SetParent(&transform(), false);
    // The fallback is this object's own layer, kept when ragdollLayer is empty or names no known
    // layer.
    int layer = gameObject().layer();
    if (!ragdollLayer.empty()) {
        const int named = Layers::NameToLayer(ragdollLayer);
        if (named >= 0)
            layer = named;
        else
            log::Warning("HumanoidBody on \"{}\": no layer \"{}\"; the ragdoll keeps layer {}",
                         gameObject().name(), ragdollLayer, layer);
    }
    root->SetLayer(layer);
    ragdollRoot_ = root;
    const HumanoidRig copy = HumanoidBuilder::Build(*root, s);
    auto* renderer = AddRenderer(*root, copy, copy.mesh, materials, root->transform());
    renderer->SetEnabled(false);  // on once the copy has hidden itself (see the top of the header)

    // Height scales every measure, while build thickens without lengthening. At 1.62 m, k = 0.9;
    // with build 1.2 an upper leg gets height 0.42 × 0.9 = 0.378 and radius 0.055 × 1.2 × 0.9 ≈
    // 0.059.
    const float k = s.height / 1.8f;
    const float b = s.build;
    float shares = 0.0f;
    for (const PartDef& p : kParts) shares += p.massShare;
    std::unordered_map<std::string, Rigidbody*> bodies;
    for (const PartDef& p : kParts) {
        Transform* bone = copy.Bone(p.bone);
        // A bone the rig lacks is skipped, and parts that name it as parent are then left without
        // a joint.
        if (!bone) continue;
        GameObject& g = bone->gameObject();
        g.SetLayer(layer);
        switch (p.shape) {
            case Shape::Box: {
                auto* c = g.AddComponent<BoxCollider>();
                // Build widens the box sideways and in depth but not along the bone, so
                // neighbouring parts still meet end to end.
                c->SetSize(Vec3(p.size.x * b, p.size.y, p.size.z * b) * k);
                c->SetCenter(p.centre * k);
                break;
            }
            case Shape::Sphere: {
                auto* c = g.AddComponent<SphereCollider>();
                // The head follows headSize instead of build, and its centre moves by the same
                // factor, so the sphere stays around the skull as it grows.
                c->SetRadius(p.size.x * k * s.headSize);
                c->SetCenter(p.centre * k * s.headSize);
                break;
            }
            case Shape::Capsule: {
                auto* c = g.AddComponent<CapsuleCollider>();
                c->SetDirection(CapsuleCollider::Y);
                c->SetRadius(p.size.x * b * k);
                c->SetHeight(p.size.y * k);
                c->SetCenter(p.centre * k);
                break;
            }
        }
        auto* rb = g.AddComponent<Rigidbody>();
        // The shares add up to 1.05, so a ragdollMass of 70 gives the hips 70 × 0.20 / 1.05 ≈
        // 13.3. The floor of 0.1 keeps a small or zero ragdollMass from producing a massless body.
        rb->SetMass(std::max(0.1f, ragdollMass * p.massShare / shares));
        // The bodies start out kinematic, so the copy does not fall on its own.
        // HideRagdollAfterFirstStep takes a body that is no longer kinematic as the sign that the
        // ragdoll is in use.
        rb->SetKinematic(true);
        rb->SetDrag(0.2f);
        rb->SetAngularDrag(2.0f);
        rb->SetSleepThreshold(0.05f);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        // Recorded before the joint is made, so that the rows further down can find this body as
        // their parent.
        bodies[p.bone] = rb;
        ragdollBodies_.emplace_back(rb);

        if (p.joint == JointKind::None || !p.parentBody) continue;
        auto parent = bodies.find(p.parentBody);
        if (parent == bodies.end()) continue;
        if (p.joint == JointKind::Cone) {
            auto* j = g.AddComponent<CharacterJoint>();
            // Twist turns about the bone's length, which runs along Y in this skeleton, and swing
            // is measured from X.
            j->SetAxis(Vec3(0, 1, 0));
            j->swingAxis = Vec3(1, 0, 0);
            j->swing1Limit = p.swing1;
            j->swing2Limit = p.swing2;
            j->lowTwistLimit = p.lowTwist;
            j->highTwistLimit = p.highTwist;
            j->SetConnectedBody(parent->second);
        } else {
            auto* j = g.AddComponent<HingeJoint>();
            // Elbows and knees share this axis and differ only in their limits: -120 to 4 bends a
            // forearm forward, -4 to 120 bends a shin back.
            j->SetAxis(Vec3(1, 0, 0));
            j->useLimits = true;
            j->minLimit = p.lowTwist;
            j->maxLimit = p.highTwist;
            j->SetConnectedBody(parent->second);
        }
    }
}

void HumanoidBody::Start() {
    if (ragdollRoot_) StartRoutine(HideRagdollAfterFirstStep());
}

// Leaves the copy active, with its renderer off, for one fixed step before putting it away. The
// root is read again after the wait, because it may have been destroyed meanwhile.
Routine HumanoidBody::HideRagdollAfterFirstStep() {
    co_await NextFixedStep();
    GameObject* root = ragdollRoot_.get();
    if (!root) co_return;
    const std::vector<Rigidbody*> bodies = ragdollBodies();
    // Something took the copy into use during that step (a death in the first frame): leave it be.
    if (std::any_of(bodies.begin(), bodies.end(), [](const Rigidbody* r) { return !r->isKinematic(); })) {
        if (auto* r = root->GetComponent<SkinnedMeshRenderer>()) r->SetEnabled(true);
        co_return;
    }
    // The object is switched off before its renderer is switched on, so the copy is not drawn now
    // but will show as soon as something activates it.
    root->SetActive(false);
    if (auto* r = root->GetComponent<SkinnedMeshRenderer>()) r->SetEnabled(true);
}

// Main body first, then the extra looks in order. Destroyed renderers are left out, so an index
// matches a look only while all of them exist.
std::vector<SkinnedMeshRenderer*> HumanoidBody::lookRenderers() const {
    std::vector<SkinnedMeshRenderer*> out;
    for (const auto& r : lookRenderers_)
        if (r) out.push_back(r.get());
    return out;
}

std::vector<SkinnedMeshRenderer*> HumanoidBody::lookFaceRenderers() const {
    std::vector<SkinnedMeshRenderer*> out;
    for (const auto& r : lookFaceRenderers_)
        if (r) out.push_back(r.get());
    return out;
}

// Looks in the animated skeleton, not in the ragdoll's copy, which has bones of the same names.
Transform* HumanoidBody::Bone(const std::string& name) const {
    return rig_.Bone(name);
}

Rigidbody* HumanoidBody::ragdollHip() const {
    // The first body is the hips because kParts begins with them; null when no ragdoll was built
    // or that body is gone.
    return ragdollBodies_.empty() ? nullptr : ragdollBodies_.front().get();
}

std::vector<Rigidbody*> HumanoidBody::ragdollBodies() const {
    std::vector<Rigidbody*> out;
    for (const auto& b : ragdollBodies_)
        if (b) out.push_back(b.get());
    return out;
}

// Gives the animated counterpart of each ragdoll body, found by bone name and in the order of
// ragdollBodies(). A body without a counterpart is left out, so the two lists line up by index
// only when every name is found.
std::vector<Transform*> HumanoidBody::animatedBodyBones() const {
    std::vector<Transform*> out;
    for (Rigidbody* b : ragdollBodies())
        if (Transform* t = Bone(b->gameObject().name())) out.push_back(t);
    return out;
}
