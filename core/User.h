#pragma once
// The game state hub: the flags of the level being played, the lifecycle events every other part of the game
// subscribes to, the save pass and the restart.
//
// One hub lives in each game scene and is created first, so its `instance` is set before any other component
// of the scene subscribes to it. On its first frame it raises pre-init, application loaded, first game run
// (once per process) and init, in that order; a RunGame asked for during init (a retry starts at once) runs
// when every init handler has run. Saving raises onApplicationSaved, where every owner writes its
// keys, then commits the store in one transaction and raises onSaveCommitted; it is refused until the data is
// loaded, so no subscriber overwrites saved values with defaults during start-up.
//
// Fail saves before it changes the flags. Win saves after its finished handlers have run: the level's coins
// are in the wallet before the win is declared, and the level manager's advance to the next level is made in
// a finished handler, so the one commit of the win holds both. A save before them would commit the coins
// with the old level number, and a process killed before the next save would play the won level again and
// pay it twice (a phone kills a game in the background at any moment).
#include <memory>

#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"

class Settings;
class StageManager;
class UserInput;
class Names;

class User : public Core::Singleton<User> {
public:
    // True once the first game scene of the process has started; survives scene reloads.
    static bool gameLoaded;

    // Scene-editor references.
    eng::AssetRef<Settings> settings;
    eng::WeakRef<StageManager> stageManager;
    eng::WeakRef<UserInput> userInput;
    eng::WeakRef<Names> namesDatabase;

    bool gameStarted() const { return gameStarted_; }
    bool gameIsRunning() const { return gameIsRunning_; }
    bool gameIsPaused() const { return gameIsPaused_; }
    bool gameWinned() const { return gameWinned_; }
    bool gameFailed() const { return gameFailed_; }
    bool dataLoaded() const { return dataLoaded_; }

    eng::Event<> onGamePreInit;
    eng::Event<> onApplicationLoaded;
    eng::Event<> onFirstGameRun;
    eng::Event<> onGameInit;
    eng::Event<> onGameRunned;
    eng::Event<> onGameFinished;
    eng::Event<> onGameFailed;
    eng::Event<> onRevive;
    eng::Event<> onRestart;
    // Class-wide: a subscriber that outlives the scene keeps receiving it.
    static eng::Event<> onRestartGlobal;
    // Class-wide, raised by Restart once the tweens are killed and before onRestart: what runs on game time
    // goes back to normal here (the time scale, which lives above the hub, is set back to 1).
    static eng::Event<> onPreRestart;
    // A screen asks to leave the level (RequestRestart); the director runs its restart transition.
    eng::Event<float, float, bool> onRestartRequested;
    eng::Event<> onGamePaused;
    eng::Event<> onGameResume;
    eng::Event<bool> onApplicationPaused;
    eng::Event<> onApplicationQuit;
    eng::Event<> onApplicationSaved;
    // After the save pass's commit: true when the store holds what the pass wrote, false when the commit did
    // not reach the disk (the store keeps the changes for the next one).
    eng::Event<bool> onSaveCommitted;

    void RunGame();
    void Win();
    void Fail();
    void PauseGame();
    void ResumeGame();
    void Revive();
    void Restart();
    // Raises onRestartRequested(startDelay, delay, fadeIgnoreTimescale): the director's RestartGame (the
    // screens, below the director, ask for it here).
    void RequestRestart(float startDelay, float delay, bool fadeIgnoreTimescale);
    void SaveData();
    void LoadData();
    bool InternetConnection() const;

    // The game scene's build index, reloaded by Restart.
    static constexpr int kGameSceneIndex = 1;
    // Tween pools asked for at start-up.
    static constexpr int kTweenCapacity = 1000;
    static constexpr int kSequenceCapacity = 100;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void InitGame();
    void LateInit();

    bool gameStarted_ = false;
    bool gameIsRunning_ = false;
    bool gameIsPaused_ = false;
    bool gameWinned_ = false;
    bool gameFailed_ = false;
    bool dataLoaded_ = false;
    // Init is being raised; a RunGame asked for meanwhile runs right after it.
    bool raisingInit_ = false;
    bool runAfterInit_ = false;
};
