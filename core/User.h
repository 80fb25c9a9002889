#pragma once
// The game state hub: the flags of the level being played, the lifecycle events every other part of the game
// subscribes to, the save pass and the restart.
//
// One hub lives in each game scene and is created first, so its `instance` is set before any other component
// of the scene subscribes to it. On its first frame it raises pre-init, application loaded, first game run
// (once per process) and init, in that order; a RunGame asked for during init (a retry starts at once) runs
// when every init handler has run. Win and Fail save before they change the flags, so the level
// manager's advance (made in a finished handler) reaches the disk at the next save. Saving raises
// onApplicationSaved, where every owner writes its keys, then commits the store in one transaction; it is
// refused until the data is loaded, so no subscriber overwrites saved values with defaults during start-up.
#include <memory>

#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Settings;
class StageManager;
class UserInput;
class Names;

class User : public eng::Component {
public:
    static User* instance;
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
    void OnDestroy() override;
    ~User() override;  // a world torn down without hooks still leaves no dangling instance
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
