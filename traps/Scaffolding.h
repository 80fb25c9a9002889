#pragma once
// Scaffolding: planks and poles held up until the trap fires. ActivateTrap (once until the area resets)
// makes every part dynamic with an explosion push (a velocity change of explosionForce from the scaffold's
// own position, radius 5, no lift) and lets the deck (bigPart) drop with no push; the area is asked to settle
// for 2 s. The parts and the deck carry KillOnInteract, so what they fall on dies. Bodies resting on the deck
// or on a part (ragdolls, loose props) are woken so that they fall with it. A reset puts every part and the
// deck back where they stood at start, kinematic and still.
//
// Lifetime: a component of the level; main thread only.
#include <vector>

#include "core/SerializedTransformInfo.h"
#include "engine/scene/Object.h"
#include "traps/TrapBase.h"

namespace eng {
class Rigidbody;
}

class Scaffolding : public TrapBase {
public:
    // Editor data.
    float explosionForce = 3.0f;
    eng::WeakRef<eng::Rigidbody> bigPart;  // the deck
    std::vector<eng::WeakRef<eng::Rigidbody>> parts;

    static constexpr float kPushRadius = 5.0f;
    static constexpr float kResetDelay = 2.0f;

    bool isDone() const { return isDone_; }

    void ActivateTrap() override;
    void ResetPuzzle() override;
    // The column under the deck, which drops straight down, and under each part, from their start poses.
    std::vector<LethalZone> LethalZones() const override;

    void Start() override;

private:
    // Every part then the deck.
    std::vector<eng::Rigidbody*> Bodies() const;

    // The parts in order, then the deck: world poses at start.
    std::vector<SerializedTransformInfo> serializedParts_;
    bool recorded_ = false;
    bool isDone_ = false;
};
