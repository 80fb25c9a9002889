#pragma once
// A decorative bird of a puzzle area: it pecks about and flies off when the bullet hits it, when a falling
// body (a shape on the "Ragdoll" layer) enters its trigger volume, or when a chosen trap fires; a reset
// brings it back pecking.
//
// `trapToReact` (optional) names the trap whose firing sends the bird off; it is bound when the bird first
// starts. The trigger sphere sits on the "Pigeon" layer, which the ragdolls' bones meet (the project's
// collision matrix), so a body thrown by a blast or a trap scares the bird in the game itself.
//
// Replays: the flight offset is drawn at each turn start but not while the area replays a turn, so a replayed
// turn repeats the very flight of the recorded one.
//
// Lifetime: a scene component; its pecking routine belongs to it, its tweens are on its own node and on the
// animator's node and are killed on reset. The pecking waits run on game time. Main thread only.
#include "core/SerializedTransformInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"

namespace eng {
class Animator;
}
class TrapBase;

class Pigeon : public eng::Component, public IPuzzle, public IHittable {
public:
    eng::WeakRef<eng::Animator> animator;
    eng::WeakRef<TrapBase> trapToReact;
    SerializedTransformInfo savedTrf;
    bool isDone = false;
    eng::Vec3 direction{0.0f, 20.0f, 0.0f};

    static constexpr float kFlyTime = 4.0f, kShrinkDelay = 2.0f, kShrinkTime = 2.0f;

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

    // Draws a new flight offset (skipped while the area replays a turn).
    void ChooseDirection();
    // Flies off, once until the next reset. Also the handler a trap's activation is bound to.
    void FlyOut();

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    eng::Routine Pecking();
    eng::WeakRef<PuzzleArea> puzzleArea_;
    eng::ScopedConnection turnStart_;
    eng::ScopedConnection trapFired_;
    bool started_ = false;
};
