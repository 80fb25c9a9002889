#pragma once
// Character: the abstract base of every figure standing in a level (the player gunner, enemies, hostages).
//
// What all of them share:
//  - movement: a rigid body moved by `moveDirection` x `currentSpeed` x `speedFactor` and turned towards the
//    direction at 250 degrees per second, only while standing within 1 unit of a "Floor" shape around
//    `checkGroundPivot`; the movement state drives the animation controller's "Move" flag;
//  - one health value and a death that deactivates the character and hands the body to its Ragdoll;
//  - the effects of a bullet impact and the push of the ragdoll bone nearest the bullet;
//  - face emotions (the face renderer's material), the outline (two appended outline materials), and the
//    whole-body material swap used by the electric shock, undone by ResetMaterial;
//  - the undo of a death when a puzzle area replays a turn (ResetPuzzle).
// Subclasses call Initialize when they start and UpdateMovement once per frame or physics step themselves.
//
// References to other objects are weak (they read as none once destroyed); a missing one turns the part that
// needs it off. Materials named by the game ("outline_fill", "outline_mask", "burned") come from the
// Database through CharacterMaterials. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "characters/ElectricityCharacterCondition.h"
#include "characters/IDamageable.h"
#include "characters/IMoveable.h"
#include "characters/IOutline.h"
#include "characters/MoveableStates.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Animator;
class Collider;
class MeshRenderer;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

class Ragdoll;
class ShellBase;

class Character : public eng::Component, public IMoveable, public IDamageable, public IOutline {
public:
    using MovementState = MoveableStates::MovementState;

    // Radius of the ground test around checkGroundPivot, and the turn rate towards the move direction.
    static constexpr float kGroundCheckRadius = 1.0f;
    static constexpr float kTurnDegreesPerSecond = 250.0f;

    ~Character() override;

    // ---- editor-set fields ----
    eng::WeakRef<eng::Rigidbody> rg;  // moved and turned by UpdateMovement
    eng::WeakRef<Ragdoll> ragdoll;    // physical body shown after death; may be absent
    eng::WeakRef<eng::Collider> currentCollider;
    eng::WeakRef<eng::Animator> anim;                                // may be absent
    eng::WeakRef<eng::Transform> graphic;                            // the visual root
    eng::WeakRef<eng::MeshRenderer> mesh;                            // not used by the base
    eng::WeakRef<eng::SkinnedMeshRenderer> skinnedMesh;              // carries the outline materials
    std::vector<eng::WeakRef<eng::SkinnedMeshRenderer>> allRenders;  // targets of ChangeMaterial
    eng::WeakRef<eng::Transform> shootTarget;                        // where enemy bullets and aim steer to
    bool outline = true;                                             // when false, SetOutline does nothing
    eng::WeakRef<eng::SkinnedMeshRenderer> face;
    std::vector<eng::MaterialPtr> emotions;  // indexed by emotion number
    bool isInitialized = false;
    bool isBot = false;
    std::string nickname;
    eng::WeakRef<eng::Transform> checkGroundPivot;  // centre of the ground test, at the feet
    bool canMove = true;
    bool canRotate = true;
    bool _isGrounded = false;  // result of the last isGrounded()
    ElectricityCharacterCondition electricityCondition;

    // When true, bullet hits also spawn blood; the settings screen sets it from the player's blood switch.
    static bool useBlood;
    // Raised once for every character death, right after that character's own onDead (the event log and
    // other class-wide observers). Subscribers that outlive a scene subscribe with a lifetime token.
    static eng::Event<Character&> onAnyDead;

    const eng::Vec3& moveDirection() const { return moveDirection_; }

    // ---- virtual operations ----
    virtual void Initialize();
    void SetSpeed(float speed) override;
    virtual void SetSpeed(float speed, float maxSpeed);
    void SetMovementState(MovementState state) override;
    void SetMoveDirection(const eng::Vec3& direction) override;
    void UpdateMovement() override;
    bool isGrounded() override;
    // The death of every kind of character, at most once: when CanDie allows it, isDead is set, the kind's
    // own OnDying runs while the body still stands, the object is deactivated, "body_fall" plays, the ragdoll
    // takes the body's place, and onDead then onAnyDead are raised.
    void Dead() override;
    // The bullet's effects and the push on the nearest ragdoll bone; called by the subclasses' hit handlers
    // after the hit has killed the character (so the ragdoll is live and takes the push).
    virtual void HitShellFx(ShellBase& shell);
    virtual bool isActiveAndNotDead(bool considerGameConditions);
    void SetHealth(float hp) override;
    void SetOutline(bool state) override;
    virtual void ResetPuzzle();

    // Swaps every body slot (one per sub-mesh) of every renderer of allRenders to `material`; appended
    // passes such as the outline stay. The first call since the last ResetMaterial records the materials to
    // go back to.
    void ChangeMaterial(const eng::MaterialPtr& material);
    void ResetMaterial();

    // The body of HitShellFx for a bullet at `position` flying along `direction` (what HitShellFx reads from
    // the shell); public so that hits without a shell object (explosion fragments, tests) share it.
    void HitFx(const eng::Vec3& position, const eng::Vec3& direction);
    // The ragdoll bone whose shape is nearest `point` (shape and bone share their object's name), or null.
    eng::Rigidbody* NearestRagdollBone(const eng::Vec3& point) const;

    // Fills the references still empty from the HumanoidBody components on this object or below: the first
    // body gives skinnedMesh, face, anim, graphic, the shock's skeleton (an x-ray double of the body) and
    // the Ragdoll (added to the first physical copy found and wired); allRenders, when empty, gets the body
    // renderers of every body and look, then their face renderers in the same order (a hostage's variants
    // at 0-3, their faces at 4-7). Called from Awake and Initialize; safe to repeat.
    void AdoptHumanoidBody();

    int currentEmotion() const { return emotionID; }
    bool isMaterialChanged() const { return materialChanged; }

    void Awake() override;

protected:
    Character();

    virtual void PlayEmotion(int id);
    // Whether Dead goes ahead: a character that is alive and not stopped.
    virtual bool CanDie() { return isActiveAndNotDead(false); }
    // A kind's own part of its death, after isDead is set and before the object is deactivated.
    virtual void OnDying() {}

    int emotionID = -1;
    // One material list per entry of allRenders, taken at the first ChangeMaterial.
    std::vector<std::vector<eng::MaterialPtr>> defaultMaterials;
    bool materialChanged = false;

private:
    eng::Vec3 moveDirection_{0.0f};
};
