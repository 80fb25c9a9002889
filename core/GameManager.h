#pragma once
// The director: turns the hub's lifecycle events into screens, transitions, level creation, music, haptics
// and advertisements. It keeps no game state; every handler runs a fixed sequence of calls.
//
// Timing: the failure screen's 1 s, the win's 0.5 s camera switch, the revive's 0.35 s and both delays of
// RestartGame run on real time (they keep their pace in slow motion and at time scale 0); the 0.1 s between
// a closed interstitial and the finish screen runs on game time. Every delayed call is linked to the
// director's object, so nothing of a dead scene fires after a reload.
//
// The result screens stand alone: when the win or the failure screen opens, the head-up display (level
// label, replay banner, pause button) fades out.
//
// Revive: the game does not open the revive offer (UIReviveScreen); a failed level goes to the failure
// screen. Should a revive come anyway, the level goes on (no pause: there is no menu to leave it) and a
// failure screen still pending is cancelled.
//
// Leaving a level: the screens ask the hub (User::RequestRestart) and the director, subscribed to the hub's
// onRestartRequested, runs RestartGame; the screens sit below the director and never name it.
//
// Lifetime: one per game scene, created after the hub; `instance` is set when created and subscribes to the
// hub at once. Main thread only.
#include "core/Singleton.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class TypeRegistry;
}

class GameManager : public Core::Singleton<GameManager> {
public:
    static constexpr float kFailScreenDelay = 1.0f;
    static constexpr float kFinishAfterAdDelay = 0.1f;
    static constexpr float kMainCameraOffDelay = 0.5f;
    static constexpr float kReviveDelay = 0.35f;
    static constexpr const char* kWinInterstitial = "ad_interstitial_level_finished";

    void OnGameInitialize();
    void OnGameRun();
    void OnGameWin();
    void OnGameLose();
    void OnPlayerRevive();
    void OnGameRestart() {}
    void ShowTranstition();
    // After `startDelay` s of real time the brand logo closes the screen (on real time when
    // fadeIgnoreTimescale); `delay` s of real time after it is in, the hub restarts the scene.
    void RestartGame(float startDelay, float delay, bool fadeIgnoreTimescale);

    void Awake() override;

private:
    void ShowFinishScreens();
    void OpenFailureScreen();
    // The failure screen's pending 1 s; a revive in between cancels it.
    eng::TweenHandle failScreenCall_;
};

// Lets the game scene name the director ("GameManager").
void RegisterDirectorTypes(eng::TypeRegistry& registry);
