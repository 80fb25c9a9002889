#pragma once
// TrapBase: a level machine the player's bullet sets off to kill indirectly (an explosive barrel, and the
// machines an activator fires). A trap is a puzzle piece of its area: it is handed the area when the area
// sets up, fires through ActivateTrap (wired from an activator's onHitActivation, or called by the bullet's
// hit on an explosive) and goes back to its starting state on ResetPuzzle.
//
// onTrapActivated is raised by the trap itself when it fires (a pigeon may listen); onAnyTrapActivated is
// the class-wide copy the event log reads. LethalZones says where it kills when it fires (LethalZone.h): by
// default the space of its lethal parts and the column below them; each machine that moves its lethal part
// first (a turn, a roll, a drive) or kills through a volume says so itself.
//
// Lifetime: a component of the level; the area is held weakly. Main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IPuzzle.h"
#include "traps/LethalZone.h"

class TrapBase : public eng::Component, public IPuzzle {
public:
    eng::Event<> onTrapActivated;
    static eng::Event<TrapBase&> onAnyTrapActivated;

    virtual void ActivateTrap() = 0;
    void ResetPuzzle() override {}
    // Where the trap kills when it fires from its start.
    virtual std::vector<LethalZone> LethalZones() const;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

protected:
    // Raises onTrapActivated, then the class-wide event (the trap may be gone after its own listeners).
    void RaiseTrapActivated();
    // Asks the area to wait at least `seconds` of game time before it judges the turn.
    void RequestResetDelay(float seconds) const;

private:
    eng::WeakRef<PuzzleArea> puzzleArea_;
};
