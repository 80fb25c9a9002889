#pragma once
// Tractor: a farm machine that drives off along its track when its activator fires. Every activation replays
// the drive (there is no once-only guard): the controller trigger "play" starts the "Drive" state, whose
// clip carries the machine's body forward; the body holds the lethal part (a KillOnInteract volume) that
// kills what it drives into. The headlamp is switched on while it drives. A reset switches the lamp off and
// puts the controller straight back in "Idle" (whose clip holds the body at its start; a cross-fade would
// sweep the blade back through the track), clearing a trigger that was set but not yet taken, so a reset
// tractor stands still until it is fired again.
//
// The controller is bound from assets/anim/controllers/<controller>.json when the animator has none.
// Lifetime: a component of the level; the animation runs on game time (slow motion slows the drive).
// Main thread only.
#include <string>

#include "engine/scene/Object.h"
#include "traps/TrapBase.h"

namespace eng {
class Animator;
class GameObject;
}  // namespace eng

class Tractor : public TrapBase {
public:
    // Editor data.
    eng::WeakRef<eng::Animator> animator;
    eng::WeakRef<eng::GameObject> light;  // the headlamp, shown while the tractor drives
    std::string controller = "tractor";

    static constexpr float kResetDelay = 3.0f;

    void ActivateTrap() override;
    void ResetPuzzle() override;
    // The track the lethal part (the blade) sweeps from where it stands: its box stretched over every place
    // the controller's clips carry the nodes above it.
    std::vector<LethalZone> LethalZones() const override;

    void Start() override;

private:
    void SetLight(bool on) const;
};
