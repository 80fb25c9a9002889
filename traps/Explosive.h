#pragma once
// Explosive: a barrel that blows up when the bullet hits it or another blast reaches it. The blast kills
// every enemy and hostage within explosionRadius, throws ragdolls and loose bodies away, breaks the
// destructibles and panes in reach and chains to other explosives after a delay that shrinks with their
// distance (delayRange: at delayRange.x or nearer one second, at delayRange.y or farther none, plus a random
// extra from delayRandom), shakes the camera and holds bullet time a little longer.
//
// A chained blast still pending when the area resets is cancelled, and the area's settle delay is raised to
// cover it. The exploded barrel's mesh and collider go together and come back on reset. Outline: the barrel
// mesh gets the interactive outline materials while the path hovers it.
//
// Lifetime: a component of the level; main thread only. Chain waits run in real time.
#include <string>

#include "characters/IOutline.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "shooting/IHittable.h"
#include "traps/IDestructible.h"
#include "traps/TrapBase.h"

namespace eng {
class Collider;
class RenderComponent;
}  // namespace eng

class Explosive : public TrapBase, public IHittable, public IDestructible, public IOutline {
public:
    // Editor data.
    bool destroyBulletOnHit = false;
    std::string FXKey;
    float explosionRadius = 5.0f;
    float explosionForce = 10.0f;
    eng::Vec2 delayRange{0.1f, 2.0f};
    eng::Vec2 delayRandom{0.0f, 0.0f};
    float puzzleAreaResetTime = 1.0f;
    eng::WeakRef<eng::RenderComponent> barrelMesh;
    eng::WeakRef<eng::Collider> coll;  // the barrel's shape; all its own shapes when unset
    bool isDone = false;

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void ActivateTrap() override;
    void Destruct(eng::GameObject& host) override;
    void OnExplosionItem(bool playSound, bool shakeCamera);
    void ResetPuzzle() override;

    void SetOutline(bool state) override;

    // Seconds a chain from an explosive `distance` away waits, before the random extra.
    float ChainDelay(float distance) const;
    bool chainPending() const { return chainPending_; }

    void Start() override;

private:
    eng::Routine Chain(float delay);
    eng::Routine ThrowBodies(eng::Vec3 centre);
    void SetShapesEnabled(bool enabled);

    bool chainPending_ = false;
    bool onBulletHit_ = false;
    std::string_view cause_ = IDestructible::kByTrap;  // what set off the next explosion, for the log
    eng::RoutineHandle chain_;
    eng::ScopedConnection turnEnd_;
};
