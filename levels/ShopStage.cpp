/*
 * Carries the player from the end of a level to the shop through a chain of real-time delayed
 * calls and tweens. TransitPlayer starts the take-off and two separate timers: one asks for the
 * covering transition, whose callback leads to PlayEntry, the other runs PlacePlayer, which moves
 * the player and sets the camera. PlayEntry then animates from the pose those two have set. The
 * steps share the player only through the weak player_, which each step checks again, so a player
 * destroyed on the way ends his part without stopping the rest.
 */
#include "levels/ShopStage.h"

#include "core/AudioHandler.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "levels/ILevelTransition.h"
#include "levels/Kiosk.h"
#include "levels/PuzzleArea.h"
#include "shooting/CameraManager.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TransformFollower.h"

namespace {

void PlaySound(const char* key) {
    if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip(key);
}

// Null both without a camera manager and without a follower, so callers need to test only one
// pointer.
TransformFollower* Follower() {
    CameraManager* cameras = CameraManager::instance;
    return cameras ? cameras->userCamera.get() : nullptr;
}

}  // namespace

eng::Event<> ShopStage::onPlayerTransit;

void ShopStage::Start() {
    // The kiosk comes after the last area: no replay may delay it, in any area of the scene.
    for (PuzzleArea* area : world().FindObjectsOfType<PuzzleArea>(true)) area->enableReplay = false;
}

// Returns at once while the flight goes on in timers. A null player changes nothing, and
// transitStarted() stays as it was.
void ShopStage::TransitPlayer(PlayerGunner* player) {
    if (!player) return;
    player_ = player;
    transitStarted_ = true;
    PlaySound("hero_fly_up");
    if (eng::Animator* a = player->anim.get()) a->CrossFadeInFixedTime("up", 0.2f);
    // Only the graphic rises, not the player's own transform. The rise ends at 0.8 + 0.3 = 1.1 s,
    // just before PlacePlayer at 1.2 s sets the graphic's local position back to zero.
    if (eng::Transform* graphic = player->graphic.get())
        eng::DoMoveY(*graphic, 10.0f, 0.3f).SetRelative(true).SetDelay(0.8f).SetIgnoreTimeScale();
    onPlayerTransit.Raise();

    eng::Tween::DelayedCall(
        1.0f,
        [this] {
            ILevelTransition* transition = world().FindObjectOfType<ILevelTransition>(true);
            if (!transition) {
                eng::log::Warning("ShopStage '{}': no transition screen; the landing plays uncovered",
                                  name());
                PlayEntry();
                return;
            }
            // The transition is not bound to this stage and may call back after the stage is gone,
            // hence the weak reference. The inner delayed call can hold a plain pointer because
            // SetLink ends it with the stage.
            eng::WeakRef<ShopStage> self(this);
            transition->BrandLogoInOut(0.15f, 0.3f, 0.3f, false, [self] {
                if (ShopStage* s = self.get())
                    eng::Tween::DelayedCall(
                        0.4f, [s] { s->PlayEntry(); }, true)
                        .SetLink(*s);
            });
        },
        true)
        .SetLink(*this);
    // Under the transition this comes before the entry: the callback cannot come before 1.0 s and
    // PlayEntry waits another 0.4 s, so it starts at 1.4 s at the earliest.
    eng::Tween::DelayedCall(
        1.2f, [this] { PlacePlayer(); }, true)
        .SetLink(*this);
}

void ShopStage::PlacePlayer() {
    PlayerGunner* player = player_.get();
    if (!player) return;
    // Routines stop first, so that none still running on the player can go on moving him after he
    // is placed.
    player->StopAllRoutines();
    player->StopEmotion();
    eng::Transform* landing = waypoints.empty() ? nullptr : waypoints[0].get();
    if (eng::Rigidbody* body = player->rg.get()) {
        // The rotation freeze is added to the constraints already set, not put in their place.
        body->SetConstraints(body->constraints() | eng::kFreezeRotation);
        if (landing) {
            body->SetPosition(landing->position());
            body->SetRotation(landing->rotation());
        }
    }
    // The transform gets the same pose as the body, so that the two agree at once. Without a
    // landing waypoint the player stays where he is, but scale, graphic and camera are still
    // reset.
    if (landing) player->transform().SetPositionAndRotation(landing->position(), landing->rotation());
    player->transform().SetLocalScale(eng::Vec3(1.0f));
    if (eng::Transform* graphic = player->graphic.get()) graphic->SetLocalPosition(eng::Vec3(0.0f));
    SetCamera();
}

