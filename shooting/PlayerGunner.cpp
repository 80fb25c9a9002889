/*
 * Runs the gunner through a level: it follows the waypoint route, stops in puzzle areas, fires a
 * bullet and wears what the shop hands out. Initialize subscribes to the shop, the game's start
 * and end, and the tap release. Game start launches FollowRoute, which sets the direction for the
 * movement done in FixedUpdate. A release goes through LaunchShell into the Launch routine, which
 * winds up, slows time, shoots and turns the camera to the bullet. LaunchCompleted closes the
 * turn, and DisableBulletCamera gives back camera and time.
 */
#include "shooting/PlayerGunner.h"

#include "characters/EnemyShell.h"
#include "characters/Equipmentizer.h"
#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "characters/Ragdoll.h"
#include "core/AudioHandler.h"
#include "core/Settings.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/ISkinShop.h"
#include "shooting/TimeManager.h"
#include "shooting/TransformFollower.h"
#include "shooting/UserInput.h"

namespace {

constexpr float kWindUpSeconds = 0.5f;
constexpr float kBulletTimeScale = 0.2f;
constexpr float kBulletTimeEnterSeconds = 0.05f;
constexpr float kBulletTimeExitSeconds = 1.0f;
constexpr float kBulletTimeAutoEndSeconds = 0.4f;
constexpr float kRouteArrivalRadius = 0.4f;
constexpr float kBulletCameraGlideSeconds = 1.5f;
// Equal to kBulletCameraGlideSeconds: the damping stays at zero for the glide's length and then
// rises between 1.5 and 2.0 seconds.
constexpr float kBulletCameraDampingDelay = 1.5f;
constexpr float kBulletCameraDampingRise = 0.5f;
constexpr float kCameraReturnSeconds = 0.5f;
constexpr float kTurnBackDelay = 0.2f;
constexpr float kTurnBackSeconds = 0.2f;
// Inclusive: a stage ID of 2 still raises the steering hint, 3 does not.
constexpr int kTutorialLastStage = 2;
constexpr float kTutorialHintSeconds = 2.0f;
constexpr int kRunSoundChannel = 2;
constexpr float kEmotionFade = 0.15f;
constexpr float kTokenShowAfter = 0.5f;
constexpr float kTokenHideAfter = 1.35f;
// The weapons and the wear categories of the skin shop.
constexpr int kWeaponCategory = 0;
constexpr int kWearCategory = 2;

bool GameIsRunning() {
    return User::instance && User::instance->gameIsRunning();
}

TransformFollower* UserCamera() {
    CameraManager* rig = CameraManager::instance;
    return rig ? rig->userCamera.get() : nullptr;
}

// The camera glides to its new target, position and rotation together, and then follows it.
void GlideThenFollow(TransformFollower& follower, float seconds) {
    // Both callers switch the follower off first; it is switched on again when the glide ends, so
    // following does not compete with the glide. The weak reference covers a follower destroyed
    // before then.
    eng::WeakRef<TransformFollower> weak(&follower);
    follower.ContiniousAnimate(
        seconds, eng::Ease::InOutSine, TransformFollower::AnimateType::PositionAndRotation,
        [weak] {
            if (TransformFollower* f = weak.get()) f->SetEnabled(true);
        },
        true);
}

}  // namespace

eng::Event<int> PlayerGunner::onBulletsCountChanged;
eng::Event<float> PlayerGunner::onSteeringHint;

// ---------------------------------------------------------------------------------------------------------
// Set-up and teardown

