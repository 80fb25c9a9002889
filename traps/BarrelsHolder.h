#pragma once
// BarrelsHolder: a rack of barrels on a ramp, held until the trap fires. The barrels stay kinematic until
// ActivateTrap (once until the area resets) lets them go: each turns dynamic and gets a velocity change of
// barrelsForce along forceDirection's forward axis (the rack's own when unset), and the area is asked to
// settle for 2.3 s. The barrels carry KillOnInteract, so a rolling barrel kills what it strikes. A reset puts
// every barrel back where it stood at start, kinematic and still.
//
// Lifetime: a component of the level; main thread only.
#include <vector>

#include "core/SerializedTransformInfo.h"
#include "engine/scene/Object.h"
#include "traps/TrapBase.h"

namespace eng {
class Collider;
class Rigidbody;
class Transform;
}  // namespace eng

class BarrelsHolder : public TrapBase {
public:
    // Editor data.
    std::vector<eng::WeakRef<eng::Rigidbody>> barrels;
    std::vector<eng::WeakRef<eng::Collider>> barrelsColliders;  // kept for the data; the bodies' own shapes
    float barrelsForce = 4.0f;
    eng::WeakRef<eng::Transform> forceDirection;

    static constexpr float kResetDelay = 2.3f;
    // How far past the lowest barrel's start a released barrel still kills (metres): down the ramp and on
    // along the floor at the speed the slope gives it.
    static constexpr float kRollLength = 6.0f;

    bool isDone() const { return isDone_; }

    void ActivateTrap() override;
    void ResetPuzzle() override;
    // The lane the barrels roll down: from the rack's barrels along forceDirection (flattened) for
    // kRollLength past the front one, as wide as the rack's barrels, from the floor under the rack up to
    // their tops.
    std::vector<LethalZone> LethalZones() const override;

    void Start() override;

private:
    std::vector<SerializedTransformInfo> savedTransform_;
    bool recorded_ = false;
    bool isDone_ = false;
};
