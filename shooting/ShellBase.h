#pragma once
// ShellBase: the shared part of every flying shell (the player's guided bullet, the enemies' bullets).
//
// A shell is a scene object with a kinematic rigid body `rg` and a sphere collider `currentCollider`. When a
// body enters its trigger volume, or a collision with it begins, and the other object's layer is one of
// Settings::hitLayer, the shell registers the hit (RegisterHit): it looks for an IHittable on the collider's
// object or its parents; none (a wall, the floor) ends the flight; otherwise the hittable is asked what the
// hit means (Hit with a preset BulletHitInfo), `onKill` reports hits on objects of another class than the
// shooter, a hit sound "hit_1"/"hit_2" plays at most once per 0.1 s of game time, and a destroying answer
// ends the flight.
//
// The base end (DestroyShell) acts once: it raises `onDestroy`, detaches and stops the trail and the flight
// effect, deactivates the shell (which stops its routines) and destroys the shell and the trail 2 s of real
// time later.
//
// Lifetime: a scene component; its host is a weak reference. The delayed destruction is a real-time delayed
// call of the engine's TweenManager linked to the shell's object (without a manager the shell is destroyed
// at the end of the frame instead). Main thread only.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "shooting/IShell.h"
#include "shooting/ShellHitData.h"

namespace eng {
class Collider;
class SphereCollider;
class Rigidbody;
class ParticleSystem;
class TrailRenderer;
class Transform;
struct Collision;
}  // namespace eng

class IHittable;
class Character;
struct BulletHitInfo;

class ShellBase : public eng::Component, public IShell {
public:
    using ShellHitData = ::ShellHitData;

    // ---- editor fields ----
    ShellHitData hitData;
    // Spin the visual pivot during flight: one turn of (rotateAxis x 360 degrees) every rotateTime seconds.
    bool rotateAround = false;
    eng::WeakRef<eng::Transform> rotatePivot;
    eng::Vec3 rotateAxis{0.0f, 0.0f, 1.0f};
    float rotateTime = 1.0f;
    // Flight effect and trail; both are detached and stopped when the shell ends (each optional).
    eng::WeakRef<eng::ParticleSystem> fx;
    eng::WeakRef<eng::TrailRenderer> trail;
    // Moved by position and rotation commands (kinematic).
    eng::WeakRef<eng::Rigidbody> rg;
    std::string bulletSoundKey;  // not read by the game
    // The collision volume; its radius also sizes the path-drawing sweep.
    eng::WeakRef<eng::SphereCollider> currentCollider;

    // ---- events ----
    // Raised when the shell ends (twice for a bullet that flies back: at the start of the return and at the
    // base end; subscribers tolerate the repeat).
    eng::Event<> onDestroy;
    // Raised for every registered hit on an object of another class than the shooter.
    eng::Event<eng::Collider*> onKill;
    // Class-wide: raised once for every IHittable::Hit call any shell makes (live hits and replayed ones),
    // just before the call, with the hittable's component. For diagnostics (the headless event log);
    // subscribers that outlive the scene keep hearing the next one's shells.
    static eng::Event<ShellBase&, eng::Component&> onAnyHit;
    // Class-wide: raised when a live shell's flight ends on a collider without IHittable (a wall, the floor),
    // just before the end, with that collider (marks on walls listen to it; replays raise nothing).
    static eng::Event<ShellBase&, eng::Collider&> onAnyWallHit;

    // ---- state ----
    bool isDone = false;          // the base end has run
    bool damageDisabled = false;  // hits are not applied (replays)
    float lastHitSoundStamp = 0.0f;

    // IShell
    void SetShellHost(Character* host) override;
    Character* shellHost() const override;

    // Registers a hit on `coll`; returns the IHittable found, or none (and the flight ends).
    virtual IHittable* RegisterHit(eng::Collider& coll);
    // The base end (acts once).
    virtual void DestroyShell();
    // Turns the shell to look along `direction` (ignored when it has no length).
    virtual void SetDirection(const eng::Vec3& direction);
    // Starts the endless spin of `rotatePivot`.
    virtual void RotateAround();

    // The shell's forward axis.
    eng::Vec3 bulletDirection() const;

    void OnTriggerEnter(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& contact) override;

protected:
    // Reports the hit on onAnyHit, then calls hittable.Hit(*this, hitInfo).
    void CallHit(IHittable& hittable, BulletHitInfo& hitInfo);
    // The contact filter: `coll`'s layer is one of the settings' hit layers (all layers without settings).
    bool OnHitLayer(const eng::Collider& coll) const;

    eng::WeakRef<Character> shellHost_;
    eng::TweenHandle spinTween_;
};
