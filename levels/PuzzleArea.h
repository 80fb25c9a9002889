#pragma once
// PuzzleArea: one zone of a level with its own enemies, hostages, traps and props, and the turns played in it.
//
// Set-up (Awake; the stage above has already swapped its enemies): collect every IPuzzle among the area's
// active descendants, adopt each, and add those that are goals, chaining a handler onto each goal's
// goalCondition. Entries before the area's first frame are ignored (isReady).
//
// The turn state machine:
//   Waiting --EnableArea--> Aiming --StartTurn--> Shot in flight --EndTurn--> Settling (resetDelay, game time)
//   Settling: all goals reached -> Replaying (enableReplay) or Finished (StopAreaAction, once)
//             goals left, a bullet left -> Aiming (the area's puzzles reset)
//             goals left, no bullet -> Lost: the enemies still able to fight shoot back, or User.Fail
//             (should no shot back end the level, a blocked one say, the area fails it once they are over)
//   Replaying --replayed bullet gone and evaluated, or EndTurnInstant--> Finished
// A turn end while no turn sequence runs is ignored; StopAreaAction pays 35 x the player's running kill total
// into the level's earnings once, then hands over to the stage.
//
// Every event is also raised on the class-wide onAnyAreaEvent with its name, letter for letter, so that a
// diagnostics log can hear every area without knowing them. The "С" in onAreaСompleted is the Cyrillic
// capital Es (U+0421), as the game's data and logs spell it; the identifier carries it too.
//
// Lifetime: lives with the level; goals and puzzles are held weakly (destroyed ones are skipped), the
// player likewise. The settling delay is a routine owned by the area, so it dies with it. Main thread only.
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "levels/IGoal.h"
#include "levels/IPuzzle.h"
#include "levels/IStageGoal.h"

namespace eng {
class Collider;
}
class PlayerGunner;
class ShellBase;

class PuzzleArea : public eng::Component, public IStageGoal {
public:
    struct AreaGoals {
        bool goalsCompleted = false;  // final once set
        // Raised each time one goal is reached (a bullet in flight ends itself when no enemy is left).
        eng::Event<> onGoalReached;
        std::vector<eng::WeakRef<IGoal>> allGoals;            // discovery order
        std::vector<eng::WeakRef<IGoal>> allGoalsToComplete;  // not yet reached in this turn sequence
    };

    // What a kill pays, times the player's running kill total for the level.
    static constexpr int kMoneysPerKill = 35;
    // Game seconds a lost turn waits for the enemies' shots back before it fails the level itself.
    static constexpr double kShotBackSeconds = 5.0;

    // Editor data.
    bool enableReplay = false;
    float resetDelay = 0.3f;  // seconds of game time between the shot's end and its evaluation
    std::vector<eng::WeakRef<eng::Transform>> cameraHolders;

    // Runtime.
    std::vector<eng::WeakRef<IPuzzle>> allAreaPuzzles;
    AreaGoals goals;
    eng::WeakRef<PlayerGunner> currentPlayer;

    // Events (no arguments).
    eng::Event<> onAreaStarted;
    eng::Event<> onAreaTurnStart;
    eng::Event<> onAreaTurnEndEarly;
    eng::Event<> onAreaTurnEnd;
    eng::Event<> onAreaTurnReset;
    eng::Event<> onAreaСompleted;
    // Class-wide: every area event of every area, with the event's name. Subscribers that outlive the scene
    // keep hearing the next scenes' areas.
    static eng::Event<PuzzleArea&, std::string_view> onAnyAreaEvent;
    // Class-wide, for the interface (not area events, so not on onAnyAreaEvent): an area starts replaying
    // its winning shot (the replay is watched under its banner, without the wallet display), and a replayed
    // area has handed over with areas still to play in a running level (the wallet comes back for the run).
    static eng::Event<PuzzleArea&> onAnyReplayStarted;
    static eng::Event<PuzzleArea&> onAnyRunOnAfterReplay;

    // The entry trigger (wired in the level template through OnTriggerHandler).
    void ProceedEntered(eng::Collider& collider);
    void EnableArea(PlayerGunner* player);
    // The player fired (also during the replay).
    void StartTurn();
    // The player's bullet is gone.
    void EndTurn();
    // The HUD's replay skip.
    void EndTurnInstant();
    void ReplayArea();
    void ResetArea();
    // Raises the settling delay to at least `delay`; it never shrinks.
    void SetResetDelay(float delay);
    void AddGoal(IGoal* goal);
    bool IsComplete() const override { return goals.goalsCompleted; }
    // Repeats the set-up.
    void RefreshArena();

    bool turnIsReplaying() const { return turnIsReplaying_; }
    bool turnIsRunning() const { return turnIsRunning_; }
    bool turnIsStarted() const { return turnIsStarted_; }
    bool areaEnabled() const { return areaEnabled_; }
    bool areaFinished() const { return areaFinished_; }
    bool isReady() const { return isReady_; }
    // The settling delay is running (between EndTurn and the evaluation).
    bool settling() const { return settling_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The event names as logged.
    static constexpr std::string_view kOnAreaStarted = "onAreaStarted";
    static constexpr std::string_view kOnAreaTurnStart = "onAreaTurnStart";
    static constexpr std::string_view kOnAreaTurnEndEarly = "onAreaTurnEndEarly";
    static constexpr std::string_view kOnAreaTurnEnd = "onAreaTurnEnd";
    static constexpr std::string_view kOnAreaTurnReset = "onAreaTurnReset";
    static constexpr std::string_view kOnAreaCompleted = "onAreaСompleted";

private:
    void SetUpArea();
    void Raise(eng::Event<>& event, std::string_view name);
    eng::Routine SettleThenEvaluate();
    // After a lost turn: fails the level if the enemies' shots back did not.
    eng::Routine AwaitShotsBack(std::vector<eng::WeakRef<ShellBase>> shots);
    void EvaluateTurn();
    void CompleteGoals();
    void OnAreaFinished();
    void StopAreaAction();
    void ResetAllPuzzles();
    // The number of the area's goals that are enemies.
    int EnemyGoalsCount() const;

    bool turnIsReplaying_ = false;
    bool turnIsRunning_ = false;
    bool turnIsStarted_ = false;
    bool areaEnabled_ = false;
    bool areaFinished_ = false;
    bool isReady_ = false;
    bool settling_ = false;
    bool replayedHere_ = false;  // this area replayed its shot (the wallet display hid for it)
    std::vector<eng::Connection> goalConnections_;
};
