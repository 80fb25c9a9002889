#pragma once
// The level reports: when it is created the handler subscribes to the game state hub and reports each
// level's start and its end (completed with score 100, failed, or failed on abandonment) to the publisher
// kit, identifying the level by the current stage's eventsNumber.
//
// One start and one end report per level run: the restart handler is silent after a win or a failure
// (the hub's flags), so only an abandoned level (home from the pause screen) reports there. A revived level
// reports its failure and later its final outcome. With the advertising settings' enabledLogs a line
// "Level started_<n>" (finished_, failed_, restarted_) is logged as well. The handler lives one game scene.
// Main thread only.
#include <functional>
#include <optional>

#include "engine/scene/Component.h"

class EventsHandler : public eng::Component {
public:
    // The engine's unscaled time at which the current level started running; recorded, not used further.
    float runGameTimeStamp = 0.0f;

    // The player's progress (0..1) when a player exists; unset or nullopt: no player, score 0. The player
    // gunner of this game reports 0.
    static std::function<std::optional<float>()> playerProgress;

    void Awake() override;

    void OnGameRunned();
    void OnGameFinished();
    void OnGameFailed();
    void OnRestart();

private:
    static int EventsNumber();
    static int FailScore();
    static bool LogsEnabled();
};
