#pragma once
// ElectricTransformer: a substation box that electrifies a volume of floor when its activator fires. Every
// activation replays (no once-only guard): "electric_start", then the "electric_loop" hum looping on sound
// channel 1, the arcs effect, and the electrified trigger volume switched on. The volume's trigger relay
// (an OnTriggerHandler wired to "ElectricTransformer.OnTrigger") shocks the enemies that touch it to death
// (ElectricHit with kill); hostages and the player walk through it unharmed, and a shape on the enemies'
// layer with no enemy above it is skipped.
//
// The hum stops when the area resets, when the level is won and when the level is failed (it plays on the
// sound service, which outlives the level). The volume is inactive until the transformer fires and again
// after a reset. An enemy that walks onto the live plate late still dies within the turn: each shock asks
// the area to wait until its end (the time since the transformer fired, plus the shock, plus a moment).
// Lifetime: a component of the level; main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "traps/TrapBase.h"

namespace eng {
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace eng

class ElectricTransformer : public TrapBase {
public:
    // Editor data.
    eng::WeakRef<eng::ParticleSystem> fx;   // the arcs
    eng::WeakRef<eng::GameObject> trigger;  // the electrified volume, inactive until fired

    static constexpr float kResetDelay = 3.3f;
    static constexpr int kLoopChannel = 1;
    static constexpr float kAfterShock = 0.3f;  // seconds the area waits after a shock's end

    void ActivateTrap() override;
    void OnTrigger(eng::Collider& shape);
    void ResetPuzzle() override;
    // The electrified volume's shapes (active or not), deadly to enemies only, for as long as the area waits
    // after the transformer fires.
    std::vector<LethalZone> LethalZones() const override;

    // Stops the hum on its channel if it is playing.
    static void StopLoop();

    void Start() override;

private:
    eng::ScopedConnection won_, failed_;
    double firedAt_ = 0.0;  // game time of the last activation
};
