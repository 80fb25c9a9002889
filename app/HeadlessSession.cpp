#include "app/HeadlessSession.h"

#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"

namespace app {

nlohmann::json SessionSummary::ToJson() const {
    return {{"summary", true},          {"levelsPlayed", levelsPlayed},
            {"won", won},               {"failed", failed},
            {"frames", frames},         {"simulatedSeconds", simulatedSeconds},
            {"wallSeconds", wallSeconds}};
}

HeadlessSession::HeadlessSession(eng::Engine& engine, std::ostream* events, int levelLimit)
    : engine_(engine), out_(events), levelLimit_(levelLimit) {
    classConnections_.emplace_back(
        PuzzleArea::onAnyAreaEvent.Subscribe([this](PuzzleArea& area, std::string_view name) {
            Write({{"event", std::string(name)}, {"area", area.name()}});
        }));
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Input() {
    if (hub_.get() != User::instance || wallet_.get() != UserData::instance) Attach();
    if (limitReached() && !quitSent_) {
        // One frame after the last level ended, so the director's finished/failed handlers have all run.
        quitSent_ = true;
        engine_.Quit();
    }
}

void HeadlessSession::SceneLoaded(int) { Attach(); }

void HeadlessSession::Attach() {
    if (hub_.get() != User::instance) {
        hubConnections_.clear();
        hub_ = User::instance;
        if (User* u = User::instance) {
            auto on = [this](eng::Event<>& e, const char* name) {
                hubConnections_.emplace_back(e.Subscribe([this, name] { OnLifecycle(name); }));
            };
            on(u->onGamePreInit, "onGamePreInit");
            on(u->onApplicationLoaded, "onApplicationLoaded");
            on(u->onFirstGameRun, "onFirstGameRun");
            on(u->onGameInit, "onGameInit");
            on(u->onGameRunned, "onGameRunned");
            on(u->onGameFinished, "onGameFinished");
            on(u->onGameFailed, "onGameFailed");
            on(u->onRevive, "onRevive");
            on(u->onRestart, "onRestart");
            on(u->onGamePaused, "onGamePaused");
            on(u->onGameResume, "onGameResume");
            on(u->onApplicationQuit, "onApplicationQuit");
            on(u->onApplicationSaved, "onApplicationSaved");
            hubConnections_.emplace_back(u->onApplicationPaused.Subscribe([this](bool paused) {
                Write({{"event", "onApplicationPaused"}, {"paused", paused}});
            }));
            // Class-wide, but tied to this hub's lifetime here so a new hub does not double it.
            hubConnections_.emplace_back(User::onRestartGlobal.Subscribe([this] { OnLifecycle("onRestartGlobal"); }));
        }
    }
    if (wallet_.get() != UserData::instance) {
        walletConnections_.clear();
        wallet_ = UserData::instance;
        if (UserData* w = UserData::instance) {
            walletConnections_.emplace_back(w->onMoneysChanged.Subscribe([this](MoneyType type, float) {
                UserData* wallet = wallet_.get();
                if (!wallet) return;
                const bool main = type == MoneyType::MainCurrency;
                Write({{"event", "money"},
                       {"currency", main ? "MainCurrency" : "SecondoryCurrency"},
                       {"balance", main ? wallet->moneys : wallet->secondoryMoneys},
                       {"stageMoneys", main ? wallet->currentStageMoneys : wallet->currentStageSecondoryMoneys}});
            }));
        }
    }
}

void HeadlessSession::OnLifecycle(const char* name) {
    const std::string n = name;
    if (n == "onGameRunned") ++summary_.levelsPlayed;
    if (n == "onGameFinished") ++summary_.won;
    if (n == "onGameFailed") ++summary_.failed;
    Write({{"event", n}});
    if (n == "onApplicationSaved") {
        // The save pass: every owner has just written its keys; the hub commits right after.
        UserData* w = wallet_.get();
        StageManager* s = StageManager::instance.get();
        Write({{"event", "save"},
               {"stage", s ? s->currentStageID : 0},
               {"moneys", w ? w->moneys : 0},
               {"secondoryMoneys", w ? w->secondoryMoneys : 0}});
    }
}

void HeadlessSession::Write(nlohmann::json line) {
    if (!out_) return;
    const eng::Time& t = engine_.time();
    line["frame"] = t.frameCount();
    line["time"] = t.time();
    line["realtime"] = t.realtimeSinceStartup();
    StageManager* s = StageManager::instance.get();
    line["level"] = s ? s->currentStageID : 0;
    *out_ << line.dump() << '\n';
    out_->flush();
}

SessionSummary HeadlessSession::Summary() const {
    SessionSummary s = summary_;
    s.frames = engine_.time().frameCount();
    s.simulatedSeconds = engine_.time().realtimeSinceStartup();
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    return s;
}

}  // namespace app
