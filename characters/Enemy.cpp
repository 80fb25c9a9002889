/*
 * Drives an enemy from setup through fear, shooting and death to its return on a puzzle reset.
 * Initialize ties its AI to the area, waiting for the area's start if it is not enabled yet. Hit
 * leads to Dead either at once or through the electric shock, and OnDying drops the gun and turns
 * the body grey. ResetPuzzle undoes those steps, relying on the gun pose that DropGun recorded.
 * isShooted links shooting to the goal: once set, a death no longer raises goalCondition_.
 */
#include "characters/Enemy.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "characters/AttackBehaviour.h"
#include "characters/CharacterIcons.h"
#include "characters/EnemyShell.h"
#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "characters/MovementBehaviour.h"
#include "characters/Ragdoll.h"
#include "core/AudioHandler.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/ShellBase.h"

namespace {
// The shaders read "_Grayscale" 1 (or below) as the character's own colours and 3 as fully grey.
constexpr float kGrayscaleOn = 3.0f;
constexpr float kGrayscaleOff = 1.0f;
constexpr float kElectricResetDelay = 1.5f;
constexpr float kFearIconHeight = 2.0f;

void PlaySound(const char* key) {
    if (AudioHandler::instance) AudioHandler::instance->PlayClip(key);
}

void HeavyPulse() {
    if (eng::Haptics* h = eng::Haptics::Current()) h->Heavy();
}
}  // namespace

PuzzleArea* Enemy::puzzleArea() const {
    return puzzleArea_.get();
}
void Enemy::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}

void Enemy::Awake() {
    Character::Awake();
    PutGunInHand();
}

// Does nothing to the gun when a holder is already set. Otherwise the search includes inactive
// children, and the gun is attached without keeping its world pose, so its authored local pose now
// counts from the hand bone.
void Enemy::PutGunInHand() {
    eng::Transform* g = gun.get();
    if (!gunHolder) {
        if (auto* body = gameObject().GetComponentInChildren<HumanoidBody>(true))
            gunHolder.Reset(body->Bone(humanoid::kRightHand));
        if (!gunHolder) return;
        if (g && g->parent() != gunHolder.get()) g->SetParent(gunHolder.get(), false);
    }
}

void Enemy::Start() {
    Initialize();
}

void Enemy::Initialize() {
    // A second pass would refill the health, pick another emotion and subscribe to the area again.
    if (isInitialized) return;
    Character::Initialize();
    if (Ragdoll* r = ragdoll.get()) r->InitializeRagdoll();
    canRotate = true;
    maximumHealth = 1.0f;
    SetHealth(1.0f);

    currentIdleEmotion = eng::Random::Shared().Range(0, 2);
    PlayEmotion(currentIdleEmotion);

    AttackBehaviour* attack = attackBehaviour.get();
    // The random offset keeps enemies that start together from idling in step. An enemy whose
    // attack is enabled is left out of this cross-fade.
    if (anim && !(attack && attack->attackEnabled))
        anim->CrossFade("idle", 0.1f, 0, eng::Random::Shared().Range(0.0f, 0.5f));

    MovementBehaviour* walk = movementBehaviour.get();
    // Maps walking speed to a blend from 0 to 1: speed 2 or less gives 0, speed 3 gives 0.5, and 4
    // or more gives 1.
    if (anim && walk && walk->enabled())
        anim->SetFloat("MoveBlend", std::clamp((walk->speed - 2.0f) / 2.0f, 0.0f, 1.0f));

    if (PuzzleArea* area = puzzleArea()) {
        // An area that is already enabled may have raised its start event before this enemy
        // subscribed, so the AI is switched on directly in that case.
        if (area->areaEnabled())
            ActivateAI();
        else
            cachedArenaStart = area->onAreaStarted.Subscribe(lifetime(), [this] { ActivateAI(); });
        cachedTurnEnd = area->onAreaTurnEnd.Subscribe(lifetime(), [this] {
            if (outlineEnabled) SetOutline(false);
        });
    }
}

void Enemy::OnDestroy() {
    cachedArenaStart.Disconnect();
    cachedTurnEnd.Disconnect();
}

void Enemy::ActivateAI() {
    if (MovementBehaviour* walk = movementBehaviour.get()) walk->EnableAI();
    if (AttackBehaviour* attack = attackBehaviour.get()) attack->EnableAI();
}

void Enemy::Update() {
    UpdateMovement();
    if (!isInitialized) return;
    // PlayFearEmotion refills the timer, and the fear face is requested on each frame until it
    // runs out. Only then is fearTextShowed cleared, which allows the next fright to show an icon.
    if (fearTime > 0.0f) {
        fearTime -= world().time().unscaledDeltaTime();
        PlayEmotion(kFearEmotion);
    } else {
        fearTextShowed = false;
        PlayEmotion(currentIdleEmotion);
    }
}