void PlayerGunner::Initialize() {
    // Read before Player::Initialize, which may change the flag. A repeated call renews the camera
    // target, the holder and the speed, then returns below.
    const bool first = !isInitialized;
    Player::Initialize();
    // A body built from a HumanoidBody has its hand bone only from its creation on, so a template cannot
    // name it: the right hand holds the gun unless the template gave another holder.
    if (!gunHolder)
        if (auto* body = gameObject().GetComponentInChildren<HumanoidBody>(true))
            gunHolder.Reset(body->Bone(humanoid::kRightHand));

    const auto settings = Settings::GetSettings();
    const float speed = settings ? settings->playerSpeed : Settings{}.playerSpeed;
    SetSpeed(speed, speed);
    speedFactor = 1.0f;

    if (!first) return;  // the weapon, the ragdoll and the subscriptions are set up once

    // WearSkin hangs the gun on gunHolder, so the holder has to be found before this point. The
    // current selections are read directly; the subscription brings the later ones.
    if (ISkinShop* shop = world().FindObjectOfType<ISkinShop>(true)) {
        if (ISkin* weapon = shop->GetSelectedSkin(kWeaponCategory)) WearSkin(weapon);
        if (ISkin* wear = shop->GetSelectedSkin(kWearCategory)) WearPiece(wear);
        wearItemDelegate = shop->itemSelectedEvent().Subscribe(
            lifetime(), [this](ISkin* skin, int category) { OnItemSelected(skin, category); });
    } else {
        eng::log::Warning("PlayerGunner '{}': no skin shop in the scene; the gunner keeps the gun it holds",
                          name());
    }

    if (Ragdoll* r = ragdoll.get()) r->InitializeRagdoll();

    if (User* hub = User::instance) {
        gameStartDelegate = hub->onGameRunned.Subscribe(lifetime(), [this] { OnGameRunned(); });
        gameFinishedDelegate = hub->onGameFinished.Subscribe(lifetime(), [this] { OnGameFinished(); });
        if (UserInput* input = hub->userInput.get())
            tapReleaseDelegate = input->onTapRelease.Subscribe(lifetime(), [this] { LaunchShell(nullptr); });
    }
}

void PlayerGunner::OnDestroy() {
    // Connections and tweens are cut before the base teardown, so that none of them calls into a
    // gunner being taken apart.
    gameStartDelegate.Disconnect();
    gameFinishedDelegate.Disconnect();
    wearItemDelegate.Disconnect();
    tapReleaseDelegate.Disconnect();
    disableBulletTimeTween.Kill();
    bulletCameraDampingTween_.Kill();
    turnBackTween_.Kill();
    Player::OnDestroy();
}

void PlayerGunner::OnGameRunned() {
    StopEmotion();
    // A route routine from an earlier start is stopped first; two at once would both set the move
    // direction and both react to the same waypoint.
    StopRoutine(routeRoutine_);
    routeRoutine_ = StartRoutine(FollowRoute());
}

void PlayerGunner::OnGameFinished() {
    if (eng::Rigidbody* body = rg.get()) body->SetKinematic(true);
    StopAllRoutines();
    // The handles are emptied together with the routines, so a later StopRoutine is not given one
    // that belongs to the finished game.
    emotionRoutine_ = tokenRoutine_ = exitSlomotionRoutine_ = routeRoutine_ = {};
    SetMovementState(MovementState::stopped);
}

void PlayerGunner::FixedUpdate() {
    if (GameIsRunning()) UpdateMovement();
}

// ---------------------------------------------------------------------------------------------------------
// The route

void PlayerGunner::ConnectToWaypoints() {
    // Has to run before the game starts: FollowRoute looks up the unit added here and ends with a
    // warning when there is none.
    WaypointsManager* route = WaypointsManager::Instance.get();
    if (!route) {
        eng::log::Warning("PlayerGunner '{}': the level has no waypoint route; the gunner stays where it is",
                          name());
        return;
    }
    if (WaypointsManager::ConnectedUnit* unit = route->AddUnit(gameObject(), std::nullopt, false))
        unit->radiusTrigger = kRouteArrivalRadius;
}

