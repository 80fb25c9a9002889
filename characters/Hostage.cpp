/*
 * Drives a hostage through a turn by listening to three events of its area. The area's start
 * begins either walking or the help icon with seated idles; both turn-end events lead to
 * SaveHostage, which raises the goal event once no Enemy is left among the area's goals. Hit takes
 * the single point of health and passes the death on to Dead, which stops the routines and ends
 * the player's bullet. ResetPuzzle brings the same object back to waiting. The area has to be set
 * before Initialize runs, since that is where the events are subscribed.
 */
#include "characters/Hostage.h"

#include <algorithm>
#include <string>

#include "characters/CharacterIcons.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "characters/MovementBehaviour.h"
#include "characters/Ragdoll.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/ShellBase.h"
#include "shooting/SmartBullet.h"

namespace {
constexpr float kHelpIconDelay = 0.5f;  // real time after the area starts
constexpr float kHelpIconHeight = 2.5f;

void PlaySound(const char* key) {
    if (AudioHandler::instance) AudioHandler::instance->PlayClip(key);
}
}  // namespace

PuzzleArea* Hostage::puzzleArea() const {
    return puzzleArea_.get();
}
void Hostage::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}

void Hostage::Start() {
    Initialize();
    ChangeSkin(eng::Random::Shared().Range(0, kVariants));
}

// Runs its body once, guarded by isInitialized, so Start may call it again after an earlier call.
// With health at 1 and Hit taking 1, the first hit that counts kills.
void Hostage::Initialize() {
    if (isInitialized) return;
    Character::Initialize();
    if (Ragdoll* r = ragdoll.get()) r->InitializeRagdoll();
    maximumHealth = 1.0f;
    SetHealth(1.0f);

    MovementBehaviour* walk = GetComponentInChildren<MovementBehaviour>(true);
    movementBehaviour.Reset(walk);
    // Speed 3 or more gives a full blend of 1, speed 2.4 gives 0.8, and speed 1.2 gives 0.4, which
    // is raised to the floor of 0.5.
    if (anim && walk && walk->enabled())
        anim->SetFloat("MoveBlend", std::clamp(walk->speed / 3.0f, 0.5f, 1.0f));

    if (PuzzleArea* area = puzzleArea()) {
        // A turn that ends early can reach SaveHostage twice, from the early event and again from
        // OnTurnEnd; isSaved makes the second call do nothing.
        area->onAreaStarted.Subscribe(lifetime(), [this] { OnAreaStarted(); });
        area->onAreaTurnEndEarly.Subscribe(lifetime(), [this] { SaveHostage(); });
        area->onAreaTurnEnd.Subscribe(lifetime(), [this] { OnTurnEnd(); });
    }
}

// Shows variant `id` together with its second part four places later: id 1 turns on renderers 1
// and 5. A bad id or too short a list changes nothing, and skinID keeps its value.
void Hostage::ChangeSkin(int id) {
    if (allRenders.size() < 2 * kVariants || id < 0 || id >= kVariants) {
        eng::log::Warning(
            "Hostage '{}': skin {} of {} renderers (four variants and their second parts are "
            "eight); it keeps the look it has",
            name(), id, allRenders.size());
        return;
    }
    skinID = id;
    for (auto& ref : allRenders)
        if (eng::SkinnedMeshRenderer* r = ref.get()) r->gameObject().SetActive(false);
    for (int index : {id, id + kVariants})
        if (eng::SkinnedMeshRenderer* r = allRenders[static_cast<size_t>(index)].get())
            r->gameObject().SetActive(true);

    // Emotions show on the chosen variant's face, and the body that falls wears the same clothes.
    if (auto* chosenFace = allRenders[static_cast<size_t>(id + kVariants)].get();
        chosenFace && face != chosenFace) {
        // The emotion on show is remembered and played again on the new face, with emotionID
        // cleared first. A negative id means none was showing, so nothing is replayed.
        const int shown = emotionID;
        face = chosenFace;
        emotionID = -1;
        if (shown >= 0) PlayEmotion(shown);
    }
    Ragdoll* r = ragdoll.get();
    eng::GameObject* copy = r ? r->ragdoll.get() : nullptr;
    eng::SkinnedMeshRenderer* copyRenderer = copy ? copy->GetComponent<eng::SkinnedMeshRenderer>() : nullptr;
    eng::SkinnedMeshRenderer* chosen = allRenders[static_cast<size_t>(id)].get();
    // The falling copy has its own mesh, so the clothes are handed over only if there is a
    // material for each of its submeshes; otherwise it keeps its own.
    if (copyRenderer && chosen && chosen->sharedMesh && copyRenderer->sharedMesh &&
        chosen->sharedMaterials().size() >= copyRenderer->sharedMesh->submeshes.size())
        copyRenderer->SetSharedMaterials(chosen->sharedMaterials());
}

void Hostage::Update() {
    UpdateMovement();
}

