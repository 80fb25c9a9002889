/*
 * Runs a bird that pecks at random until something startles it, then flies off and is hidden until
 * the puzzle is reset. Each turn start picks a flight offset, except in replays. A trap, a bullet
 * or a falling ragdoll leads to FlyOut, which isDone limits to one flight per reset. ResetPuzzle
 * returns to the pose that Start saved, so Start has to run first.
 */
#include "characters/Pigeon.h"

#include <string>

#include <glm/geometric.hpp>

#include "characters/HumanoidClips.h"
#include "core/AudioHandler.h"
#include "core/Database.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticlePresets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "traps/TrapBase.h"

namespace {
constexpr float kFlightHeight = 20.0f;
constexpr float kMinFlightRadius = 8.0f, kMaxFlightRadius = 30.0f;
constexpr float kIdleAgainTime = 0.01f;  // normalised time the idle state restarts at after a flight

// Spawns the Database effect `key` (a particle preset name) at `position`; one line when it is missing.
void SpawnEffect(eng::World& world, const std::string& key, const eng::Vec3& position) {
    const Database* db = Database::GetDatabase();
    // Without a database the name is empty and is handled like a missing effect.
    const std::string& preset = db ? Database::Find(db->effects, key) : std::string();
    if (preset.empty()) {
        // Shared by all birds and keys, so only the first missing effect is logged.
        static bool reported = false;
        if (!reported)
            eng::log::Warning("Pigeon: no Database effect \"{}\"; the bird flies off without it", key);
        reported = true;
        return;
    }
    eng::ParticlePresets::SpawnEffect(world, preset, position);
}
}  // namespace

PuzzleArea* Pigeon::puzzleArea() const {
    return puzzleArea_.get();
}

// Drops the old area's subscription first, so the bird listens to one area at most; null just
// detaches it.
void Pigeon::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
    turnStart_.Disconnect();
    if (area) turnStart_ = area->onAreaTurnStart.Subscribe(lifetime(), [this] { ChooseDirection(); });
}

void Pigeon::Start() {
    if (started_) return;
    started_ = true;
    // A template names the bird's animated model; its controller is the bird's own unless code bound another.
    if (!animator) animator = GetComponentInChildren<eng::Animator>(true);
    if (eng::Animator* a = animator.get(); a && !a->controller() && &a->gameObject() != &gameObject()) {
        // Static, so the clips are loaded once and shared by later birds.
        static const eng::ClipLibrary clips = HumanoidClips::LibraryWithAssets();
        if (eng::ControllerPtr c = HumanoidClips::LoadController("pigeon", clips)) a->SetController(c);
    }
    // Taken before any flight, as this is the pose ResetPuzzle goes back to.
    savedTrf = SerializedTransformInfo::FromWorld(transform());
    if (TrapBase* trap = trapToReact.get())
        trapFired_ = trap->onTrapActivated.Subscribe(lifetime(), [this] { FlyOut(); });
    StartRoutine(Pecking());
}

// Has no end of its own; FlyOut and ResetPuzzle end it through StopAllRoutines.
eng::Routine Pigeon::Pecking() {
    while (true) {
        if (eng::Animator* a = animator.get())
            a->SetTrigger("idle_" + std::to_string(eng::Random::Shared().Range(1, 3)));
        co_await eng::WaitSeconds(eng::Random::Shared().Range(1.0f, 3.0f));
    }
}

void Pigeon::ChooseDirection() {
    PuzzleArea* area = puzzleArea();
    if (area && area->turnIsReplaying()) return;  // a replay repeats the recorded turn's flight
    const glm::vec2 c = eng::Random::Shared().InsideUnitCircle();
    const float r = eng::Random::Shared().Range(kMinFlightRadius, kMaxFlightRadius);
    // An offset from the bird, not a world point: c = (0.6, -0.2) with r = 20 gives (12, 20, -4).
    direction = eng::Vec3{c.x * r, kFlightHeight, c.y * r};
}

void Pigeon::FlyOut() {
    if (isDone) return;
    isDone = true;
    StopAllRoutines();
    if (AudioHandler::instance) AudioHandler::instance->PlayClip("pigeon_fly");
    eng::Animator* a = animator.get();
    if (a) {
        a->Play("fly");
        // Shrinks the model's transform while the move below works on the bird's own, so a reset
        // has to stop the tweens of both.
        eng::DoScale(a->transform(), 0.0f, kShrinkTime).SetDelay(kShrinkDelay);
    }
    SpawnEffect(world(), "pigeon_fly", transform().position());
    // A zero offset has no heading to normalise, so the bird keeps its rotation.
    if (glm::dot(direction, direction) > 0.0f)
        transform().SetRotation(eng::LookRotation(glm::normalize(direction), eng::kUp));
    // The object is only deactivated, so ResetPuzzle can bring it back.
    eng::DoMove(transform(), direction, kFlyTime).SetRelative(true).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

// Reports the bullet as neither destroyed nor reflected and clears the hit component, then
// startles the bird.
void Pigeon::Hit(ShellBase& /*bullet*/, BulletHitInfo& hitInfo) {
    hitInfo.destroyBullet = false;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent.Reset();
    FlyOut();
}

void Pigeon::OnTriggerEnter(eng::Collider& other) {
    const int ragdollLayer = eng::Layers::NameToLayer("Ragdoll");
    if (ragdollLayer < 0 || other.gameObject().layer() != ragdollLayer) return;
    // A falling body, not the kinematic body copy a living character carries about.
    const eng::Rigidbody* body = other.attachedRigidbody();
    // A collider without a rigidbody passes this test and also startles the bird.
    if (body && body->isKinematic()) return;
    FlyOut();
}

void Pigeon::ResetPuzzle() {
    // Must come before the pose is restored: a move still running would carry the bird off again
    // and hide it on completion.
    eng::Tween::Kill(&transform());
    eng::Animator* a = animator.get();
    if (a) {
        eng::Tween::Kill(&a->transform());
        // The model returns at scale 1, whatever size the shrinking had reached.
        a->transform().SetLocalScale(eng::Vec3{1.0f});
    }
    transform().SetPositionAndRotation(savedTrf.savedPosition, savedTrf.savedRotation);
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    const bool hadFlown = isDone;
    // A bird that never flew is still pecking, and a second loop beside the first would double its
    // triggers.
    StopAllRoutines();
    if (hadFlown && a) a->Play("idle", 0, kIdleAgainTime);
    StartRoutine(Pecking());
    isDone = false;
}
