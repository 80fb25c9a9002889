#include "core/User.h"

#include "engine/platform/Network.h"
#include "engine/scene/Engine.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"

bool User::gameLoaded = false;
eng::Event<> User::onRestartGlobal;
eng::Event<> User::onPreRestart;

void User::Awake() {
    InitGame();
}

void User::InitGame() {
    ClaimInstance();
    if (auto* e = eng::Engine::TryCurrent()) e->SetTargetFrameRate(60);
    if (auto* tweens = eng::TweenManager::Current()) tweens->SetCapacity(kTweenCapacity, kSequenceCapacity);
}

void User::Start() {
    LateInit();
}

void User::LateInit() {
    onGamePreInit.Raise();
    onApplicationLoaded.Raise();
    dataLoaded_ = true;
    if (!gameLoaded) {
        gameLoaded = true;
        onFirstGameRun.Raise();
    }
    // A retried level is run from the director's init handler. Its run waits until every init handler has
    // had its turn, so no subscriber sees the level run before the init that builds it.
    raisingInit_ = true;
    onGameInit.Raise();
    raisingInit_ = false;
    if (runAfterInit_) {
        runAfterInit_ = false;
        RunGame();
    }
}

void User::RunGame() {
    if (raisingInit_) {
        runAfterInit_ = true;
        return;
    }
    if (gameIsRunning_) return;
    gameStarted_ = true;
    gameIsRunning_ = true;
    onGameRunned.Raise();
}

void User::Win() {
    if (!gameIsRunning_ || gameWinned_) return;
    gameIsRunning_ = false;
    gameWinned_ = true;
    onGameFinished.Raise();
    // After the finished handlers: the level manager's advance goes to disk in the same commit as the coins.
    SaveData();
}

void User::Fail() {
    if (!gameIsRunning_ || gameFailed_) return;
    SaveData();
    gameIsRunning_ = false;
    gameFailed_ = true;
    onGameFailed.Raise();
}

void User::PauseGame() {
    if (gameIsPaused_) return;
    // Clearing the running flag makes Win and Fail do nothing while paused.
    gameIsRunning_ = false;
    gameIsPaused_ = true;
    onGamePaused.Raise();
}

void User::ResumeGame() {
    if (!gameIsPaused_) return;
    gameIsRunning_ = true;
    gameIsPaused_ = false;
    onGameResume.Raise();
}

void User::Revive() {
    gameIsRunning_ = true;
    // Without this reset a second Fail after a revive would be ignored.
    gameFailed_ = false;
    onRevive.Raise();
}

void User::Restart() {
    if (auto* tweens = eng::TweenManager::Current()) tweens->KillAll();
    onPreRestart.Raise();
    onRestart.Raise();
    onRestartGlobal.Raise();
    SaveData();
    if (auto* e = eng::Engine::TryCurrent()) e->scenes().LoadScene(kGameSceneIndex);
}

void User::RequestRestart(float startDelay, float delay, bool fadeIgnoreTimescale) {
    onRestartRequested.Raise(startDelay, delay, fadeIgnoreTimescale);
}

void User::SaveData() {
    if (!dataLoaded_) return;
    onApplicationSaved.Raise();
    // A commit that fails is reported by the store (once for a store that cannot be written at all).
    onSaveCommitted.Raise(eng::Prefs::Save());
}

void User::LoadData() {
    onApplicationLoaded.Raise();
    dataLoaded_ = true;
}

bool User::InternetConnection() const {
    return eng::Network::IsReachable();
}

void User::OnApplicationPause(bool paused) {
    // Raised for both pause and return, but just the pause saves. Handlers run first so their
    // changes are part of the save.
    onApplicationPaused.Raise(paused);
    if (paused) SaveData();
}

void User::OnApplicationQuit() {
    onApplicationQuit.Raise();
    SaveData();
}
