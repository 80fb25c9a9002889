#pragma once
// A hostage of a puzzle area: calls for help with an icon and plays seated idles while it waits, is saved
// when a turn ends with no enemy goal left in its area, and fails the level when an enemy bullet reaches it.
//
// Skins: allRenders holds eight renderers, four body variants at 0-3 and their second parts at 4-7; at first
// activation one variant (and its second part) is chosen at random and the others are hidden.
//
// Replays: while the area replays a turn, bullets pass through without effect.
//
// Lifetime: a component of the hostage's template; the idle routine belongs to it. The help icon's 0.5 s
// delay runs on real time, the idle waits on game time. Main thread only.
#include <string>

#include "characters/Character.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "levels/IGoal.h"
#include "shooting/IHittable.h"

class MovementBehaviour;
class PuzzleArea;
class ShellBase;

class Hostage : public Character, public IGoal, public IHittable {
public:
    eng::WeakRef<MovementBehaviour> movementBehaviour;
    eng::RoutineHandle idleRoutine;
    bool isSaved = false;
    int skinID = -1;  // the variant chosen by ChangeSkin

    static constexpr int kResetEmotion = 0, kDeadEmotion = 1;
    static constexpr int kVariants = 4;

    void Initialize() override;
    void ChangeSkin(int id);
    void SaveHostage();
    void Hit(ShellBase& shell, BulletHitInfo& hitInfo) override;
    void Dead() override;
    void ResetPuzzle() override;

    // IPuzzle / IGoal
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;
    std::string GetGoalName() override { return "Save Hostage"; }
    eng::GameObject* GetGoalObject() override { return &gameObject(); }
    eng::Event<>& goalCondition() override { return goalCondition_; }

    void Start() override;
    void Update() override;

private:
    void OnAreaStarted();
    void OnTurnEnd();
    void ShowHelpIcon();
    void StartIdleRoutine();
    void StopIdleRoutine();
    eng::Routine IdleRoutine();
    eng::Routine HelpIconAfterDelay();
    eng::Event<> goalCondition_;
    eng::WeakRef<PuzzleArea> puzzleArea_;
};