void Hostage::OnAreaStarted() {
    MovementBehaviour* walk = movementBehaviour.get();
    // EnableAI comes first because movementEnabled is read right after it: a hostage that walks
    // gets neither the delayed icon nor the seated idles.
    if (walk) walk->EnableAI();
    if (walk && walk->movementEnabled) return;
    StartRoutine(HelpIconAfterDelay());
    StartIdleRoutine();
}

void Hostage::OnTurnEnd() {
    SaveHostage();
    if (outlineEnabled) SetOutline(false);
}

eng::Routine Hostage::HelpIconAfterDelay() {
    co_await eng::WaitSecondsRealtime(kHelpIconDelay);
    ShowHelpIcon();
}

void Hostage::ShowHelpIcon() {
    CharacterIcons::Request icon;
    icon.spriteKey = "help";
    icon.parent = &transform();
    icon.size = 1.0f;
    // The icon is placed above the original hip when the ragdoll knows it, otherwise above the
    // object's own position.
    eng::Transform* hip = ragdoll ? ragdoll->originalHip.get() : nullptr;
    icon.worldPosition =
        (hip ? hip->position() : transform().position()) + eng::Vec3{0.0f, kHelpIconHeight, 0.0f};
    CharacterIcons::Show(icon);
}

void Hostage::StartIdleRoutine() {
    idleRoutine = StartRoutine(IdleRoutine());
}

void Hostage::StopIdleRoutine() {
    if (idleRoutine) StopRoutine(idleRoutine);
    idleRoutine = {};
}

// Has no end of its own. StopIdleRoutine ends it on a save or reset, and StopAllRoutines ends it
// on death.
eng::Routine Hostage::IdleRoutine() {
    while (true) {
        co_await eng::WaitSeconds(eng::Random::Shared().Range(2.0f, 4.0f));
        ShowHelpIcon();
        if (anim) anim->Play("sit" + std::to_string(eng::Random::Shared().Range(1, 3)), 0, 0.0f);
    }
}

// Does nothing for a hostage already saved or dead, or while the area still lists an Enemy goal.
// Without an area there is no enemy check.
void Hostage::SaveHostage() {
    if (isSaved) return;
    if (isDead) return;
    if (PuzzleArea* area = puzzleArea()) {
        for (auto& goal : area->goals.allGoalsToComplete)
            if (dynamic_cast<Enemy*>(goal.get())) return;
    }
    goalCondition_.Raise();
    if (MovementBehaviour* walk = movementBehaviour.get()) walk->DisableAI();
    StopIdleRoutine();
    PlayEmotion(eng::Random::Shared().Range(2, 4));
    if (anim) anim->SetTrigger("Save");
    isSaved = true;
}

void Hostage::Hit(ShellBase& shell, BulletHitInfo& hitInfo) {
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent.Reset(this);
    PuzzleArea* area = puzzleArea();
    // During a replay the hit is still reported in hitInfo, but health, sound and level result
    // stay as they are.
    if (area && area->turnIsReplaying()) {
        hitInfo.destroyBullet = false;
        return;
    }
    SetHealth(currentHealth - 1.0f);
    if (eng::Haptics* h = eng::Haptics::Current()) h->Heavy();
    if (currentHealth <= 0.0f) Dead();
    PlaySound("body_hit");
    HitShellFx(shell);

    if (dynamic_cast<EnemyShell*>(&shell)) {
        if (PlayerGunner* player = Player::GetInstance<PlayerGunner>()) player->StopPlayerDrawing();
        if (User::instance) User::instance->Fail();
        hitInfo.destroyBullet = true;
    } else {
        // The player's bullet is not ended through hitInfo; on a fatal hit Dead has already called
        // DestroyShell on the gun's current shell.
        hitInfo.destroyBullet = false;
    }
}

void Hostage::Dead() {
    // Remembered before the base call, so that a second death can be told from the first; isDead
    // alone would be true in both cases.
    const bool wasDead = isDead;
    Character::Dead();
    // The base refuses a dead or stopped character; then nothing of the hostage's death happens either.
    if (wasDead || !isDead) return;
    // This also stops a help icon still waiting for its delay. The idle handle is cleared because
    // the routine it names is gone.
    StopAllRoutines();
    idleRoutine = {};
    PlayEmotion(kDeadEmotion);
    if (PlayerGunner* player = Player::GetInstance<PlayerGunner>())
        if (Gun* g = player->currentGun.get())
            if (SmartBullet* bullet = g->currentShell()) bullet->DestroyShell();
}

void Hostage::ResetPuzzle() {
    Character::ResetPuzzle();
    isSaved = false;
    if (anim) {
        // A "Save" trigger not yet consumed would otherwise pull the animator out of "idle" after
        // the reset.
        anim->ResetTrigger("Save");
        anim->Play("idle");
    }
    PlayEmotion(kResetEmotion);
    // The old loop is stopped before a new one can start, so two loops never show icons and play
    // idles side by side.
    StopIdleRoutine();
    MovementBehaviour* walk = movementBehaviour.get();
    if (!(walk && walk->movementEnabled)) StartIdleRoutine();
    if (walk) walk->EnableAI();
}
