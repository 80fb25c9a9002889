#pragma once
// Makes an armed enemy aim at and finally shoot the player or a hostage.
//
// Two ways to fire:
//   - the countdown (modes AttackAndStay and AttackWhileMove, and AttackOnMovementEnd until the walk starts):
//     while the host's area runs a turn that is not a replay, the remaining time shrinks by the real
//     (unscaled) frame time, so slow motion does not slow it but a paused game freezes it; at zero the host
//     shoots. Each turn end refills it. attackTime is overwritten with 60 s at initialisation, whatever the
//     editor said (the editor value only sizes the progress slider).
//   - the end-of-walk shot (mode AttackOnMovementEnd): the walk's start (the player attacked) stops the
//     countdown and shows an angry icon; the walk's end turns the host to the target and fires 0.5 s of game
//     time later if the host still lives.
// Aim: every frame the IK target follows the target's shootTarget.
//
// Lifetime: a component next to its host Enemy; both subscriptions kept on the area are removed when it is
// destroyed; the countdown belongs to this component. Main thread only.
#include "characters/IArtificialBehavior.h"
#include "core/Extensions.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class CanvasGroup;
class Slider;
}  // namespace eng

class Character;
class Enemy;
class IKHandler;
class PuzzleArea;

class AttackBehaviour : public eng::Component,
                        public IArtificialBehavior,
                        public Core::CopyableSettings<AttackBehaviour> {
public:
    enum class AttackMode { AttackAndStay = 0, AttackOnMovementEnd = 1, AttackWhileMove = 2 };

    eng::WeakRef<Enemy> host;
    bool attackEnabled = false;
    AttackMode attackMode = AttackMode::AttackAndStay;
    bool attackHostage = false;
    eng::WeakRef<Character> attackTarget;
    eng::WeakRef<IKHandler> ikHandler;
    eng::WeakRef<eng::CanvasGroup> attackProgressCanvas;  // editor data; the behaviour does not use it
    eng::WeakRef<eng::Slider> attackProgress;
    float attackTime = 30.0f;
    float attackTimeCurrent = 0.0f;
    bool fightState = false;
    bool attackStarted = false;
    eng::ScopedConnection catchAreaStarted;
    eng::ScopedConnection cachedTurnEnd;

    // The real time limit every armed enemy gets, whatever the editor set.
    static constexpr float kAttackTime = 60.0f;

    void InitializeAI() override;
    void EnableAI() override;
    void DisableAI() override;
    // Used by the enemy's reset: in AttackAndStay, re-enter the aim idle at once.
    void SetInstantIdle();
    // Starts the countdown without EnableAI's guard.
    void EnableAttackBehaviours();
    void SetFightMode(bool state);

    // The stage's enemy swap copies the editor settings onto the new enemy (Core::Extensions::GetCopyOf);
    // with excludePrivate false the countdown's state comes along too. Host, IK handler and subscriptions
    // never do.
    void CopySettingsFrom(const AttackBehaviour& other, bool excludePrivate);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    eng::Routine Countdown();
    eng::Routine ShootAfterDelay();
    void OnAreaStarted();
    void OnTurnEnded();
    void OnEndPath();
    void OnMovementStarted();
    void TurnHostToTarget();
    PuzzleArea* HostArea() const;
    bool initialized_ = false;
};
