#include "levels/PuzzleArea.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "core/Settings.h"
#include "core/Upgrade.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "levels/Stage.h"
#include "shooting/CameraManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/ShellBase.h"
#include "shooting/TimeManager.h"

eng::Event<PuzzleArea&, std::string_view> PuzzleArea::onAnyAreaEvent;
eng::Event<PuzzleArea&> PuzzleArea::onAnyReplayStarted;
eng::Event<PuzzleArea&> PuzzleArea::onAnyRunOnAfterReplay;

namespace {

bool SettingEnableReplay() {
    auto s = Settings::GetSettings();
    return s ? s->enableReplay : true;
}

bool SettingZoomWhileRunning() {
    auto s = Settings::GetSettings();
    return s && s->enableZoomWhilePlayerRunning;
}

using TurnState = PuzzleArea::TurnState;
using TurnStep = PuzzleArea::TurnStep;

template <class E, size_t N>
constexpr bool IsIn(const std::array<E, N>& set, E value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The states each query answers yes in. turnIsRunning: a turn sequence runs (the attackers count down).
constexpr std::array kRunningStates = {
    TurnState::Aiming,    TurnState::ShotInFlight,   TurnState::Settling,        TurnState::Evaluating,
    TurnState::Replaying, TurnState::ReplaySettling, TurnState::ReplayEvaluating};
constexpr std::array kReplayingStates = {TurnState::Replaying, TurnState::ReplaySettling,
                                         TurnState::ReplayEvaluating, TurnState::ReplayFinishing};
constexpr std::array kFinishedStates = {TurnState::ReplayFinishing, TurnState::Finished};

// In the order of TurnState.
constexpr auto kTurnStateNames = std::to_array<std::string_view>(
    {"Waiting", "Aiming", "ShotInFlight", "Settling", "Evaluating", "Resetting", "Completed", "Lost",
     "Replaying", "ReplaySettling", "ReplayEvaluating", "ReplayFinishing", "Finished"});
static_assert(kTurnStateNames.size() == static_cast<size_t>(TurnState::Finished) + 1, "one name a state");

// In the order of TurnStep, as the log names them.
constexpr auto kTurnStepNames = std::to_array<std::string_view>(
    {"the entry", "the shot", "the turn end", "the end of the settling delay", "the completion", "the loss",
     "the reset", "the rearming", "the reset after the level", "the replay", "the finish", "the replay skip",
     "the replay's payout", "the replay's end"});
static_assert(kTurnStepNames.size() == static_cast<size_t>(TurnStep::ReplayEnded) + 1, "one name a step");

// The steps asked for by the gunner, the HUD, the entry trigger or a piece's own set-up, which may come at a
// moment the turn is not in: refused with an info line. The others are the area's own steps, taken from a
// state it has just checked, so a missing edge is a fault.
constexpr std::array kOutsideSteps = {TurnStep::Enter, TurnStep::BulletGone, TurnStep::DelayOver,
                                      TurnStep::Reset, TurnStep::Replay,     TurnStep::SkipReplay};

// Every way the turn can move; the design note in PuzzleArea.h draws the same edges.
struct TurnEdge {
    TurnState from;
    TurnStep step;
    TurnState to;
};
constexpr std::array kTurnTable = {
    TurnEdge{TurnState::Waiting, TurnStep::Enter, TurnState::Aiming},
    TurnEdge{TurnState::Aiming, TurnStep::Fire, TurnState::ShotInFlight},
    TurnEdge{TurnState::ShotInFlight, TurnStep::BulletGone, TurnState::Settling},
    TurnEdge{TurnState::Settling, TurnStep::DelayOver, TurnState::Evaluating},
    TurnEdge{TurnState::Evaluating, TurnStep::GoalsReached, TurnState::Completed},
    TurnEdge{TurnState::Evaluating, TurnStep::NoBulletLeft, TurnState::Lost},
    TurnEdge{TurnState::Evaluating, TurnStep::Reset, TurnState::Resetting},
    TurnEdge{TurnState::Resetting, TurnStep::Rearm, TurnState::Aiming},
    TurnEdge{TurnState::Resetting, TurnStep::LevelOver, TurnState::Lost},
    TurnEdge{TurnState::Completed, TurnStep::Replay, TurnState::Replaying},
    TurnEdge{TurnState::Completed, TurnStep::Finish, TurnState::Finished},
    TurnEdge{TurnState::Replaying, TurnStep::BulletGone, TurnState::ReplaySettling},
    TurnEdge{TurnState::ReplaySettling, TurnStep::DelayOver, TurnState::ReplayEvaluating},
    TurnEdge{TurnState::ReplayEvaluating, TurnStep::EndReplay, TurnState::ReplayFinishing},
    TurnEdge{TurnState::ReplayFinishing, TurnStep::ReplayEnded, TurnState::Finished},
    TurnEdge{TurnState::Replaying, TurnStep::SkipReplay, TurnState::Finished},
    TurnEdge{TurnState::ReplaySettling, TurnStep::SkipReplay, TurnState::Finished},
    // A piece put into a turn or its replay without a player in the area.
    TurnEdge{TurnState::Waiting, TurnStep::Reset, TurnState::Resetting},
    TurnEdge{TurnState::Waiting, TurnStep::Replay, TurnState::Replaying},
    TurnEdge{TurnState::Aiming, TurnStep::Replay, TurnState::Replaying},
};

std::optional<TurnState> NextState(TurnState from, TurnStep step) {
    for (const TurnEdge& e : kTurnTable)
        if (e.from == from && e.step == step) return e.to;
    return std::nullopt;
}

}  // namespace

std::string_view PuzzleArea::TurnStateName(TurnState state) {
    return kTurnStateNames[static_cast<size_t>(state)];
}

bool PuzzleArea::turnIsReplaying() const {
    return IsIn(kReplayingStates, state_);
}

bool PuzzleArea::turnIsRunning() const {
    return IsIn(kRunningStates, state_);
}

bool PuzzleArea::areaFinished() const {
    return IsIn(kFinishedStates, state_);
}

bool PuzzleArea::Step(TurnStep step, StepMode mode) {
    if (const std::optional<TurnState> to = NextState(state_, step)) {
        if (mode == StepMode::Move) state_ = *to;
        return true;
    }
    const std::string_view stepName = kTurnStepNames[static_cast<size_t>(step)];
    const bool outside = IsIn(kOutsideSteps, step);
    if (!outside) {
        eng::log::Error("PuzzleArea '{}': the turn has no way along {} from {}", name(), stepName,
                        TurnStateName(state_));
        assert(outside &&
               "the area takes its own steps from the state it has just checked: kTurnTable lacks one");
        return false;
    }
    eng::log::Info("PuzzleArea '{}': {} is ignored while the turn is {}", name(), stepName,
                   TurnStateName(state_));
    return false;
}

void PuzzleArea::Awake() {
    SetUpArea();
}

void PuzzleArea::Start() {
    isReady_ = true;
}

void PuzzleArea::OnDestroy() {
    for (auto& c : goalConnections_) c.Disconnect();
    goalConnections_.clear();
}

void PuzzleArea::RefreshArena() {
    SetUpArea();
}

void PuzzleArea::SetUpArea() {
    if (!SettingEnableReplay()) enableReplay = false;

    // A fresh goal record: the previous handlers leave the goals, so a repeated set-up chains each once.
    for (auto& c : goalConnections_) c.Disconnect();
    goalConnections_.clear();
    goals.goalsCompleted = false;
    goals.allGoals.clear();
    goals.allGoalsToComplete.clear();

    allAreaPuzzles.clear();
    for (IPuzzle* p : gameObject().GetComponentsInChildren<IPuzzle>()) allAreaPuzzles.emplace_back(p);
    for (auto& p : allAreaPuzzles)
        if (p) p->SetPuzzleArea(this);
    for (auto& p : allAreaPuzzles)
        if (auto* goal = dynamic_cast<IGoal*>(p.get())) AddGoal(goal);
}

void PuzzleArea::AddGoal(IGoal* goal) {
    if (!goal) return;
    for (auto& g : goals.allGoals)
        if (g == goal) return;
    goals.allGoals.emplace_back(goal);
    goals.allGoalsToComplete.emplace_back(goal);
    eng::WeakRef<IGoal> ref(goal);
    goalConnections_.push_back(goal->goalCondition().Subscribe(lifetime(), [this, ref] {
        if (goals.goalsCompleted) return;
        IGoal* reached = ref.get();
        std::erase_if(goals.allGoalsToComplete,
                      [reached](const eng::WeakRef<IGoal>& g) { return g == reached; });
        goals.onGoalReached.Raise();
    }));
}

void PuzzleArea::Raise(eng::Event<>& event, std::string_view name) {
    // The class-wide log hears the event first, so a diagnostics log lists the events in causal order even
    // when a handler raises further ones.
    onAnyAreaEvent.Raise(*this, name);
    event.Raise();
}

void PuzzleArea::ProceedEntered(eng::Collider& collider) {
    if (!isReady_ || shotFired_) return;
    eng::GameObject& other = collider.gameObject();
    if (other.layer() != eng::Layers::NameToLayer("Player")) return;
    if (auto* player = other.GetComponentInParent<PlayerGunner>()) EnableArea(player);
}

void PuzzleArea::EnableArea(PlayerGunner* player) {
    if (!Step(TurnStep::Enter, StepMode::CheckOnly)) return;
    if (!player) {
        eng::log::Warning("PuzzleArea '{}': EnableArea without a player; the area keeps waiting", name());
        return;
    }
    Step(TurnStep::Enter);
    currentPlayer = player;
    player->ProceedArea(this);
    Raise(onAreaStarted, kOnAreaStarted);
    // The area action: the player stands (idle, cannot move) and may shoot.
    if (PlayerGunner* p = currentPlayer.get()) {
        p->SetPlayerEngaged(true);
        p->enableShooting = true;
    }
    if (SettingZoomWhileRunning())
        if (CameraManager* cm = CameraManager::instance) cm->ResetZoom();
}

void PuzzleArea::StartTurn() {
    shotFired_ = true;
    // Every shot fired is announced; only the aimed one moves the turn on (the replayed shot keeps
    // Replaying).
    if (state_ == TurnState::Aiming) Step(TurnStep::Fire);
    Raise(onAreaTurnStart, kOnAreaTurnStart);
}

void PuzzleArea::EndTurn() {
    // Ignored with no shot flying (before the entry or the shot, after the skip or the finish) and for a
    // second end of the same shot.
    if (!Step(TurnStep::BulletGone, StepMode::CheckOnly)) return;
    Raise(onAreaTurnEndEarly, kOnAreaTurnEndEarly);
    StartRoutine(SettleThenEvaluate());
}

eng::Routine PuzzleArea::SettleThenEvaluate() {
    if (!Step(TurnStep::BulletGone)) co_return;
    // Game time, so slow motion stretches it; resetDelay is re-read while waiting because a trap or an
    // explosion may still raise it (the area waits for the longest effect in progress).
    eng::Time& time = world().time();
    const double start = time.time();
    co_await eng::WaitUntil([this, &time, start] { return time.time() - start >= resetDelay; });
    // The replay may have been skipped meanwhile: the area is finished and nothing is left to evaluate.
    if (!Step(TurnStep::DelayOver)) co_return;
    EvaluateTurn();
}

void PuzzleArea::EvaluateTurn() {
    Raise(onAreaTurnEnd, kOnAreaTurnEnd);
    if (state_ == TurnState::ReplayEvaluating) {
        StopAreaAction(TurnStep::EndReplay);
        Step(TurnStep::ReplayEnded);
        return;
    }
    if (goals.allGoalsToComplete.empty()) {
        CompleteGoals();
        return;
    }
    PlayerGunner* player = currentPlayer.get();
    if (!player || player->bulletsCount() <= 0) {
        Step(TurnStep::NoBulletLeft);
        ShootBackOrFail();
        return;
    }
    ResetArea();
    if (PlayerGunner* p = currentPlayer.get()) p->enableShooting = true;
}

void PuzzleArea::ShootBackOrFail() {
    std::vector<std::pair<Enemy*, Character*>> shooters;
    for (auto& g : goals.allGoalsToComplete) {
        auto* enemy = dynamic_cast<Enemy*>(g.get());
        if (!enemy || enemy->isDead) continue;
        AttackBehaviour* attack = enemy->attackBehaviour.get();
        if (!attack || !attack->attackEnabled) continue;
        Character* target = attack->attackTarget.get();
        if (!target || target->isDead) continue;
        shooters.emplace_back(enemy, target);
    }
    if (shooters.empty()) {
        if (User::instance) User::instance->Fail();
        return;
    }
    std::vector<eng::WeakRef<ShellBase>> shots;
    for (auto& [enemy, target] : shooters) {
        if (AttackBehaviour* attack = enemy->attackBehaviour.get()) attack->DisableAI();
        if (ShellBase* shot = enemy->Shoot(target)) shots.emplace_back(shot);
    }
    StartRoutine(AwaitShotsBack(std::move(shots)));
}

eng::Routine PuzzleArea::AwaitShotsBack(std::vector<eng::WeakRef<ShellBase>> shots) {
    // The hit on the player or a hostage fails the level. A shot that never gets there (it ends on cover, or
    // flies on after its target died) would leave the lost level standing for ever: once every shot has
    // ended, or after kShotBackSeconds of game time, a level still running is failed here.
    eng::Time& time = world().time();
    const double start = time.time();
    co_await eng::WaitUntil([&shots, &time, start] {
        if (time.time() - start >= kShotBackSeconds) return true;
        for (auto& shot : shots)
            if (ShellBase* s = shot.get(); s && !s->isDone) return false;
        return true;
    });
    co_await eng::NextFrame();  // the hit's own consequences (the death, its fail) come first
    User* hub = User::instance;
    if (!hub || !hub->gameIsRunning() || hub->gameFailed() || hub->gameWinned()) co_return;
    eng::log::Info("PuzzleArea '{}': the enemies' shots back did not end the lost level; it fails now",
                   name());
    hub->Fail();
}

void PuzzleArea::CompleteGoals() {
    Step(TurnStep::GoalsReached);
    goals.goalsCompleted = true;
    Raise(onAreaСompleted, kOnAreaCompleted);
    OnAreaFinished();
    if (Stage* stage = Stage::actualStage.get()) stage->MarkSubstagesPassed();
}

void PuzzleArea::OnAreaFinished() {
    if (enableReplay)
        ReplayArea();
    else
        StopAreaAction(TurnStep::Finish);
}

void PuzzleArea::ReplayArea() {
    if (!Step(TurnStep::Replay)) return;
    ResetAllPuzzles();
    // The replay is watched without the wallet display; the banner with its skip stays on the HUD.
    onAnyReplayStarted.Raise(*this);
    PlayerGunner* player = currentPlayer.get();
    if (!player) return;
    player->enableShooting = true;
    Gun* gun = player->currentGun.get();
    if (!gun) {
        eng::log::Warning(
            "PuzzleArea '{}': the player holds no gun to replay the shot; the replay is skipped", name());
        EndTurnInstant();
        return;
    }
    player->LaunchShell(&gun->lastLaunchedTrajectory);
}

void PuzzleArea::EndTurnInstant() {
    StopAreaAction(TurnStep::SkipReplay);
}

int PuzzleArea::MoneysPerKill() {
    return kMoneysPerKill + static_cast<int>(std::lround(Upgrade::SavedValue(Upgrade::kKillRewardKey)));
}

void PuzzleArea::StopAreaAction(TurnStep step) {
    // Finished (and ReplayFinishing) are reached once, so the area pays once.
    if (!Step(step)) return;
    const bool afterReplay = step != TurnStep::Finish;
    PlayerGunner* player = currentPlayer.get();
    if (player) {
        player->totalKillsCount += EnemyGoalsCount();
        if (UserData* wallet = UserData::instance)
            wallet->AddMoneys(player->totalKillsCount * MoneysPerKill(), true, MoneyType::MainCurrency, 0.0f);
    }
    TimeManager::SetTimescale(1.0f);
    Stage* stage = Stage::actualStage.get();
    if (!stage) {
        eng::log::Warning("PuzzleArea '{}' finished without a stage; the level does not go on", name());
        return;
    }
    stage->FinishStageOrContinue();
    // At the level's end the result screens take over the interface themselves.
    if (afterReplay && !stage->isStageComplete() && User::instance && User::instance->gameIsRunning())
        onAnyRunOnAfterReplay.Raise(*this);
}

void PuzzleArea::ResetArea() {
    if (!Step(TurnStep::Reset)) return;
    Raise(onAreaTurnReset, kOnAreaTurnReset);
    if (!User::instance || !User::instance->gameIsRunning()) {
        Step(TurnStep::LevelOver);
        return;
    }
    Step(TurnStep::Rearm);
    ResetAllPuzzles();
    goals.allGoalsToComplete = goals.allGoals;
}

void PuzzleArea::ResetAllPuzzles() {
    // Copied: a reset may add or remove pieces.
    const auto puzzles = allAreaPuzzles;
    for (auto& p : puzzles)
        if (IPuzzle* puzzle = p.get()) puzzle->ResetPuzzle();
}

void PuzzleArea::SetResetDelay(float delay) {
    resetDelay = std::max(resetDelay, delay);
}

int PuzzleArea::EnemyGoalsCount() const {
    int n = 0;
    for (auto& g : goals.allGoals)
        if (dynamic_cast<Enemy*>(g.get())) ++n;
    return n;
}
