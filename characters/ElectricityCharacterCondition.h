#pragma once
// The electric-shock state of one character: burnt body material, an x-ray skeleton that flashes every
// 0.1 s, the "electric" animation state, sparks, and a death 1.2 s of game time later (slow motion stretches
// the whole shock). Reset takes the shock back: the pending death is cancelled and the body looks as before.
//
// A plain data object embedded in each Character (Character::electricityCondition) and edited with it; the
// character sets `character` to itself when it is created. The flashing routine runs on the character, so it
// ends with the character's object; the delayed death is linked to the character as well. Main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class GameObject;
class ParticleSystem;
}  // namespace eng

class Character;

class ElectricityCharacterCondition {
public:
    static constexpr float kFlashPeriod = 0.1f;  // seconds on, then seconds off
    static constexpr float kKillDelay = 1.2f;    // game seconds from the hit to the end of the shock
    static constexpr float kMaxAnimationOffset = 0.5f;

    Character* character = nullptr;           // the owner (set by Character)
    eng::WeakRef<eng::GameObject> skelet;     // x-ray skeleton shown in flashes; optional
    eng::WeakRef<eng::ParticleSystem> hitFX;  // shock sparks; optional
    eng::Event<> onElectricHit;               // raised when a shock starts
    bool isDone = false;                      // a shock is in progress or over (until Reset)
    eng::RoutineHandle flashCor;
    eng::TweenHandle killDelay;

    // Starts a shock (nothing while one is in progress or over). With `kill`, the character dies at its end.
    void ElectricHit(bool kill);
    // Undoes a shock: cancels the pending death, stops the flashing, restores the materials and the idle
    // animation. Nothing when no shock happened.
    void Reset();

private:
    void EndShock(bool kill);
    void ShowSkeleton(bool show) const;
};
