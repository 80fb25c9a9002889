#pragma once
// PuzzleArea: one zone of a level with its own enemies, hostages, traps and props, and the turns played in
// it.
//
// Set-up (Awake; the stage above has already swapped its enemies): collect every IPuzzle among the area's
// active descendants, adopt each, and add those that are goals, chaining a handler onto each goal's
// goalCondition. Entries before the area's first frame are ignored (isReady).
//
// The turn is one TurnState, changed only by Step() along the table kTurnTable in PuzzleArea.cpp:
//
//   Waiting --Enter--> Aiming --Fire--> ShotInFlight --BulletGone--> Settling (resetDelay, game time)
//   Settling --DelayOver--> Evaluating (onAreaTurnEnd), which judges the turn:
//     all goals reached --GoalsReached--> Completed (onAreaСompleted) --Replay--> Replaying (enableReplay)
//                                                                   --Finish--> Finished
//     goals left, a bullet left --Reset--> Resetting (onAreaTurnReset) --Rearm--> Aiming (puzzles reset)
//                                          (the level ended meanwhile --LevelOver--> Lost)
//     goals left, no bullet --NoBulletLeft--> Lost: the enemies still able to fight shoot back, or User.Fail
//     (should no shot back end the level, a blocked one say, the area fails it once they are over)
//   Replaying --BulletGone--> ReplaySettling --DelayOver--> ReplayEvaluating (onAreaTurnEnd)
//             --EndReplay--> ReplayFinishing (pays out, hands over) --ReplayEnded--> Finished
//   Replaying or ReplaySettling --SkipReplay (EndTurnInstant)--> Finished
// A piece can also be put into a turn or its replay without a player: Waiting --Reset--> Resetting, and
// Waiting or Aiming --Replay--> Replaying. Evaluating, Resetting, Completed, ReplayEvaluating and
// ReplayFinishing last only while their event is announced or the payout runs, so that those listening see
// the turn as it stands then: still running during onAreaTurnEnd, no longer during onAreaTurnReset and
// onAreaСompleted, still replaying while the replay pays out and the stage goes on.
//
// Every shot fired is announced (onAreaTurnStart) whatever the state; it moves the turn only from Aiming (the
// replayed shot keeps Replaying). The calls the game can make at the wrong moment (a second entry, a turn end
// with no shot flying, the replayed bullet's end after the skip, a skip or a reset outside their states, the
// delay running out after the skip) change nothing and leave an info line; the area's own steps (the turn's
// judgement, the payout, the replay's end) always follow the table, which an assert checks. Finished and Lost
// are final, so StopAreaAction pays 35 x the player's running kill total into the level's earnings once, then
// hands over to the stage. The queries (turnIsRunning, turnIsReplaying, settling, areaFinished, areaEnabled)
// are read off the state; turnIsStarted and isReady are kept beside it (see the members).
//
// Every event is also raised on the class-wide onAnyAreaEvent with its name, letter for letter, so that a
// diagnostics log can hear every area without knowing them. The "С" in onAreaСompleted is the Cyrillic
// capital Es (U+0421), as the game's data and logs spell it; the identifier carries it too.
//
// Lifetime: lives with the level; goals and puzzles are held weakly (destroyed ones are skipped), the
// player likewise. The settling delay is a routine owned by the area, so it dies with it. Main thread only.
#include <cstdint>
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

    // The turn, one state at a time (the design note above draws the ways between them).
    enum class TurnState : uint8_t {
        Waiting,           // set up; the player is not in yet
        Aiming,            // the player is in and may shoot
        ShotInFlight,      // the shot is fired; its bullet flies
        Settling,          // the bullet is gone; resetDelay of game time lets the effects play out
        Evaluating,        // the delay is over; onAreaTurnEnd is being announced, then the turn is judged
        Resetting,         // goals left and a bullet left; onAreaTurnReset is being announced
        Completed,         // every goal reached; onAreaСompleted is being announced, then replay or finish
        Lost,              // goals left and no bullet (or the level ended before the reset): the hub's fail
        Replaying,         // the winning shot is replayed; its bullet flies
        ReplaySettling,    // the replayed bullet is gone; the delay runs again
        ReplayEvaluating,  // the replay's delay is over; onAreaTurnEnd is being announced
        ReplayFinishing,   // the replay's end pays out and hands over; the replay is over right after
        Finished,          // paid out and handed over
    };
    static std::string_view TurnStateName(TurnState state);
    // The ways the turn moves, as the design note names them (the edges are kTurnTable in PuzzleArea.cpp).
    enum class TurnStep : uint8_t {
        Enter,         // EnableArea
        Fire,          // StartTurn, from Aiming
        BulletGone,    // EndTurn: the settling delay starts
        DelayOver,     // the settling delay ran out
        GoalsReached,  // the judgement: every goal reached
        NoBulletLeft,  // the judgement: goals left and no bullet
        Reset,         // ResetArea
        Rearm,         // the reset restored the area
        LevelOver,     // the reset found the level ended: nothing restored
        Replay,        // ReplayArea
        Finish,        // the completion without a replay pays out
        SkipReplay,    // EndTurnInstant
        EndReplay,     // the replay's evaluation pays out
        ReplayEnded,   // and the replay is over
    };

    // What a kill pays, times the player's running kill total for the level.
    static constexpr int kMoneysPerKill = 35;
    // kMoneysPerKill raised by the kill-reward upgrade at its saved level.
    static int MoneysPerKill();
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

    TurnState turnState() const { return state_; }
    // The winning shot is being replayed (up to the payout that ends the replay).
    bool turnIsReplaying() const;
    // A turn sequence runs: the player aims, a shot flies or settles, or its end is being announced.
    bool turnIsRunning() const;
    // At least one shot was fired here (never cleared).
    bool turnIsStarted() const { return shotFired_; }
    // The player has entered.
    bool areaEnabled() const { return state_ != TurnState::Waiting; }
    // The area has paid out and handed over (once only).
    bool areaFinished() const;
    bool isReady() const { return isReady_; }
    // The settling delay is running (between EndTurn and the evaluation).
    bool settling() const { return state_ == TurnState::Settling || state_ == TurnState::ReplaySettling; }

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
    enum class StepMode : uint8_t { Move, CheckOnly };
    // The one way the turn changes: moves along `step` from the current state when kTurnTable has that edge
    // (with CheckOnly, only answers whether it would). Otherwise nothing changes and the answer is false: a
    // step the game may ask for at the wrong moment leaves an info line, any other one is a fault (assert).
    bool Step(TurnStep step, StepMode mode = StepMode::Move);

    void SetUpArea();
    void Raise(eng::Event<>& event, std::string_view name);
    eng::Routine SettleThenEvaluate();
    // After a lost turn: fails the level if the enemies' shots back did not.
    eng::Routine AwaitShotsBack(std::vector<eng::WeakRef<ShellBase>> shots);
    void EvaluateTurn();
    // The lost turn: the enemies still able to fight shoot back, or the level fails at once.
    void ShootBackOrFail();
    void CompleteGoals();
    void OnAreaFinished();
    // Pays out and hands over to the stage, moving the turn along `step` (Finish, SkipReplay or EndReplay).
    void StopAreaAction(TurnStep step);
    void ResetAllPuzzles();
    // The number of the area's goals that are enemies.
    int EnemyGoalsCount() const;

    TurnState state_ = TurnState::Waiting;
    // Kept beside the state, which does not hold it: Aiming is the same state before the first shot and after
    // a reset, and a shot fired with no player in the area (in Waiting) counts too. The entry trigger and the
    // walkers that wait for the first shot read it.
    bool shotFired_ = false;
    // The component's first frame has come (entries before it are ignored). Not part of the turn: EnableArea
    // may be called before it, and it only gates the entry trigger.
    bool isReady_ = false;
    std::vector<eng::Connection> goalConnections_;
};
