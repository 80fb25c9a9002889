#include "levels/PuzzleArea.h"

#include <algorithm>

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "core/Settings.h"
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

}  // namespace

void PuzzleArea::Awake() { SetUpArea(); }

void PuzzleArea::Start() { isReady_ = true; }

void PuzzleArea::OnDestroy() {
    for (auto& c : goalConnections_) c.Disconnect();
    goalConnections_.clear();
}

void PuzzleArea::RefreshArena() { SetUpArea(); }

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
        std::erase_if(goals.allGoalsToComplete, [reached](const eng::WeakRef<IGoal>& g) { return g == reached; });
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
    if (!isReady_ || turnIsStarted_) return;
    eng::GameObject& other = collider.gameObject();
    if (other.layer() != eng::Layers::NameToLayer("Player")) return;
    if (auto* player = other.GetComponentInParent<PlayerGunner>()) EnableArea(player);
}

void PuzzleArea::EnableArea(PlayerGunner* player) {
    if (areaEnabled_) return;
    if (!player) {
        eng::log::Warning("PuzzleArea '{}': EnableArea without a player; the area keeps waiting", name());
        return;
    }
    turnIsRunning_ = true;
    areaEnabled_ = true;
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
    turnIsStarted_ = true;
    Raise(onAreaTurnStart, kOnAreaTurnStart);
}

void PuzzleArea::EndTurn() {
    // No turn sequence (the replay was skipped, the area finished) or a second end of the same shot.
    if (!turnIsRunning_ || settling_) return;
    Raise(onAreaTurnEndEarly, kOnAreaTurnEndEarly);
    StartRoutine(SettleThenEvaluate());
}

eng::Routine PuzzleArea::SettleThenEvaluate() {
    settling_ = true;
    // Game time, so slow motion stretches it; resetDelay is re-read while waiting because a trap or an
    // explosion may still raise it (the area waits for the longest effect in progress).
    eng::Time& time = world().time();
    const double start = time.time();
    co_await eng::WaitUntil([this, &time, start] { return time.time() - start >= resetDelay; });
    settling_ = false;
    EvaluateTurn();
}

void PuzzleArea::EvaluateTurn() {
    Raise(onAreaTurnEnd, kOnAreaTurnEnd);
    const bool wasReplaying = turnIsReplaying_;
    turnIsRunning_ = false;
    if (wasReplaying) StopAreaAction();
    if (goals.allGoalsToComplete.empty()) CompleteGoals();
    if (goals.goalsCompleted) return;

    PlayerGunner* player = currentPlayer.get();
    if (!player || player->bulletsCount() <= 0) {
        // Lost: the enemies still able to fight shoot back; with none of them the level fails at once.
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
        return;
    }
    ResetArea();
    if (PlayerGunner* p = currentPlayer.get()) p->enableShooting = true;
}

eng::Routine PuzzleArea::AwaitShotsBack(std::vector<eng::WeakRef<ShellBase>> shots) {
    // The hit on the player or a hostage fails the level. A shot that never gets there (it ends on cover, or
    // flies on after its target died) would leave the lost level standing for ever: once every shot has ended,
    // or after kShotBackSeconds of game time, a level still running is failed here.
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
    eng::log::Info("PuzzleArea '{}': the enemies' shots back did not end the lost level; it fails now", name());
    hub->Fail();
}

void PuzzleArea::CompleteGoals() {
    goals.goalsCompleted = true;
    if (turnIsReplaying_) {
        turnIsReplaying_ = false;
        return;
    }
    Raise(onAreaСompleted, kOnAreaCompleted);
    OnAreaFinished();
    if (Stage* stage = Stage::actualStage.get()) stage->MarkSubstagesPassed();
}

void PuzzleArea::OnAreaFinished() {
    if (enableReplay)
        ReplayArea();
    else
        StopAreaAction();
}

void PuzzleArea::ReplayArea() {
    turnIsReplaying_ = true;
    turnIsRunning_ = true;
    ResetAllPuzzles();
    replayedHere_ = true;
    onAnyReplayStarted.Raise(*this);
    PlayerGunner* player = currentPlayer.get();
    if (!player) return;
    player->enableShooting = true;
    Gun* gun = player->currentGun.get();
    if (!gun) {
        eng::log::Warning("PuzzleArea '{}': the player holds no gun to replay the shot; the replay is skipped",
                          name());
        EndTurnInstant();
        return;
    }
    player->LaunchShell(&gun->lastLaunchedTrajectory);
}

void PuzzleArea::EndTurnInstant() {
    turnIsRunning_ = false;
    // The skipped replay never reaches its evaluation, which is where the replay flag is normally cleared.
    turnIsReplaying_ = false;
    StopAreaAction();
}

void PuzzleArea::StopAreaAction() {
    if (areaFinished_) return;
    areaFinished_ = true;
    PlayerGunner* player = currentPlayer.get();
    if (player) {
        player->totalKillsCount += EnemyGoalsCount();
        if (UserData* wallet = UserData::instance)
            wallet->AddMoneys(player->totalKillsCount * kMoneysPerKill, true, MoneyType::MainCurrency, 0.0f);
    }
    TimeManager::SetTimescale(1.0f);
    Stage* stage = Stage::actualStage.get();
    if (!stage) {
        eng::log::Warning("PuzzleArea '{}' finished without a stage; the level does not go on", name());
        return;
    }
    stage->FinishStageOrContinue();
    // At the level's end the result screens take over the interface themselves.
    if (replayedHere_ && !stage->isStageComplete() && User::instance && User::instance->gameIsRunning())
        onAnyRunOnAfterReplay.Raise(*this);
}

void PuzzleArea::ResetArea() {
    Raise(onAreaTurnReset, kOnAreaTurnReset);
    if (!User::instance || !User::instance->gameIsRunning()) return;
    turnIsRunning_ = true;
    ResetAllPuzzles();
    goals.allGoalsToComplete = goals.allGoals;
}

void PuzzleArea::ResetAllPuzzles() {
    // Copied: a reset may add or remove pieces.
    const auto puzzles = allAreaPuzzles;
    for (auto& p : puzzles)
        if (IPuzzle* puzzle = p.get()) puzzle->ResetPuzzle();
}

void PuzzleArea::SetResetDelay(float delay) { resetDelay = std::max(resetDelay, delay); }

int PuzzleArea::EnemyGoalsCount() const {
    int n = 0;
    for (auto& g : goals.allGoals)
        if (dynamic_cast<Enemy*>(g.get())) ++n;
    return n;
}
