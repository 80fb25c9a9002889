/*
 * Gives traps their shared plumbing: a firing is announced to the trap's own listeners first, then
 * class-wide, and the area is reached through a weak link.
 */
#include "traps/TrapBase.h"

#include "levels/PuzzleArea.h"

eng::Event<TrapBase&> TrapBase::onAnyTrapActivated;

void TrapBase::RaiseTrapActivated() {
    eng::WeakRef<TrapBase> self(this);
    onTrapActivated.Raise();
    if (TrapBase* t = self.get()) onAnyTrapActivated.Raise(*t);
}

void TrapBase::RequestResetDelay(float seconds) const {
    // Without an area, or once it is gone, the request is dropped.
    if (PuzzleArea* a = puzzleArea_.get()) a->SetResetDelay(seconds);
}

std::vector<LethalZone> TrapBase::LethalZones() const {
    return traps::KillPartZones(gameObject());
}

PuzzleArea* TrapBase::puzzleArea() const {
    return puzzleArea_.get();
}

void TrapBase::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
