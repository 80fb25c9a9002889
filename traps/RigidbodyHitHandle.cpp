/*
 * Pushes a loose body when a bullet or a blast reaches it, and returns it to its recorded pose on
 * reset. Start must have run with a valid rg for the reset to do anything.
 */
#include "traps/RigidbodyHitHandle.h"

#include "engine/core/Time.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"
#include "traps/TrapEffects.h"

// Starts below zero so that a knock at time 0 is heard: 0 - (-1) is above 0.1.
double RigidbodyHitHandle::lastSoundPlayedTimestamp = -1.0;

void RigidbodyHitHandle::Start() {
    if (eng::Rigidbody* body = rg.get()) {
        savedTransform_ = SerializedTransformInfo::FromWorld(body->transform());
        recorded_ = true;
    }
}

void RigidbodyHitHandle::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    // The bullet is neither destroyed nor reflected, so it keeps flying after the push.
    hitInfo.destroyBullet = false;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    const double now = world().time().time();
    if (now - lastSoundPlayedTimestamp > 0.1) {
        lastSoundPlayedTimestamp = now;
        traps::PlaySound(audioClip);
    }
    if (eng::Rigidbody* body = rg.get())
        body->AddForceAtPosition(traps::FlightDirection(bullet) * hitForce, bullet.transform().position(),
                                 eng::ForceMode::VelocityChange);
    traps::BulletImpact(world(), bullet);
}

void RigidbodyHitHandle::Destruct(eng::GameObject& host) {
    if (eng::Rigidbody* body = rg.get()) {
        body->WakeUp();
        // The blast uses fixed numbers, not hitForce: speed 5 and radius 5 around the host, with a
        // lift of 0.1.
        body->AddExplosionForce(5.0f, host.transform().position(), 5.0f, 0.1f,
                                eng::ForceMode::VelocityChange);
    }
}

void RigidbodyHitHandle::ResetPuzzle() {
    eng::Rigidbody* body = rg.get();
    // Without a recorded pose, ApplyWorld would move the body to a default one.
    if (!body || !recorded_) return;
    savedTransform_.ApplyWorld(body->transform());
    body->SetVelocity(eng::Vec3(0.0f));
    body->SetAngularVelocity(eng::Vec3(0.0f));
}

PuzzleArea* RigidbodyHitHandle::puzzleArea() const {
    return puzzleArea_.get();
}

void RigidbodyHitHandle::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