// Arrival is not measured here: `next` holds the waypoint being run to, and a different
// unit->waypoint means it was reached. The unit is looked up again after each wait, because the
// route or the unit may be gone by then.
eng::Routine PlayerGunner::FollowRoute() {
    co_await eng::EndOfFrame();
    if (!GameIsRunning()) co_return;
    auto unitOf = [this]() -> WaypointsManager::ConnectedUnit* {
        WaypointsManager* route = WaypointsManager::Instance.get();
        return route ? route->GetUnit(&gameObject()) : nullptr;
    };
    WaypointsManager::ConnectedUnit* unit = unitOf();
    if (!unit) {
        eng::log::Warning("PlayerGunner '{}': not connected to a waypoint route; it will not run", name());
        co_return;
    }
    Waypoint* next = unit->waypoint.get();
    for (;;) {
        co_await eng::NextFixedStep();
        unit = unitOf();
        if (!unit) co_return;  // the route went with its level
        if (unit->waypoint.get() == next) {
            if (unit->endWay) {
                // Past the last waypoint there is nowhere to go: stand on it rather than circle it.
                SetMoveDirection(eng::Vec3{0.0f});
            } else if (canMove) {
                // Scaled to length 1: an offset of (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
                // The length test below avoids a division by zero when the gunner stands on the
                // point.
                const eng::Vec3 to = unit->GetCurrentPosition() - transform().position();
                const float length = glm::length(to);
                SetMoveDirection(length > 1e-5f ? to / length : eng::Vec3{0.0f});
            }
            continue;
        }
        // The route manager switched the unit on: `next` has been reached.
        if (next) {
            if (next->changeCameraAngle)
                if (CameraManager* rig = CameraManager::instance)
                    rig->ChangeCameraAngle(next->transform().eulerAngles().y);
            // A waypoint passed while standing in an area (its trigger stopped us inside the arrival
            // radius) must not start the run animation on the spot.
            if (!isPlayerEngaged) {
                SetMovementState(next->jump ? MovementState::jump : MovementState::running);
                if (eng::Animator* a = anim.get()) a->SetBool("jump", next->jump);
            }
        }
        // The new target is read one fixed step after the switch was noticed. The game or the
        // route may have ended during that step, hence the repeated checks.
        co_await eng::NextFixedStep();
        if (!GameIsRunning()) co_return;
        unit = unitOf();
        if (!unit) co_return;
        next = unit->waypoint.get();
    }
}

void PlayerGunner::SetPlayerEngaged(bool value) {
    // FollowRoute keeps looping while the gunner is engaged, but with canMove false it sets no new
    // course towards a waypoint until the gunner is released.
    isPlayerEngaged = value;
    if (value) {
        SetMovementState(MovementState::idle);
        canMove = false;
        return;
    }
    SetMovementState(MovementState::running);
    canMove = true;
    // A replayed shot leaves the camera over the area: running on, the gunner needs it back.
    if (CameraManager* rig = CameraManager::instance) rig->EndReplayShot();
}

void PlayerGunner::ProceedArea(PuzzleArea* area) {
    // Entering the current area again changes nothing and so cannot refill the bullet. A newly
    // entered area sets the count to one, whatever was left before.
    if (!area || currentArea.get() == area) return;
    currentArea.Reset(area);
    if (CameraManager* rig = CameraManager::instance) rig->SetCameraHolders(area->cameraHolders);
    bulletsCount_ = 1;
    RefreshBulletsOnHud();
}

void PlayerGunner::RefreshBulletsOnHud() {
    onBulletsCountChanged.Raise(bulletsCount_);
}

