#pragma once
// RigidbodyHitHandle: a loose physical object (a can, a chair, a bucket) the bullet knocks about and flies
// on past. The bullet pushes it along its flight by hitForce (a velocity change at the hit point); a blast
// or a trap's part pushes it away from itself. The area's reset puts it back where it started, at rest.
// The knock sound is spaced by 0.1 s of game time across every handle.
//
// Lifetime: a component of the level; main thread only.
#include <string>

#include "core/SerializedTransformInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"
#include "traps/IDestructible.h"

namespace eng {
class Rigidbody;
}

class RigidbodyHitHandle : public eng::Component, public IHittable, public IPuzzle, public IDestructible {
public:
    eng::WeakRef<eng::Rigidbody> rg;
    float hitForce = 5.0f;
    std::string audioClip;

    static double lastSoundPlayedTimestamp;

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void Destruct(eng::GameObject& host) override;
    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

    void Start() override;

private:
    eng::WeakRef<PuzzleArea> puzzleArea_;
    SerializedTransformInfo savedTransform_;
    bool recorded_ = false;
};
