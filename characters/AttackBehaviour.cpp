/*
 * Connects an enemy to its target, its puzzle area and its animator, and decides when Enemy::Shoot
 * is called. InitializeAI wires the events once, according to attackMode; after that the shot
 * comes either from Countdown or from OnEndPath through ShootAfterDelay. Both are routines of this
 * component, so StopAllRoutines in DisableAI or OnMovementStarted cancels whichever is pending.
 * Countdown drains attackTimeCurrent and OnTurnEnded refills it, while aiming, turning and
 * shooting all read attackTarget.
 */
#include "characters/AttackBehaviour.h"

#include <glm/geometric.hpp>

#include "characters/CharacterIcons.h"
#include "characters/Enemy.h"
#include "characters/IKHandler.h"
#include "characters/MovementBehaviour.h"
#include "characters/Ragdoll.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "levels/PuzzleArea.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"

namespace {
constexpr float kEndOfWalkShotDelay = 0.5f;  // game time between the walk's end and the shot
constexpr float kFightBlendTime = 0.2f;
}  // namespace

void AttackBehaviour::Start() {
    InitializeAI();
}

// The flag makes a repeat call harmless to the subscriptions, which would otherwise be doubled.
// host and ikHandler are set first because SetFightMode and HostArea, called further down, read
// them.
void AttackBehaviour::InitializeAI() {
    if (initialized_) return;
    initialized_ = true;
    Enemy* h = GetComponent<Enemy>();
    host.Reset(h);
    // The animator calls the IK of components on its own object; a body built at creation has its animator
    // only from then on, so a template cannot place the handler there: it is added here when missing.
    if (!ikHandler && h && h->anim) {
        eng::GameObject& animated = h->anim->gameObject();
        IKHandler* ik = animated.GetComponent<IKHandler>();
        if (!ik) ik = animated.AddComponent<IKHandler>();
        if (!ik->anim) ik->anim = h->anim.get();
        ikHandler = ik;
    }
    if (eng::Slider* slider = attackProgress.get()) slider->maxValue = attackTime;
    // Hostage mode without a hostage falls back to the player, whom OnAreaStarted then sets as the
    // target.
    if (attackHostage && !attackTarget) attackHostage = false;

    if (attackEnabled && h) {
        if (attackMode == AttackMode::AttackOnMovementEnd) {
            SetFightMode(true);
            if (MovementBehaviour* walk = h->movementBehaviour.get()) {
                // The walk must really end for OnEndPath to lead to the shot, so looping and
                // waiting at points are switched off.
                walk->movementLooped = false;
                walk->waitOnPoint = 0.0f;
                walk->onEndPath.Subscribe(lifetime(), [this] { OnEndPath(); });
                walk->onMovementStarted.Subscribe(lifetime(), [this] { OnMovementStarted(); });
            }
        } else {
            // Only the other two modes stop on a shock or on death through these events; the
            // end-of-walk shot checks isDead itself after its delay.
            h->electricityCondition.onElectricHit.Subscribe(lifetime(), [this] { DisableAI(); });
            h->onDead.Subscribe(lifetime(), [this] { DisableAI(); });
            if (PuzzleArea* area = HostArea())
                cachedTurnEnd = area->onAreaTurnEnd.Subscribe(lifetime(), [this] { OnTurnEnded(); });
            if (attackMode == AttackMode::AttackAndStay && h->anim)
                h->anim->SetInteger("Attack Enter ID", eng::Random::Shared().Range(1, 3));
        }
        if (PuzzleArea* area = HostArea())
            catchAreaStarted = area->onAreaStarted.Subscribe(lifetime(), [this] { OnAreaStarted(); });
    }
    attackTime = kAttackTime;
}

void AttackBehaviour::OnDestroy() {
    catchAreaStarted.Disconnect();
    cachedTurnEnd.Disconnect();
}

PuzzleArea* AttackBehaviour::HostArea() const {
    Enemy* h = host.get();
    return h ? h->puzzleArea() : nullptr;
}

// A hostage target is already known, so the host only has to face it. Otherwise the player is
// looked up now, and until this event attackTarget keeps whatever it was set to.
void AttackBehaviour::OnAreaStarted() {
    if (attackHostage) {
        TurnHostToTarget();
    } else {
        attackTarget.Reset(Player::GetInstance<PlayerGunner>());
    }
}

void AttackBehaviour::OnTurnEnded() {
    attackTimeCurrent = attackTime;
}

void AttackBehaviour::TurnHostToTarget() {
    Enemy* h = host.get();
    Character* target = attackTarget.get();
    if (!h || !target) return;
    eng::Vec3 d = target->transform().position() - transform().position();
    // At less than 0.0001 units apart (squared, 1e-8) there is no usable direction, and
    // normalizing a zero vector would give NaN. The host then keeps its rotation.
    if (glm::dot(d, d) < 1e-8f) return;
    const eng::Quat look = eng::LookRotation(glm::normalize(d), eng::kUp);
    // A host with a rigid body is turned through that body; the transform is written directly only
    // when there is none.
    if (eng::Rigidbody* body = h->rg.get())
        body->SetRotation(look);
    else
        h->transform().SetRotation(look);
}

