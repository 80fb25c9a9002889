#pragma once
// A piece of a puzzle area: something the area resets between shots (enemies, hostages, pigeons, traps,
// destructibles, glass, rigid-body props, the one-pass zone).
//
// The area finds its puzzles among its active descendants when it is set up, hands each one itself through
// SetPuzzleArea and calls ResetPuzzle before every new shot and before the replay. A puzzle returns to the
// state it had when the area started: position, life, activation. Implementations are components; the area
// holds them weakly, so a puzzle destroyed mid-level is simply skipped. Main thread only.

class PuzzleArea;

class IPuzzle {
public:
    virtual ~IPuzzle() = default;

    // Back to the state the puzzle had when its area started.
    virtual void ResetPuzzle() = 0;
    // The owning area, or none before an area adopted the puzzle. The puzzle should hold it weakly
    // (eng::WeakRef<PuzzleArea>): areas die with the scene like everything else, but not always last.
    virtual PuzzleArea* puzzleArea() const = 0;
    virtual void SetPuzzleArea(PuzzleArea* area) = 0;
};
