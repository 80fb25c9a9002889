#pragma once
// Ragdoll: a separate physical copy of a character's skeleton, shown in place of the animated body at death.
//
// The copy hangs, kinematic and hidden, under `ragdollParent` while the character lives. EnableRagdoll
// detaches it to the scene root, hides the animated visual (`character`), copies the living pose bone by
// bone (bones pair up by equal object names: both lists are sorted by name in InitializeRagdoll; the bones
// between them that carry no body take the pose of the animated bone of their name too, so the copy stands
// exactly where the living body stood) and hands the bones to physics. DisableRagdoll puts it away again. The
// copy's collision shapes carry their bones' names (the character finds the bone nearest a bullet by them),
// and this component sits on the copy's root or between it and the hip, so every bone still finds it by
// walking up its parents once the copy is detached.
//
// Settling: with the damping of a falling body, limbs that come down on their joints' limits, or lie
// pressed between the floor and the trunk, keep swinging and twitching for seconds after the body has
// landed. Once the body as a whole (its mass-weighted speed) has stayed slow for kRestDelay of game time,
// every bone takes the damping of a body at rest; once it has stayed slow for kSleepDelay, the bones are put
// to sleep, which stills a limb that still twitches. A new shove (an explosion, a bullet: any bone faster
// than kWakeSpeed) wakes the body and gives it the falling damping back. The bones are
// interpolated: a body mostly falls in slow motion, where a physics step comes only every few frames.
// Main thread only.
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
    bool ragdollEnabled = false;                 // the physical copy is shown
    eng::WeakRef<eng::Transform> ragdollParent;  // where the copy hangs while not in use
    eng::WeakRef<eng::GameObject> character;     // the animated visual, hidden while the copy is shown
    eng::WeakRef<eng::GameObject> ragdoll;       // root of the physical copy
    eng::WeakRef<eng::Transform> originalHip;    // hip bone of the animated skeleton
    eng::WeakRef<eng::Rigidbody> ragdollHip;     // hip bone of the copy; every bone of the copy is below
    std::vector<eng::WeakRef<eng::Transform>> allCharacterBodyParts;  // animated bones to copy from
    std::vector<eng::WeakRef<eng::Rigidbody>> allRagdollBodyParts;    // bones of the copy

    ~Ragdoll() override;

    // Collects the copy's bones under ragdollHip and sorts both bone lists by object name.
    void InitializeRagdoll();
    void EnableRagdoll();
    void DisableRagdoll();
    // Tints the copy: "_Color" of materials 0 and 2 of the first skinned mesh under the copy.
    virtual void ColorMesh(const eng::Color& color);

    // Settling of a shown copy (see the top of the file).
    static constexpr float kRestSpeed = 0.15f;  // units per second, mass-weighted over the bones
    static constexpr float kRestDelay = 0.3f;   // seconds of game time below kRestSpeed: resting damping
    static constexpr float kSleepDelay = 1.0f;  // seconds of game time below kRestSpeed: asleep
    static constexpr float kWakeSpeed = 2.0f;   // a bone shoved this fast makes the body fall again
    static constexpr float kRestDrag = 1.0f;
    static constexpr float kRestAngularDrag = 10.0f;
    bool bodyAtRest() const { return resting_; }
    bool bodyAsleep() const { return asleep_; }

    void FixedUpdate() override;

private:
    struct Damping {
        float drag = 0.0f;
        float angularDrag = 0.0f;
    };
    void CopyJointsBetweenBodies();
    float BodySpeed() const;
    float FastestBone() const;
    void SetResting(bool resting);

    std::vector<Damping> fallingDamping_;  // per entry of allRagdollBodyParts, as built
    float slowTime_ = 0.0f;
    bool resting_ = false;
    bool asleep_ = false;
};
