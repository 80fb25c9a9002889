#pragma once
// The switch every AI behaviour of a character offers: MovementBehaviour, AttackBehaviour and SmartAI live as
// components next to an Enemy or a Hostage and are driven by the puzzle area's turn events through their
// host. Callbacks that must switch a behaviour off (death, electric shock) are bound to its DisableAI.
// Main thread only.

class IArtificialBehavior {
public:
    virtual ~IArtificialBehavior() = default;

    // Once, when the behaviour's component first becomes active (its Start).
    virtual void InitializeAI() = 0;
    virtual void DisableAI() = 0;
    virtual void EnableAI() = 0;
};