void ShopStage::SetCamera() {
    CameraManager* cameras = CameraManager::instance;
    if (!cameras) return;
    if (eng::Camera* camera = cameras->mainCamera.get()) camera->fieldOfView = 65.0f;
    TransformFollower* follower = cameras->userCamera.get();
    if (!follower) return;
    follower->eulerOffset = eng::Vec3(0.0f);
    follower->rotationSmoothDamp = 0.02f;
    // With position mode None the follower leaves its own position alone, so PlayEntry can move it
    // along the path. It still turns towards cameraTarget, so moving that target tilts the view.
    follower->ChangePositionMode(TransformFollower::PositionMode::None);
    follower->refEuler = eng::Vec3(0.0f);
    follower->ChangeRotationMode(TransformFollower::RotationMode::lookAtMode);
    follower->SetTarget(cameraTarget.get());
    if (!cameraWaypoints.empty())
        if (eng::Transform* first = cameraWaypoints[0].get())
            follower->transform().SetPosition(first->position());
}

void ShopStage::PlayEntry() {
    // The target sinks by 5 until 0.8 s and rises by 2 from 1.3 s, so the two relative moves do
    // not overlap: a target at height 6 goes to 1, then to 3.
    if (eng::Transform* target = cameraTarget.get())
        eng::DoMoveY(*target, -5.0f, 0.8f).SetRelative(true).SetIgnoreTimeScale();
    if (TransformFollower* follower = Follower()) {
        std::vector<eng::Vec3> path;
        // Destroyed waypoints are left out; if none remains, the camera stays where it is.
        for (auto& w : cameraWaypoints)
            if (eng::Transform* t = w.get()) path.push_back(t->position());
        if (!path.empty())
            eng::DoPath(follower->transform(), path, 2.0f, 10)
                .SetEase(eng::Ease::InOutSine)
                .SetIgnoreTimeScale();
    }
    PlaySound("hero_fly_land");
    PlayerGunner* player = player_.get();
    if (player)
        if (eng::Animator* a = player->anim.get()) a->Play("come_down", 0, 0.0f);
    // The pad's blend shape 0 goes from 0 to 100 between 0.7 s and 0.9 s, starting together with
    // the landing effect below.
    if (eng::SkinnedMeshRenderer* pad = meshRender.get()) {
        eng::WeakRef<eng::SkinnedMeshRenderer> ref(pad);
        eng::Tween::To([] { return 0.0f; },
                       [ref](float w) {
                           if (eng::SkinnedMeshRenderer* r = ref.get()) r->SetBlendShapeWeight(0, w);
                       },
                       100.0f, 0.2f)
            .SetDelay(0.7f)
            .SetIgnoreTimeScale()
            .SetLink(*pad);
    }
    eng::Tween::DelayedCall(
        0.7f,
        [this] {
            if (eng::ParticleSystem* fx = landFX.get()) fx->Play();
        },
        true)
        .SetLink(*this);
    eng::Tween::DelayedCall(
        1.3f,
        [this] {
            if (PlayerGunner* p = player_.get()) {
                p->SetMovementState(MoveableStates::MovementState::running);
                // Without a second waypoint the player skips the walk and goes straight to idle.
                eng::Transform* standing = waypoints.size() > 1 ? waypoints[1].get() : nullptr;
                if (standing) {
                    // The walk is not linked to the player, so its completion checks that he still
                    // exists.
                    eng::WeakRef<PlayerGunner> ref(p);
                    eng::DoMove(p->transform(), standing->position(), 1.0f)
                        .SetEase(eng::Ease::Linear)
                        .SetIgnoreTimeScale()
                        .OnComplete([ref] {
                            if (PlayerGunner* q = ref.get())
                                q->SetMovementState(MoveableStates::MovementState::idle);
                        });
                } else {
                    p->SetMovementState(MoveableStates::MovementState::idle);
                }
            }
            if (eng::Transform* target = cameraTarget.get())
                eng::DoMoveY(*target, 2.0f, 0.8f).SetRelative(true).SetIgnoreTimeScale();
            // The kiosk starts as the walk begins, at 1.3 s, not when the player arrives 1.0 s
            // later.
            if (Kiosk* k = kiosk.get()) k->ActivateKiosk();
        },
        true)
        .SetLink(*this);
}
