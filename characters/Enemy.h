#pragma once
// An armed enemy of a puzzle area: one point of health, a fear icon when the player's bullet flies at it, a
// homing shot at the player or a hostage, and a death that drops its gun as a physical body, turns it grey
// and hands the body to its ragdoll.
//
// Goal bookkeeping: the enemy's goal is reached when it dies before it has fired. isShooted is never cleared,
// not even by a reset, so an enemy that fired once no longer counts as a reached goal for the rest of the
// level.
//
// Reset (area reset or replay): a dead enemy comes back with its gun in hand, its colours and its AI; a
// living one only loses its electric state and, if armed, re-enters the instant aim idle.
//
// Lifetime: a component of the enemy's template; the two subscriptions kept on its area are removed when it
// is destroyed. The fear timer runs on real time. Main thread only.
#include <string>

#include "characters/Character.h"
#include "core/SerializedTransformInfo.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "levels/IGoal.h"
#include "shooting/IHittable.h"

namespace eng {
class Template;
class Transform;
}  // namespace eng

class AttackBehaviour;
class EnemyShell;
class MovementBehaviour;
class PuzzleArea;
class ShellBase;

class Enemy : public Character, public IHittable, public IGoal {
public:
    eng::WeakRef<eng::Transform> bulletStartPoint;
    eng::WeakRef<eng::Transform> gun;
    eng::WeakRef<eng::Transform> gunHolder;
    eng::AssetRef<eng::Template> enemyShell;
    eng::ScopedConnection cachedArenaStart;
    eng::ScopedConnection cachedTurnEnd;
    eng::WeakRef<MovementBehaviour> movementBehaviour;
    eng::WeakRef<AttackBehaviour> attackBehaviour;
    int currentIdleEmotion = 0;
    int lastEmotionTextID = 0;
    float fearTime = 0.0f;
    bool fearTextShowed = false;
    SerializedTransformInfo gunSavedTrf;
    bool isShooted = false;

    static constexpr int kFearEmotion = 2;
    static constexpr float kFearSeconds = 1.0f;

    void Initialize() override;
    void ActivateAI();
    void PlayFearEmotion();
    // Fires the enemy bullet at `target`. Returns the new shell (null when the template is missing).
    EnemyShell* Shoot(Character* target);

    void Hit(ShellBase& shell, BulletHitInfo& hitInfo) override;
    void Dead() override;
    void HitShellFx(ShellBase& shell) override;
    void ResetPuzzle() override;
    void SetGrayscale(bool enable);

    // IPuzzle / IGoal
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;
    std::string GetGoalName() override { return "Kill Enemy"; }
    eng::GameObject* GetGoalObject() override { return &gameObject(); }
    eng::Event<>& goalCondition() override { return goalCondition_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    // An enemy dies once, also when its state is stopped.
    bool CanDie() override { return !isDead; }
    // A heavy pulse, the grey tint, and the gun dropped as a body of its own.
    void OnDying() override;

private:
    // A body built by a HumanoidBody has its hand bone only from its creation on, so a template cannot name
    // it: without a holder set, the right hand becomes the holder and takes the gun with its authored local
    // pose (the template places the gun as it should sit in the hand).
    void PutGunInHand();
    void DropGun();
    eng::Event<> goalCondition_;
    eng::WeakRef<PuzzleArea> puzzleArea_;
};