void AttackBehaviour::EnableAI() {
    // The guard keeps a second Countdown from running beside the first, since both would subtract
    // from the same attackTimeCurrent. attackStarted stays true after the shot, so only DisableAI
    // makes a new start possible here.
    if (!attackEnabled || attackStarted) return;
    attackStarted = true;
    StartRoutine(Countdown());
    SetFightMode(true);
}

void AttackBehaviour::EnableAttackBehaviours() {
    attackStarted = true;
    StartRoutine(Countdown());
}

void AttackBehaviour::DisableAI() {
    attackStarted = false;
    StopAllRoutines();
    SetFightMode(false);
}

// In AttackWhileMove the animator flag is left alone and only the body's IK weight blends in or
// out, over 0.2 s.
void AttackBehaviour::SetFightMode(bool state) {
    fightState = state;
    Enemy* h = host.get();
    if (attackMode != AttackMode::AttackWhileMove && h && h->anim) h->anim->SetBool("Attack mode", state);
    if (IKHandler* ik = ikHandler.get()) ik->SetBodyWeight(state ? 1.0f : 0.0f, kFightBlendTime);
}

void AttackBehaviour::SetInstantIdle() {
    if (attackMode != AttackMode::AttackAndStay) return;
    Enemy* h = host.get();
    if (!h || !h->anim) return;
    h->anim->SetInteger("Attack Enter ID", eng::Random::Shared().Range(1, 3));
    h->anim->SetBool("Attack Mode Instant", true);
}

// Without a target the handler keeps the last position it was given. A target with no shootTarget
// is aimed at by its own transform position.
void AttackBehaviour::Update() {
    Character* target = attackTarget.get();
    IKHandler* ik = ikHandler.get();
    if (!target || !ik) return;
    eng::Transform* aim = target->shootTarget.get();
    ik->ikTargetPosition = aim ? aim->position() : target->transform().position();
}

eng::Routine AttackBehaviour::Countdown() {
    while (!User::instance || !User::instance->gameIsRunning()) co_await eng::NextFrame();
    if (eng::Slider* slider = attackProgress.get()) slider->SetValue(attackTime, false);
    attackTimeCurrent = attackTime;
    co_await eng::EndOfFrame();
    while (true) {
        // Tested before the subtraction, so the shot falls one pass after the time runs out: 0.01
        // s left minus a 0.016 s frame gives -0.006, and the next pass shoots unless OnTurnEnded
        // has refilled the time in between.
        if (attackTimeCurrent <= 0.0f) {
            if (Enemy* h = host.get()) h->Shoot(attackTarget.get());
            co_return;
        }
        PuzzleArea* area = HostArea();
        if (area && area->turnIsRunning() && !area->turnIsReplaying()) {
            // Real time: slow motion does not stretch the limit, a paused game freezes it.
            if (!(User::instance && User::instance->gameIsPaused()))
                attackTimeCurrent -= world().time().unscaledDeltaTime();
            if (eng::Slider* slider = attackProgress.get()) slider->SetValue(attackTimeCurrent, false);
        }
        // Repeated each frame, also between turns, so a standing host keeps facing a target that
        // moves.
        if (attackMode == AttackMode::AttackAndStay && attackTarget) TurnHostToTarget();
        co_await eng::NextFrame();
    }
}

// A target that is missing or already dead ends the sequence here: the host neither turns nor
// shoots.
void AttackBehaviour::OnEndPath() {
    Enemy* h = host.get();
    Character* target = attackTarget.get();
    if (!h || !target || target->isDead) return;
    if (h->anim) {
        h->anim->SetBool("Move", false);
        h->anim->Play("shoot_idle");
    }
    TurnHostToTarget();
    StartRoutine(ShootAfterDelay());
}

eng::Routine AttackBehaviour::ShootAfterDelay() {
    co_await eng::WaitSeconds(kEndOfWalkShotDelay);
    // The host is fetched again after the wait because it may have died or been destroyed in that
    // half second.
    Enemy* h = host.get();
    if (h && !h->isDead) h->Shoot(attackTarget.get());
}

void AttackBehaviour::OnMovementStarted() {
    // Also cancels an end-of-walk shot still waiting from an earlier path.
    StopAllRoutines();
    Enemy* h = host.get();
    if (!h) return;
    CharacterIcons::Request icon;
    icon.spriteKey = "angry";
    icon.parent = &h->transform();
    icon.size = 0.7f;
    // The icon hangs 2.5 units above the animated hip when the ragdoll knows it, and otherwise
    // above the host's origin.
    eng::Transform* hip = h->ragdoll ? h->ragdoll->originalHip.get() : nullptr;
    icon.worldPosition = (hip ? hip->position() : h->transform().position()) + eng::Vec3{0.0f, 2.5f, 0.0f};
    CharacterIcons::Show(icon);
}

// Copy before the receiver runs InitializeAI: attackEnabled and attackMode are read there once to
// choose the subscriptions, so a later copy would not rewire them. attackStarted is not copied, so
// a countdown has to be started anew on the receiver.
void AttackBehaviour::CopySettingsFrom(const AttackBehaviour& other, bool excludePrivate) {
    attackEnabled = other.attackEnabled;
    attackMode = other.attackMode;
    attackHostage = other.attackHostage;
    attackTarget = other.attackTarget;
    attackProgressCanvas = other.attackProgressCanvas;
    attackProgress = other.attackProgress;
    attackTime = other.attackTime;
    if (excludePrivate) return;
    attackTimeCurrent = other.attackTimeCurrent;
}
