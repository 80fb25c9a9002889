#pragma once
// Ragdoll: a separate physical copy of a character's skeleton, shown in place of the animated body at death.
//
// The copy hangs, kinematic and hidden, under `ragdollParent` while the character lives. EnableRagdoll
// detaches it to the scene root, hides the animated visual (`character`), copies the living pose bone by
// bone (bones pair up by equal object names: both lists are sorted by name in InitializeRagdoll; the bones
// between them that carry no body take the pose of the animated bone of their name too, so the copy stands
// exactly where the living body stood) and hands the bones to physics. DisableRagdoll puts it away again. The copy's collision shapes carry their bones'
// names (the character finds the bone nearest a bullet by them), and this component sits on the copy's root
// or between it and the hip, so every bone still finds it by walking up its parents once the copy is
// detached. Main thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

class Ragdoll : public eng::Component {
public:
    bool ragdollEnabled = false;                     // the physical copy is shown
    eng::WeakRef<eng::Transform> ragdollParent;      // where the copy hangs while not in use
    eng::WeakRef<eng::GameObject> character;         // the animated visual, hidden while the copy is shown
    eng::WeakRef<eng::GameObject> ragdoll;           // root of the physical copy
    eng::WeakRef<eng::Transform> originalHip;        // hip bone of the animated skeleton
    eng::WeakRef<eng::Rigidbody> ragdollHip;         // hip bone of the copy; every bone of the copy is below
    std::vector<eng::WeakRef<eng::Transform>> allCharacterBodyParts;  // animated bones to copy from
    std::vector<eng::WeakRef<eng::Rigidbody>> allRagdollBodyParts;    // bones of the copy

    ~Ragdoll() override;

    // Collects the copy's bones under ragdollHip and sorts both bone lists by object name.
    void InitializeRagdoll();
    void EnableRagdoll();
    void DisableRagdoll();
    // Tints the copy: "_Color" of materials 0 and 2 of the first skinned mesh under the copy.
    virtual void ColorMesh(const eng::Color& color);

private:
    void CopyJointsBetweenBodies();
};