// May be called repeatedly while a threat lasts: each call restarts the full second of fear, but
// the icon is requested just once until Update has seen the timer run out.
void Enemy::PlayFearEmotion() {
    fearTime = kFearSeconds;
    if (fearTextShowed) return;
    fearTextShowed = true;
    PuzzleArea* area = puzzleArea();
    // During a replayed turn an id that is already set is kept, so the replay shows the same icon.
    // In other cases, or when the id is still 0, it becomes 2 and the sprite key is "wtf_2".
    if (!(area && area->turnIsReplaying() && lastEmotionTextID != 0)) lastEmotionTextID = kFearEmotion;

    CharacterIcons::Request icon;
    icon.spriteKey = "wtf_" + std::to_string(lastEmotionTextID);
    icon.parent = &transform();
    icon.size = 0.7f;
    eng::Transform* hip = ragdoll ? ragdoll->originalHip.get() : nullptr;
    icon.worldPosition =
        (hip ? hip->position() : transform().position()) + eng::Vec3{0.0f, kFearIconHeight, 0.0f};
    CharacterIcons::Show(icon);
}

// Creates the shell at the muzzle, or at the enemy's own position if there is none, turned towards
// the target. The rest of the shot happens even without a shell: movement AI stops, the animation
// and sound play, isShooted is set and the player's drawing is stopped.
EnemyShell* Enemy::Shoot(Character* target) {
    eng::Transform* muzzle = bulletStartPoint.get();
    const eng::Vec3 start = muzzle ? muzzle->position() : transform().position();
    eng::Quat rotation = transform().rotation();
    if (target) {
        const eng::Vec3 d = target->transform().position() - start;
        // A target practically at the muzzle gives no usable direction, so the enemy's own
        // rotation is kept.
        if (glm::dot(d, d) > 1e-8f) rotation = eng::LookRotation(glm::normalize(d), eng::kUp);
    }

    EnemyShell* shell = nullptr;
    if (const eng::Template* tpl = enemyShell.get()) {
        if (eng::GameObject* obj = tpl->Instantiate(world(), nullptr, start, rotation)) {
            shell = obj->GetComponent<EnemyShell>();
            if (!shell)
                eng::log::Warning(
                    "Enemy \"{}\": the enemy bullet template \"{}\" has no EnemyShell; the "
                    "shot flies without a target",
                    name(), enemyShell.key());
        }
    } else {
        eng::log::Warning("Enemy \"{}\": no enemy bullet template (\"{}\"); it fires without a bullet",
                          name(), enemyShell.key());
    }

    if (MovementBehaviour* walk = movementBehaviour.get()) walk->DisableAI();
    // The host and target can only be set after instantiation; from then on EnemyShell::Update
    // steers towards characterTarget by itself.
    if (shell) {
        shell->SetShellHost(this);
        shell->characterTarget.Reset(target);
    }
    if (anim) anim->SetTrigger("Shoot");
    PlaySound("enemy_shoot");
    isShooted = true;
    if (PlayerGunner* player = Player::GetInstance<PlayerGunner>()) player->StopPlayerDrawing();
    return shell;
}

void Enemy::Hit(ShellBase& shell, BulletHitInfo& hitInfo) {
    SetHealth(currentHealth - 1.0f);
    // An electric hit leaves the killing to the shock, which calls Dead after kKillDelay. The
    // area's reset delay of 1.5 is set longer than that 1.2 s. Other hits kill at once when health
    // reaches zero, as 1 - 1 = 0 does for a fresh enemy.
    if (shell.hitData.isElectric) {
        electricityCondition.ElectricHit(true);
        if (PuzzleArea* area = puzzleArea()) area->SetResetDelay(kElectricResetDelay);
    } else {
        // Dead comes before HitShellFx because the push there needs a Rigidbody on the gun, which
        // DropGun makes sure of.
        if (currentHealth <= 0.0f) Dead();
        HitShellFx(shell);
    }
    PlaySound("body_hit");
    hitInfo.destroyBullet = false;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent.Reset(this);
}

void Enemy::Dead() {
    // Tested here as well as guarding the base call, so that a repeated call on a dead enemy does
    // not raise the goal again.
    if (!CanDie()) return;
    Character::Dead();
    if (!isShooted) goalCondition_.Raise();
}

void Enemy::OnDying() {
    HeavyPulse();
    SetGrayscale(true);
    DropGun();
}

