#pragma once
// Crane: a boom that swings its hanging load over the enemies and drops it. ActivateTrap (once until the
// area resets) turns the boom by targetRotation degrees about its own vertical axis over 1.7 s of real time,
// eased by craneCurve (normalised time in, normalised turn out; none: linear), and releases the load when the
// turn ends, or at once when enableRotation is off. Released, the load leaves the boom as a falling body of
// 450 kg (it carries the KillOnInteract that kills what it strikes), and the rope's blend shape 0 goes to
// 100. Meanwhile the warning light on lightAnchor shows and spins once a second about its x axis, six times,
// on game time, then hides.
//
// The crane asks its area for a settle delay of 3.5 s as soon as it starts. A reset puts the boom, the load
// (back under its old parent, its body removed), the rope and the light back as they were, and stops a turn
// or a spin still running: a reset in the middle of the turn never drops the load later.
//
// Without a mesh on the rope renderer the crane builds a thin rope from the rope's node down to the load,
// whose blend shape 0 pulls it up to the hook. Lifetime: a component of the level; main thread only.
#include "core/SerializedTransformInfo.h"
#include "engine/core/Curve.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "traps/TrapBase.h"

namespace eng {
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

class Crane : public TrapBase {
public:
    // Editor data.
    bool enableRotation = true;
    float targetRotation = -90.0f;
    eng::WeakRef<eng::Transform> crane;  // the boom
    eng::WeakRef<eng::SkinnedMeshRenderer> ropeOne;
    eng::WeakRef<eng::Transform> ropeTwo;  // kept for the data; nothing moves it
    eng::WeakRef<eng::Transform> weight;   // the load
    eng::WeakRef<eng::Transform> lightAnchor;
    eng::AnimationCurve craneCurve;

    static constexpr float kTurnSeconds = 1.7f;  // real time
    static constexpr float kLoadMass = 450.0f;
    static constexpr float kResetDelay = 3.5f;
    static constexpr int kLightTurns = 6;           // one a second of game time
    static constexpr float kRopeReleased = 100.0f;  // blend shape 0 once the load is gone
    static constexpr float kRopeRadius = 0.035f;

    bool isDone() const { return isDone_; }
    bool turning() const { return turn_.id != 0; }
    bool lightSpinning() const { return spin_.id != 0; }
    bool loadReleased() const { return released_; }

    void ActivateTrap() override;
    void ResetPuzzle() override;
    // The column under the load where the boom's turn (when enabled) takes it from the start pose.
    std::vector<LethalZone> LethalZones() const override;

    void Start() override;

private:
    eng::Routine Turn();
    eng::Routine Spin();
    void Release();
    void BuildRope();
    void SetRope(float weightValue);

    // [0] the load, [1] the boom, world poses at start.
    SerializedTransformInfo serializedParts_[2];
    eng::WeakRef<eng::Transform> loadParent_;
    SerializedTransformInfo lightLocal_;
    bool recorded_ = false;
    bool isDone_ = false;
    bool released_ = false;
    eng::RoutineHandle turn_, spin_;
};
