#pragma once
// What a run records and when it stops: the event log (--events), the level count (--levels) and the
// summary line printed at exit. Made for headless runs; a windowed game with those options uses it too.
//
// The session is an engine module. Every game scene has a fresh hub (User) and wallet (UserData), so at
// the start of each frame it looks for the current ones and subscribes to them (scoped connections: the old
// hub's die with it). Class-wide events (PuzzleArea::onAnyAreaEvent and the others listed in the .cpp) are
// subscribed once. Each event becomes one JSON line:
//   {"event": "onGameRunned", "frame": 812, "time": 13.4, "realtime": 13.5, "level": 3, ...}
// with "event" the hub's or the area's event name exactly as the game spells it (an area's lines add "area",
// its name, and "enemies", how many of its goals are enemies), or "money" (currency,
// balance, stageMoneys), "save" (after the save pass's commit: stage, moneys, secondoryMoneys as the store
// holds them, committed), "hit"/"kill" (object, class; "replay" when a replay's
// recorded hit caused it), "ad" (kind, placement,
// outcome), "sound" (key, channel, mode, found, on: every request to the sound service), "mark" (kind "hole"
// or "blood", object, point: a mark painted by the shot), "limb" (object, part: a voxel target lost a part),
// "report" (the analytics line), "screen" (class, state "shown"/"hidden": UIScreen::onAnyScreenShown),
// "purchase" (item, price, currency, through "coins"/"video": Purchase::onAnyPurchase), and last "summary"
// (the exit figures, written by the runner).
// "frame" is Time::frameCount, "time" game time, "realtime" the real clock (simulated in headless runs, so a
// run repeats exactly under a seed), "level" the level manager's current level number (0 between scenes).
// Only the analytics kit's own "timestamp" inside a "report" is calendar time.
//
// With a level limit, once that many levels have ended (won or failed) the session quits through
// Engine::Quit at the start of the next frame, so every component sees the application quit and the hub
// saves the level manager's advance as it does on a desktop quit. Main thread only; the engine outlives it.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"

class User;
class UserData;

namespace app {

struct SessionSummary {
    int levelsPlayed = 0;  // onGameRunned
    int won = 0;           // onGameFinished
    int failed = 0;        // onGameFailed
    uint64_t frames = 0;
    double simulatedSeconds = 0.0;  // real clock of the engine (simulated when headless)
    double wallSeconds = 0.0;

    nlohmann::json ToJson() const;
};

class HeadlessSession final : public eng::EngineModule {
public:
    // `events`: where the JSON lines go (null: nowhere). `levelLimit` <= 0: no limit.
    HeadlessSession(eng::Engine& engine, std::ostream* events, int levelLimit);
    ~HeadlessSession() override;

    void Input() override;
    void SceneLoaded(int buildIndex) override;

    // Writes one line (the common fields are added) and flushes it.
    void Write(nlohmann::json line);
    int levelsEnded() const { return summary_.won + summary_.failed; }
    bool limitReached() const { return levelLimit_ > 0 && levelsEnded() >= levelLimit_; }
    // The figures so far (frames and clocks as of now).
    SessionSummary Summary() const;

private:
    void Attach();
    void OnLifecycle(const char* name);
    void OnSaveCommitted(bool committed);
    template <class Wallet>
    void SubscribeWallet(Wallet& wallet);
    // Writes a "money" line for each currency whose balance or stage amount changed since the last look.
    void PollWallet();

    eng::Engine& engine_;
    std::ostream* out_;
    int levelLimit_;
    bool quitSent_ = false;
    SessionSummary summary_;
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
    // Weak: a reloaded scene's hub may reuse the old one's address.
    eng::WeakRef<User> hub_;
    eng::WeakRef<UserData> wallet_;
    std::array<int, 4> lastWallet_{};  // moneys, secondoryMoneys, and the two stage amounts
    std::vector<eng::ScopedConnection> hubConnections_;
    std::vector<eng::ScopedConnection> walletConnections_;
    std::vector<eng::ScopedConnection> classConnections_;
};

}  // namespace app
