#pragma once
// HumanoidBody: a component that gives a template the game's skinned figure — its skeleton
// (HumanoidBones.h names its bones), the low-poly body mesh with one lit material per slot, an Animator
// playing a controller of assets/anim/controllers by name, and, on request, a physical copy of the skeleton
// for a ragdoll.
//
// What gets built under this component's object (once, at Awake, or at the first Build() call):
//   Visual               the animated body: the skeleton, a SkinnedMeshRenderer and the Animator
//     Face               (separateFace) the face mask in its own SkinnedMeshRenderer, so a face material can
//                        be swapped without touching the rest of the body
//   Ragdoll              (ragdoll) a second skeleton whose eleven main bones (hips, spine, head, upper and
//                        lower arms and legs) carry a Rigidbody, a collider named like the bone and a joint
//                        to the bone above; the same mesh and materials; all bodies kinematic
// The copy stays active for the first physics step, so the joints take the standing rest pose as their
// neutral frame (their limits are measured from it), and then hides itself — unless something has made a
// bone dynamic by then. Its renderer is off during that step. Tuned to settle: damping, sleep thresholds and
// joint limits of a human body, masses in a small ratio.
//
// The style comes from assets/anim/humanoid.json by name; non-zero numbers and colours with a non-zero alpha
// override it. An unknown style or controller logs one line and builds the default look, or no Animator.
// Code that adds the component sets its fields inside a World::CreationBatch, as templates do: outside one,
// Awake runs (and builds) within AddComponent, before the fields are set.
// Layers are given by name (ragdollLayer; empty keeps this object's layer). Main thread only.
#include <string>
#include <vector>

#include "characters/HumanoidBuilder.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Animator;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace eng

class HumanoidBody : public eng::Component {
public:
    // Another look of the same body: the colours that differ (alpha 0 keeps the body's own).
    struct Look {
        eng::Color skin{0, 0, 0, 0};
        eng::Color shirt{0, 0, 0, 0};
        eng::Color trousers{0, 0, 0, 0};
        eng::Color hair{0, 0, 0, 0};
    };

    // ---- template fields ----
    std::string style = "default";
    float height = 0.0f;          // 0: the style's
    float build = 0.0f;           // 0: the style's
    float headSize = 0.0f;        // 0: the style's
    eng::Color skin{0, 0, 0, 0};  // alpha 0: the style's
    eng::Color shirt{0, 0, 0, 0};
    eng::Color trousers{0, 0, 0, 0};
    eng::Color hair{0, 0, 0, 0};
    std::string controller;  // "gunner", "enemy", "hostage", "pigeon"...; empty: no Animator
    std::string state;       // state to start in; empty: the controller's default
    bool separateFace = true;
    bool ragdoll = false;
    std::string ragdollLayer;   // layer name of the copy's bones
    float ragdollMass = 20.0f;  // total mass of the copy's bodies
    // Extra looks on the same skeleton (a hostage's skin variants). With any, every look's body renderer
    // sits on a child of its own under Visual ("Look 1" is the body's own colours, then "Look 2"...), each
    // with its own face renderer ("Face", "Look 2 Face"...), so code can show one look by activating its
    // two objects; all looks are shown until then.
    std::vector<Look> looks;

    // Builds the body (once; later calls return the same). False when it could not be built.
    bool Build();
    bool built() const { return built_; }

    // The style after overrides.
    HumanoidStyle ResolvedStyle() const;

    eng::GameObject* visual() const { return visual_.get(); }
    eng::SkinnedMeshRenderer* bodyRenderer() const { return bodyRenderer_.get(); }
    eng::SkinnedMeshRenderer* faceRenderer() const { return faceRenderer_.get(); }
    // Every look's body renderer, the body's own first (just bodyRenderer() without extra looks), and their
    // face renderers in the same order (empty without a separate face).
    std::vector<eng::SkinnedMeshRenderer*> lookRenderers() const;
    std::vector<eng::SkinnedMeshRenderer*> lookFaceRenderers() const;
    eng::Animator* animator() const { return animator_.get(); }
    const HumanoidRig& rig() const { return rig_; }
    // A bone of the animated skeleton by name (null when absent).
    eng::Transform* Bone(const std::string& name) const;

    eng::GameObject* ragdollRoot() const { return ragdollRoot_.get(); }
    eng::Rigidbody* ragdollHip() const;
    // The copy's bones that carry bodies, in build order (hips first).
    std::vector<eng::Rigidbody*> ragdollBodies() const;
    // The animated bones named like the copy's bodies, in the same order.
    std::vector<eng::Transform*> animatedBodyBones() const;

    void Awake() override;
    void Start() override;

private:
    eng::MeshPtr SeparateFace(eng::GameObject& vis, eng::MeshPtr& bodyMesh,
                              const std::vector<eng::MaterialPtr>& materials, int faceSlot);
    void BuildLooks(eng::GameObject& vis, const HumanoidStyle& s, const eng::MeshPtr& bodyMesh,
                    const eng::MeshPtr& faceMesh, int faceSlot);
    void BuildAnimator(eng::GameObject& vis);
    eng::Routine HideRagdollAfterFirstStep();
    void BuildRagdoll(const HumanoidStyle& style, const std::vector<eng::MaterialPtr>& materials);

    bool built_ = false;
    bool buildFailed_ = false;
    HumanoidRig rig_;
    eng::WeakRef<eng::GameObject> visual_;
    eng::WeakRef<eng::SkinnedMeshRenderer> bodyRenderer_;
    eng::WeakRef<eng::SkinnedMeshRenderer> faceRenderer_;
    std::vector<eng::WeakRef<eng::SkinnedMeshRenderer>> lookRenderers_;
    std::vector<eng::WeakRef<eng::SkinnedMeshRenderer>> lookFaceRenderers_;
    eng::WeakRef<eng::Animator> animator_;
    eng::WeakRef<eng::GameObject> ragdollRoot_;
    std::vector<eng::WeakRef<eng::Rigidbody>> ragdollBodies_;
};