void Enemy::DropGun() {
    eng::Transform* g = gun.get();
    if (!g) return;
    // The local pose must be read before the gun is detached, since detaching rewrites it relative
    // to the world. ResetPuzzle uses this record to put the gun back into the hand.
    gunSavedTrf.savedPosition = g->localPosition();
    gunSavedTrf.savedRotation = g->localRotation();
    gunSavedTrf.savedScale = eng::Vec3{0.0f};  // the scale is not part of the record
    // Passing true keeps the world pose, so the gun starts falling from where the hand held it.
    g->SetParent(nullptr, true);
    eng::GameObject& obj = g->gameObject();
    eng::Rigidbody* body = obj.GetComponent<eng::Rigidbody>();
    if (!body) body = obj.AddComponent<eng::Rigidbody>();
    body->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
    for (eng::Collider* c : obj.GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(true);
}

void Enemy::HitShellFx(ShellBase& shell) {
    Character::HitShellFx(shell);
    eng::Transform* g = gun.get();
    eng::Rigidbody* body = g ? g->gameObject().GetComponent<eng::Rigidbody>() : nullptr;
    if (!body) return;
    const float push = eng::Random::Shared().Range(3.0f, 5.0f);
    // VelocityChange ignores the gun's mass, so the push is a speed change of 3 to 5 along the
    // bullet's path. Applying it at the shell's position rather than the centre of mass can also
    // make the gun spin.
    body->AddForceAtPosition(shell.bulletDirection() * push, shell.transform().position(),
                             eng::ForceMode::VelocityChange);
}

void Enemy::SetGrayscale(bool enable) {
    const float value = enable ? kGrayscaleOn : kGrayscaleOff;
    auto tint = [value](eng::SkinnedMeshRenderer& r) {
        for (const eng::MaterialPtr& m : r.materials())
            if (m) m->SetFloat("_Grayscale", value);
    };
    for (auto& ref : allRenders)
        if (eng::SkinnedMeshRenderer* r = ref.get()) tint(*r);
    // The body that lies on the floor is the ragdoll's copy, which draws with renderers of its own: it turns
    // grey with the rest, or the fallen enemy would keep its colours.
    if (Ragdoll* rd = ragdoll.get())
        if (eng::GameObject* copy = rd->ragdoll.get())
            for (eng::SkinnedMeshRenderer* r : copy->GetComponentsInChildren<eng::SkinnedMeshRenderer>(true))
                if (std::none_of(allRenders.begin(), allRenders.end(),
                                 [r](const auto& a) { return a.get() == r; }))
                    tint(*r);
}

// A dead enemy is rebuilt step by step before its AI starts again; the shock and the aim idle are
// handled afterwards for living enemies too, which also cancels a shock whose death is still
// pending.
void Enemy::ResetPuzzle() {
    if (isDead) {
        // Materials are put back first, so that the grey value is then cleared on the ones the
        // renderers are left with.
        ResetMaterial();
        SetGrayscale(false);
        if (Ragdoll* r = ragdoll.get()) {
            r->DisableRagdoll();
            // A glass roof may have moved the bones to another layer.
            const int ragdollLayer = eng::Layers::NameToLayer("Ragdoll");
            for (auto& bone : r->allRagdollBodyParts)
                if (eng::Rigidbody* b = bone.get())
                    if (ragdollLayer >= 0) b->gameObject().SetLayer(ragdollLayer);
        }
        gameObject().SetActive(true);
        if (eng::Rigidbody* body = rg.get()) {
            // Clears motion left over from before the death, which would otherwise carry the
            // revived enemy away.
            body->SetVelocity(eng::Vec3{0.0f});
            body->SetAngularVelocity(eng::Vec3{0.0f});
        }
        isDead = false;
        SetHealth(maximumHealth);
        if (eng::Transform* g = gun.get()) {
            // The world pose kept here is temporary: the saved local position and rotation are
            // written below, once the gun's Rigidbody is gone. The body is removed immediately so
            // that physics no longer moves the gun in the hand.
            g->SetParent(gunHolder.get(), true);
            eng::GameObject& obj = g->gameObject();
            if (eng::Rigidbody* body = obj.GetComponent<eng::Rigidbody>()) world().DestroyImmediate(body);
            for (eng::Collider* c : obj.GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(false);
            g->SetLocalPositionAndRotation(gunSavedTrf.savedPosition, gunSavedTrf.savedRotation);
        }
        ActivateAI();
    }
    electricityCondition.Reset();
    // Placed after the shock reset, whose cross-fade to "idle" would otherwise override the aim
    // idle.
    if (AttackBehaviour* attack = attackBehaviour.get())
        if (attack->attackEnabled) attack->SetInstantIdle();
}
