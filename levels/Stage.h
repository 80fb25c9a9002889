#pragma once
// Stage: the root component of a level template and the level's authority.
//
// When the level manager creates a level, the stage's Awake runs first in the template (it is on the root),
// sets actualStage and swaps every enemy of the scene for a skinned variant (ChangeEnemySkins). The old
// enemies are destroyed at once, so the puzzle areas further down the template, whose own Awake runs after
// the stage's, collect the new enemies as their goals and never the old ones. On its first frame the stage
// collects its goals (the puzzle areas), finds the scene's shop stage and sets the HUD's area markers.
//
// RunStage places the player at the spawn point and starts the level; each finished area calls
// FinishStageOrContinue, which either sends the player on to the next area, credits the level's earnings and
// flies the player to the shop stage's kiosk, or wins the level.
//
// The interface hears the stage through class-wide events (the screens subscribe when they are created,
// before any level exists): the HUD's area markers (onSubstagePassed) and the tutorial overlay's caption and
// finger path. The start's transition is the scene's ILevelTransition. Nothing here names a screen.
//
// Lifetime: lives with the level (one game scene); actualStage reads none once it is gone. Main thread only.
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "levels/IStageGoal.h"

class ShopStage;
class PlayerGunner;

class Stage : public Core::Singleton<Stage> {
public:
    enum class StageType { Default = 0, Bonus = 1, Boss = 2, Tutorial = 3, Creative = 4 };

    // The stage of the current level; set when a stage is created (the class-wide instance, by its name).
    static inline Core::InstanceRef<Stage>& actualStage = instance;

    // The HUD's area markers: the passed areas and the markers to show. Raised on the stage's first frame
    // (none passed, one marker per puzzle area) and, through MarkSubstagesPassed, each time an area is
    // complete.
    static eng::Event<int, int> onSubstagePassed;
    // The level started (RunStage): the tutorial caption shows until the first press, which raises
    // onTutorialWaitEnded (every tutorial hint hides). The wait runs only when a screen hears it.
    static eng::Event<> onTutorialWaitStarted;
    static eng::Event<> onTutorialWaitEnded;
    // RunTutorial: the finger-path hint follows these world points (the stage keeps them while it lives;
    // the hint may turn them into its own screen points in place).
    static eng::Event<std::vector<eng::Vec3>*> onTutorialPathShown;

    // Editor data.
    StageType stageType = StageType::Default;
    eng::WeakRef<eng::Transform> spawnPoint;
    bool tutorialPath = false;
    std::vector<eng::WeakRef<eng::Transform>> tutorialPathPoints;

    // Runtime: collected on the first frame.
    std::vector<eng::WeakRef<IStageGoal>> allStageGoals;
    eng::WeakRef<ShopStage> shopStage;

    // Places the player at the spawn point and starts the level, under the brand-logo transition when asked
    // (without it, everything happens before this returns).
    void RunStage(bool useLogoTransition);
    // True when no collected goal reports itself incomplete (true for none).
    bool isStageComplete() const;
    // Called by a puzzle area once it has paid out: run on, go to the kiosk, or win.
    void FinishStageOrContinue();
    // Replaces every enemy of the scene by a random template of Settings.levelSettings[skinsPreset].
    void ChangeEnemySkins(int skinsPreset);
    // Shows the finger-path hint along tutorialPathPoints.
    void RunTutorial();

    // The number of collected goals that are puzzle areas, and how many of them are complete.
    int PuzzleAreaCount() const;
    int CompletedPuzzleAreaCount() const;
    // Called by an area once it is complete: onSubstagePassed with the complete areas out of all the goals.
    void MarkSubstagesPassed();
    // Credits the level's earnings (currentStageMoneys) to the wallet, counting up over 1 s; only the first
    // call of a level credits (the stage's finish and a finish line may both ask). Returns whether it did.
    bool CreditStageMoneys();
    bool stageMoneysCredited() const { return stageMoneysCredited_; }
    // Whether the tutorial wait (hide the hints on the first press) is running.
    bool waitingForTutorialPress() const { return waitingForTutorialPress_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void StartUp();
    void CollectGoals();

    bool waitingForTutorialPress_ = false;
    bool stageMoneysCredited_ = false;
    std::vector<eng::Vec3> tutorialWorldPoints_;  // the finger-path hint reads them while it runs
};

// The log names of the stage types ("Default", "Bonus"...).
std::string_view StageTypeName(Stage::StageType type);