void PlayerGunner::SetMovementState(MovementState state) {
    // Read before the base call, which may change it; the comparison below needs the state being
    // left to start the run loop once.
    const MovementState before = movementState;
    Character::SetMovementState(state);
    AudioHandler* sound = AudioHandler::instance;
    if (!sound) return;
    if (state == MovementState::running) {
        // Entering running starts the loop; staying in it must not restart the sound.
        if (before != MovementState::running) sound->PlayClipLoop("run", kRunSoundChannel);
    } else if (kRunSoundChannel < static_cast<int>(sound->channels.size())) {
        if (eng::AudioSource* source = sound->channels[kRunSoundChannel].channelSource.get()) source->Stop();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The shot

void PlayerGunner::LaunchShell(const std::vector<SavedTrajectoryPoint>* trajectory) {
    if (!enableShooting) return;
    PuzzleArea* area = currentArea.get();
    // Settled once and passed into the routine, so Launch treats the shot as live or replayed
    // throughout, even if the area's answer changes during the wind-up.
    const bool replay = area && area->turnIsReplaying();
    // A live shot needs a bullet left; a replay spends none.
    if (!replay && bulletsCount_ <= 0) return;
    std::optional<std::vector<SavedTrajectoryPoint>> recording;
    if (trajectory) recording = *trajectory;  // the routine keeps its own copy across the wind-up
    StartRoutine(Launch(std::move(recording), replay));
}

eng::Routine PlayerGunner::Launch(std::optional<std::vector<SavedTrajectoryPoint>> trajectory, bool replay) {
    // Closes the gate that LaunchShell tests, so a second release during the wind-up fires
    // nothing. This routine does not open it again.
    enableShooting = false;
    // The moment of the release that fired: the finger's movement from then on steers this shot, the
    // wind-up's included.
    const double firedAt = world().time().time();
    if (eng::Animator* a = anim.get()) {
        a->SetTrigger("attack");
        a->SetInteger("attack_id", eng::Random::Shared().Range(2, 4));
    }
    // Taken at the release, before the wind-up, as the rotation the tween below turns back to.
    const eng::Quat facing = transform().rotation();

    if (PuzzleArea* area = currentArea.get()) area->StartTurn();
    if (replay) {
        if (CameraManager* rig = CameraManager::instance)
            if (PuzzleArea* area = currentArea.get()) rig->AnimateCameraUp(&area->transform());
    } else {
        // Spent at the release, not when the bullet leaves the gun: the area's one bullet goes
        // from 1 to 0 here, and a wind-up cut short by the level's end does not return it.
        bulletsCount_ -= 1;
        RefreshBulletsOnHud();
    }

    co_await eng::WaitSeconds(kWindUpSeconds);

    // The level may have ended during the wind-up (a hostage shot by an enemy that fired first): no bullet,
    // no bullet time and no bullet camera over the result.
    if (User* hub = User::instance; hub && (hub->gameFailed() || hub->gameWinned())) co_return;

    // Slow motion starts after the wind-up and without a timed end; it lasts until
    // DisableBulletCamera starts ExitSlomotion, which calls EndBulletTime.
    if (!replay) SetBulletTime(false);
    // Has to precede the branch without a gun: LaunchCompleted does nothing while isShooting is
    // false, and the turn started above would stay open.
    isShooting = true;
    Gun* gun = currentGun.get();
    if (!gun) {
        eng::log::Error("PlayerGunner '{}': no gun in hand; the shot ends without a bullet", name());
        // For a live shot this takes back the slow motion begun above; while the area replays, it
        // returns at once.
        DisableBulletCamera();
        LaunchCompleted();
        co_return;
    }
    // The callbacks may run after the gunner has been destroyed, so they hold it weakly.
    eng::WeakRef<PlayerGunner> self(this);
    gun->Shoot(
        trajectory ? &*trajectory : nullptr, this,
        [self](eng::Collider*) {
            if (PlayerGunner* g = self.get()) ++g->killsCombo;
        },
        [self] {
            if (PlayerGunner* g = self.get()) g->LaunchCompleted();
        });
    // Both steps need the bullet that Shoot makes: the drag is counted from the release, half a
    // second of wind-up included, and the bullet camera takes currentShell as its target.
    if (!replay)
        if (SmartBullet* bullet = gun->currentShell()) bullet->CountDragSince(firedAt);
    if (!replay) EnableBulletCamera();

    // The attack animation may have turned the body; face the way the shot was aimed again.
    turnBackTween_.Kill();
    // The tween's functions hold this raw pointer. The link to the game object and the Kill in
    // OnDestroy end the tween before the pointer can dangle.
    eng::Transform* body = &transform();
    turnBackTween_ =
        eng::Tween::To([body] { return body->rotation(); },
                       [body](const eng::Quat& q) { body->SetRotation(q); }, facing, kTurnBackSeconds)
            .SetDelay(kTurnBackDelay)
            .SetLink(gameObject());

    StageManager* stages = StageManager::instance.get();
    if (!replay && stages && stages->currentStageID <= kTutorialLastStage)
        onSteeringHint.Raise(kTutorialHintSeconds);
}

void PlayerGunner::LaunchCompleted() {
    // Lets a shot end once: a second call finds isShooting false and cannot end the area's turn
    // again.
    if (!isShooting) return;
    isShooting = false;
    killsCombo = 0;
    if (PuzzleArea* area = currentArea.get()) area->EndTurn();
}

void PlayerGunner::StopPlayerDrawing() {
    if (Gun* gun = currentGun.get())
        if (SmartBullet* bullet = gun->currentShell()) bullet->DestroyShell();
    // Cleared last, so shooting ends up disabled whatever the destruction of the shell sets off.
    enableShooting = false;
}

// ---------------------------------------------------------------------------------------------------------
// Bullet camera

void PlayerGunner::EnableBulletCamera() {
    // A replay keeps the view that Launch gave it through AnimateCameraUp.
    if (PuzzleArea* area = currentArea.get(); area && area->turnIsReplaying()) return;
    CameraManager* rig = CameraManager::instance;
    TransformFollower* follower = UserCamera();
    if (!rig || !follower) return;

    // Kept for DisableBulletCamera, and read before the preset is applied, since that may change
    // both offsets.
    savedCameraEuler = follower->eulerOffset;
    savedCameraPositionOffset = follower->positionOffset;
    const auto preset = CameraManager::GetPreset("Bullet");

    // The follower stays off while preset and target change and through the glide; GlideThenFollow
    // switches it on again. Without a bullet the target is cleared.
    follower->SetEnabled(false);
    if (preset) rig->SetCameraPreset(*preset, true);
    Gun* gun = currentGun.get();
    SmartBullet* bullet = gun ? gun->currentShell() : nullptr;
    follower->SetTarget(bullet ? &bullet->transform() : nullptr);

    GlideThenFollow(*follower, kBulletCameraGlideSeconds);
    eng::WeakRef<TransformFollower> weakFollower(follower);

    // Zeroed after the preset, which may bring its own damping. The tween then raises both values
    // to the preset's positionDamping: for 0.2 they stay at 0 for 1.5 seconds and reach 0.2 at
    // 2.0, in unscaled time.
    follower->positionSmoothDamp = 0.0f;
    follower->rotationSmoothDamp = 0.0f;
    const float damping = preset ? preset->positionDamping : 0.0f;
    bulletCameraDampingTween_.Kill();
    bulletCameraDampingTween_ =
        eng::Tween::To([weakFollower] { return weakFollower ? weakFollower->positionSmoothDamp : 0.0f; },
                       [weakFollower](float v) {
                           if (TransformFollower* f = weakFollower.get())
                               f->positionSmoothDamp = f->rotationSmoothDamp = v;
                       },
                       damping, kBulletCameraDampingRise)
            .SetDelay(kBulletCameraDampingDelay)
            .SetIgnoreTimeScale(true)
            .SetLink(follower->gameObject())
            .SetTarget(follower);  // one of the follower's moves: the pause holds it with the glides
}

void PlayerGunner::DisableBulletCamera() {
    if (PuzzleArea* area = currentArea.get(); area && area->turnIsReplaying()) return;
    if (gameObject().activeInHierarchy()) {
        // A countdown already running is replaced; two at once would both subtract from
        // exitSlomotionDelay and halve the wait.
        StopRoutine(exitSlomotionRoutine_);
        exitSlomotionRoutine_ = StartRoutine(ExitSlomotion());
    }
    // The bullet camera's damping rise must not land on the "Game" preset restored below.
    bulletCameraDampingTween_.Kill();

    CameraManager* rig = CameraManager::instance;
    TransformFollower* follower = UserCamera();
    if (!rig || !follower) return;
    if (const auto preset = CameraManager::GetPreset("Game")) rig->SetCameraPreset(*preset, false);
    // Written after the preset, so that the offsets saved by EnableBulletCamera win over the
    // preset's own.
    follower->eulerOffset = savedCameraEuler;
    follower->positionOffset = savedCameraPositionOffset;
    follower->SetTarget(&transform());

    follower->SetEnabled(false);
    GlideThenFollow(*follower, kCameraReturnSeconds);
}

// ---------------------------------------------------------------------------------------------------------
// Bullet time

eng::Routine PlayerGunner::ExitSlomotion() {
    while (exitSlomotionDelay > 0.0f) {
        // Counted in unscaled time, because the game clock runs slowed here; frames spent in a
        // pause do not count. With a delay of zero or less, bullet time ends without waiting a
        // frame.
        if (!(User::instance && User::instance->gameIsPaused()))
            exitSlomotionDelay -= world().time().unscaledDeltaTime();
        co_await eng::NextFrame();
    }
    EndBulletTime();
}

void PlayerGunner::SetBulletTime(bool autoDisable) {
    // A second call during bullet time changes nothing: it neither restarts the slow-down nor adds
    // an end timer.
    if (bulletTimeMode) return;
    bulletTimeMode = true;
    TimeManager::PlaySlowmotion(kBulletTimeScale, kBulletTimeEnterSeconds, eng::Ease::Linear);
    if (!autoDisable) return;
    eng::WeakRef<PlayerGunner> self(this);
    disableBulletTimeTween = eng::Tween::DelayedCall(
        kBulletTimeAutoEndSeconds,
        [self] {
            if (PlayerGunner* g = self.get()) g->EndBulletTime();
        },
        true);
}

void PlayerGunner::EndBulletTime() {
    if (!bulletTimeMode) return;
    // A timer left running could cut short a later bullet time.
    if (disableBulletTimeTween.IsActive()) disableBulletTimeTween.Kill();
    TimeManager::PlaySlowmotion(1.0f, kBulletTimeExitSeconds, eng::Ease::Linear);
    // Dropped at once, although the speed takes a second to return to 1, so a new slow motion may
    // begin during the return.
    bulletTimeMode = false;
}

// ---------------------------------------------------------------------------------------------------------
// Hits and death

void PlayerGunner::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    // An enemy's shell kills; any other shell is just stopped, so the gunner's own bullet cannot
    // fail the level by hitting the gunner.
    if (dynamic_cast<EnemyShell*>(&bullet)) Dead();
    hitInfo.destroyBullet = true;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
}

void PlayerGunner::Dead() {
    // Compared with isDead after the base call, this tells a death that happens now from an
    // earlier one, so the level is not failed twice for it.
    const bool wasDead = isDead;
    Character::Dead();
    if (wasDead || !isDead) return;  // already dead, or stopped at the end of the level: nothing to fail
    if (Gun* gun = currentGun.get())
        if (SmartBullet* bullet = gun->currentShell()) bullet->DestroyShell();
    if (User* hub = User::instance) hub->Fail();
}

// ---------------------------------------------------------------------------------------------------------
// Looks

void PlayerGunner::OnItemSelected(ISkin* skin, int category) {
    // Weapons are recognised by the shop's category, wear pieces by the skin's own type, whatever
    // category they come in. A null skin is harmless: WearSkin returns on it, and the type test
    // checks for it.
    if (category == kWeaponCategory) WearSkin(skin);
    if (skin && skin->GetSkinType() == ISkinType::wear) WearPiece(skin);
}

void PlayerGunner::WearPiece(const ISkin* skin) {
    if (!skin || skin->GetSkinType() != ISkinType::wear) return;
    const eng::Template* tpl = skin->GetPrefab().get();
    eng::GameObject* made = tpl ? tpl->Instantiate(world()) : nullptr;
    if (!made) {
        eng::log::Error(
            "PlayerGunner '{}': wear skin '{}' has no template ('{}'); the gunner keeps what it wears",
            name(), skin->GetName(), skin->GetPrefab().key());
        return;
    }
    // The new piece is put on before the old one goes, so when PutOn fails the copy is destroyed
    // and the gunner stays dressed as before.
    if (!Equipmentizer::PutOn(*made, gameObject(), Equipmentizer::LoadMask(skin->GetWearAlphaMask()))) {
        world().Destroy(made);
        return;
    }
    if (eng::GameObject* worn = currentWear.get()) world().Destroy(worn);
    currentWear = made;
}

void PlayerGunner::WearSkin(const ISkin* skin) {
    if (!skin) return;
    const eng::Template* tpl = skin->GetPrefab().get();
    eng::GameObject* made = tpl ? tpl->Instantiate(world()) : nullptr;
    Gun* gun = made ? made->GetComponentInChildren<Gun>(true) : nullptr;
    if (!gun) {
        eng::log::Error(
            "PlayerGunner '{}': weapon skin '{}' has no gun template with a Gun ('{}'); the gunner "
            "keeps its gun",
            name(), skin->GetName(), skin->GetPrefab().key());
        // A copy made from a template without a Gun belongs to nobody and would stay in the world.
        if (made) world().Destroy(made);
        return;
    }
    // Has to come before the Destroy below: WearGun moves the gun to its holder, and destroying
    // the tree first would take the gun with it.
    WearGun(gun);
    // The gun was taken out of its template's tree; what is left of that tree goes.
    if (&gun->gameObject() != made) world().Destroy(made);
}

void PlayerGunner::WearGun(Gun* gun) {
    // The gun already in hand stays as it is: destroying it would drop the gun being worn, and wearing it
    // again would shrink its model a second time.
    if (gun && gun == currentGun.get()) return;
    // The held gun goes even when `gun` is null, which leaves the gunner empty-handed.
    if (Gun* held = currentGun.get()) world().Destroy(&held->gameObject());
    currentGun.Reset(nullptr);
    if (!gun) return;
    gun->host.Reset(this);
    eng::Transform& t = gun->transform();
    // Without a holder the gun hangs on the gunner's own transform.
    t.SetParent(gunHolder.get() ? gunHolder.get() : &transform(), false);
    if (t.childCount() > 0) {
        // Gun models are authored a hundred times larger than they are held (see Gun.h).
        eng::Transform* model = t.GetChild(0);
        model->SetLocalRotation(eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        // A scale of 100 becomes 1. The first child is taken for the model, so the order of
        // children in a gun template matters.
        model->SetLocalScale(model->localScale() / 100.0f);
    }
    // Set after the reparenting, because local values are relative to the parent: the gun ends up
    // exactly at the holder's position and rotation.
    t.SetLocalPosition(eng::Vec3{0.0f});
    t.SetLocalRotation(eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    t.SetLocalScale(eng::Vec3{1.0f});
    currentGun.Reset(gun);
}

void PlayerGunner::PlayEmotion(int id) {
    // The emotion already set and an id outside `emotions` are ignored; with three entries, ids 0
    // to 2 pass.
    if (id == emotionID || id < 0 || id >= static_cast<int>(emotions.size())) return;
    emotionID = id;
    if (eng::SkinnedMeshRenderer* f = face.get()) {
        f->SetSharedMaterial(emotions[id]);
        return;
    }
    if (eng::SkinnedMeshRenderer* body = skinnedMesh.get()) {
        // Without a separate face mesh, the expression is the body's second material. The list is
        // fetched, changed at index 1 and set as a whole; a body with fewer than two materials
        // keeps its look.
        std::vector<eng::MaterialPtr> materials = body->sharedMaterials();
        if (materials.size() < 2) return;
        materials[1] = emotions[id];
        body->SetSharedMaterials(std::move(materials));
    }
}

void PlayerGunner::PlayEmotionRapidly() {
    if (emotionClip.empty()) return;
    // Ends a loop already running; otherwise two loops would play the clip on separate timers.
    StopEmotion();
    emotionRoutine_ = StartRoutine(EmotionLoop());
}

void PlayerGunner::StopEmotion() {
    StopRoutine(emotionRoutine_);
    StopRoutine(tokenRoutine_);
    emotionRoutine_ = tokenRoutine_ = {};
    // ShowPoliceToken may be stopped between showing and hiding the token, so it is hidden here as
    // well.
    if (eng::GameObject* token = policeToken.get()) token->SetActive(false);
}

eng::Routine PlayerGunner::EmotionLoop() {
    for (;;) {
        // The wait comes first and is drawn anew each round, so the clip does not play right at
        // the start and its intervals vary.
        co_await eng::WaitSeconds(eng::Random::Shared().Range(5, 9));
        if (eng::Animator* a = anim.get()) a->CrossFade(emotionClip, kEmotionFade, 0, kEmotionFade);
        if (policeToken) {
            // A display still under way is stopped first, as its pending hide would cut the new
            // one short.
            StopRoutine(tokenRoutine_);
            tokenRoutine_ = StartRoutine(ShowPoliceToken());
        }
    }
}

eng::Routine PlayerGunner::ShowPoliceToken() {
    co_await eng::WaitSeconds(kTokenShowAfter);
    if (eng::GameObject* token = policeToken.get()) token->SetActive(true);
    co_await eng::WaitSeconds(kTokenHideAfter - kTokenShowAfter);
    if (eng::GameObject* token = policeToken.get()) token->SetActive(false);
}

void PlayerGunner::SendCustomMessage(const std::string& message) {
    // May be null: "emotion" still starts the loop, which looks for the animator each round, while
    // the other two messages then do nothing. An unknown message is ignored.
    eng::Animator* a = anim.get();
    if (message == "emotion") {
        PlayEmotionRapidly();
    } else if (message == "get") {
        if (a) a->Play("get");
    } else if (message == "emotion_instant") {
        if (a && !emotionClip.empty()) a->CrossFade(emotionClip, kEmotionFade);
    }
}

void PlayerGunner::SetWearPreview(ISkin* /*skin*/, eng::GameObject* /*target*/) {
    eng::log::Error("PlayerGunner '{}': SetWearPreview is not implemented for the gunner; nothing changes",
                    name());
}
