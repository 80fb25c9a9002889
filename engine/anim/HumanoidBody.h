#pragma once
// HumanoidBody: a component that gives a template a skinned humanoid — the standard skeleton
// (HumanoidBones.h names its bones), the low-poly body mesh with one lit material per slot, an Animator
// playing a controller of assets/anim/controllers by name, and, on request, a physical copy of the skeleton
// for a ragdoll.
//
// What gets built under this component's object (once, at Awake, or at the first Build() call):
//   Visual               the animated body: the skeleton, a SkinnedMeshRenderer and the Animator
//     Face               (separateFace) the face mask in its own SkinnedMeshRenderer, so a face material can
//                        be swapped without touching the rest of the body
//   Ragdoll              (ragdoll) a second skeleton whose eleven main bones (hips, spine, head, upper and
//                        lower arms and legs) carry a Rigidbody, a collider named like the bone and a joint to
//                        the bone above; the same mesh and materials; all bodies kinematic
// The copy stays active for the first physics step, so the joints take the standing rest pose as their
// neutral frame (their limits are measured from it), and then hides itself — unless something has made a
// bone dynamic by then. Its renderer is off during that step. Tuned to settle: damping, sleep thresholds and
// joint limits of a human body, masses in a small ratio.
//
// The style comes from assets/anim/humanoid.json by name; non-zero numbers and colours with a non-zero alpha
// override it. An unknown style or controller logs one line and builds the default look, or no Animator.
// Code that adds the component sets its fields inside a World::CreationBatch, as templates do: outside one,
// Awake runs (and builds) within AddComponent, before the fields are set.
// Game-agnostic: layers are given by name (ragdollLayer; empty keeps this object's layer). Main thread only.
#include <string>
#include <vector>

#include "engine/anim/HumanoidBuilder.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {

class Animator;
class Rigidbody;
class SkinnedMeshRenderer;

class HumanoidBody : public Component {
  public:
    // Another look of the same body: the colours that differ (alpha 0 keeps the body's own).
    struct Look {
        Color skin{0, 0, 0, 0};
        Color shirt{0, 0, 0, 0};
        Color trousers{0, 0, 0, 0};
        Color hair{0, 0, 0, 0};
    };

    // ---- template fields ----
    std::string style = "default";
    float height = 0.0f;    // 0: the style's
    float build = 0.0f;     // 0: the style's
    float headSize = 0.0f;  // 0: the style's
    Color skin{0, 0, 0, 0};  // alpha 0: the style's
    Color shirt{0, 0, 0, 0};
    Color trousers{0, 0, 0, 0};
    Color hair{0, 0, 0, 0};
    std::string controller;  // "gunner", "enemy", "hostage", "pigeon"...; empty: no Animator
    std::string state;       // state to start in; empty: the controller's default
    bool separateFace = true;
    bool ragdoll = false;
    std::string ragdollLayer;  // layer name of the copy's bones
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

    GameObject* visual() const { return visual_.get(); }
    SkinnedMeshRenderer* bodyRenderer() const { return bodyRenderer_.get(); }
    SkinnedMeshRenderer* faceRenderer() const { return faceRenderer_.get(); }
    // Every look's body renderer, the body's own first (just bodyRenderer() without extra looks), and their
    // face renderers in the same order (empty without a separate face).
    std::vector<SkinnedMeshRenderer*> lookRenderers() const;
    std::vector<SkinnedMeshRenderer*> lookFaceRenderers() const;
    Animator* animator() const { return animator_.get(); }
    const HumanoidRig& rig() const { return rig_; }
    // A bone of the animated skeleton by name (null when absent).
    Transform* Bone(const std::string& name) const;

    GameObject* ragdollRoot() const { return ragdollRoot_.get(); }
    Rigidbody* ragdollHip() const;
    // The copy's bones that carry bodies, in build order (hips first).
    std::vector<Rigidbody*> ragdollBodies() const;
    // The animated bones named like the copy's bodies, in the same order.
    std::vector<Transform*> animatedBodyBones() const;

    void Awake() override;
    void Start() override;

  private:
    Routine HideRagdollAfterFirstStep();
    void BuildRagdoll(const HumanoidStyle& style, const std::vector<MaterialPtr>& materials);

    bool built_ = false;
    bool buildFailed_ = false;
    HumanoidRig rig_;
    WeakRef<GameObject> visual_;
    WeakRef<SkinnedMeshRenderer> bodyRenderer_;
    WeakRef<SkinnedMeshRenderer> faceRenderer_;
    std::vector<WeakRef<SkinnedMeshRenderer>> lookRenderers_;
    std::vector<WeakRef<SkinnedMeshRenderer>> lookFaceRenderers_;
    WeakRef<Animator> animator_;
    WeakRef<GameObject> ragdollRoot_;
    std::vector<WeakRef<Rigidbody>> ragdollBodies_;
};

}  // namespace eng
