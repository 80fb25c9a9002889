#pragma once
// IHittable: anything a shell can hit and that decides what the hit means (an enemy falls and lets the
// bullet pass, a wall-like prop stops it, a trap's activator sets the trap off...).
//
// A shell looks the interface up on the collider's object or its parents (GetComponentInParent<IHittable>),
// presets the answer (BulletHitInfo: destroyBullet true) and calls Hit once per registered contact; a replay
// calls Hit again with the same bullet for each recorded hit. Implementers are scene components; the bullet
// reference is valid for the call only. Main thread only.

class ShellBase;
struct BulletHitInfo;

class IHittable {
public:
    virtual ~IHittable() = default;
    // React to being hit by `bullet` and fill in `hitInfo` (already preset by the caller).
    virtual void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) = 0;
};
