/*
 * Records a run as one JSON object per line and keeps the counts for its closing summary. The
 * constructor subscribes to class-wide events that last the whole session, while Attach subscribes
 * to the current User and UserData objects and starts over when either is replaced. Input runs
 * each frame: it reattaches if needed, looks for wallet changes and quits the engine once the
 * level limit is reached. Handlers end in Write, which stamps the frame, the times and the level,
 * and does nothing without a stream, so the counting works with logging off.
 */
#include "app/HeadlessSession.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "ads/AdvertisingAdapter.h"
#include "ads/AnalyticsLog.h"
#include "characters/Character.h"
#include "characters/Enemy.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "core/UserData.h"
#include "effects/BulletDecals.h"
#include "effects/VoxelTarget.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "shooting/PlayerGunner.h"
#include "shooting/ShellBase.h"
#include "traps/IDestructible.h"
#include "traps/TrapBase.h"
#include "ui/Purchases.h"
#include "ui/UIScreen.h"

namespace app {

// Turns a runtime type into the short name used in the log: the name is demangled and cut after
// its last "::", so "Core::Advertisement::VokketApp" becomes "VokketApp". If demangling fails, the
// raw type name is used instead.
std::string ClassName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, so the buffer is freed here, after its text was copied
    // into the string; free accepts the null of a failed call.
    std::free(demangled);
    // The game's framework classes live in namespaces; the log names the class as the game spells it.
    if (const auto colon = out.rfind("::"); colon != std::string::npos) out = out.substr(colon + 2);
    return out;
}

// The "summary" key tells this object apart from the event lines, which carry "event" instead.
nlohmann::json SessionSummary::ToJson() const {
    return {{"summary", true},
            {"levelsPlayed", levelsPlayed},
            {"won", won},
            {"failed", failed},
            {"frames", frames},
            {"simulatedSeconds", simulatedSeconds},
            {"wallSeconds", wallSeconds}};
}

// A null stream is allowed and turns the lines off. The handlers capture this, so the session must
// stay at its address while the connections live.
HeadlessSession::HeadlessSession(eng::Engine& engine, std::ostream* events, int levelLimit)
    : engine_(engine), out_(events), levelLimit_(levelLimit) {
    classConnections_.emplace_back(
        PuzzleArea::onAnyAreaEvent.Subscribe([this](PuzzleArea& area, std::string_view name) {
            // The area's enemies (its enemy goals, dead or alive): what its completion pays for.
            int enemies = 0;
            // Null goals, goals without an object and goals whose object has no Enemy component
            // are passed over: three goals of which two are enemies give 2.
            for (auto& g : area.goals.allGoals)
                if (IGoal* goal = g.get())
                    if (eng::GameObject* obj = goal->GetGoalObject(); obj && obj->GetComponent<Enemy>())
                        ++enemies;
            Write({{"event", std::string(name)}, {"area", area.name()}, {"enemies", enemies}});
        }));
    classConnections_.emplace_back(
        ShellBase::onAnyHit.Subscribe([this](ShellBase& shell, eng::Component& target) {
            // The replay flag comes from the shell itself here, while kills, traps and broken
            // pieces ask the player's current area. The typeid calls on references give the
            // derived class, not ShellBase or Component.
            Write({{"event", "hit"},
                   {"object", target.gameObject().name()},
                   {"class", ClassName(typeid(target))},
                   {"shell", ClassName(typeid(shell))},
                   {"replay", shell.damageDisabled}});
        }));
    classConnections_.emplace_back(Character::onAnyDead.Subscribe([this](Character& dead) {
        // A replay shows the winning shot again, and its recorded hits kill the reset characters again.
        auto* gunner = Player::GetInstance<PlayerGunner>();
        // With no gunner or no current area the event counts as live, so "replay" is false, not
        // absent.
        PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
        Write({{"event", "kill"},
               {"object", dead.gameObject().name()},
               {"class", ClassName(typeid(dead))},
               {"replay", area && area->turnIsReplaying()}});
    }));
    // Traps that fire and pieces that break, with what broke them: "bullet", "blast", "body" or "trap".
    auto replaying = [] {
        // Looked up at each event, since gunner and area change with the level. The lambda
        // captures nothing and is copied into both handlers, which outlive this constructor's
        // locals.
        auto* gunner = Player::GetInstance<PlayerGunner>();
        PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
        return area && area->turnIsReplaying();
    };
    classConnections_.emplace_back(TrapBase::onAnyTrapActivated.Subscribe([this, replaying](TrapBase& trap) {
        Write({{"event", "trap"},
               {"object", trap.gameObject().name()},
               {"class", ClassName(typeid(trap))},
               {"replay", replaying()}});
    }));
    classConnections_.emplace_back(
        IDestructible::onAnyDestruct.Subscribe([this, replaying](eng::Component& piece, std::string_view by) {
            Write({{"event", "destruct"},
                   {"object", piece.gameObject().name()},
                   {"class", ClassName(typeid(piece))},
                   {"by", std::string(by)},
                   {"replay", replaying()}});
        }));
    classConnections_.emplace_back(
        BulletDecals::onAnyMark.Subscribe([this](const BulletDecals::Mark& m, eng::RenderComponent& on) {
            // The three coordinates become a JSON array, while the outer pairs become an object.
            Write({{"event", "mark"},
                   {"kind", m.blood ? "blood" : "hole"},
                   {"object", on.gameObject().name()},
                   {"point", {m.point.x, m.point.y, m.point.z}}});
        }));
    classConnections_.emplace_back(
        VoxelTarget::onAnyLimbLost.Subscribe([this](VoxelTarget& target, VoxelCharacter::VoxelBodyType part) {
            Write({{"event", "limb"},
                   {"object", target.gameObject().name()},
                   {"part", VoxelCharacter::BodyTypeName(part)}});
        }));
    classConnections_.emplace_back(
        AudioHandler::onAnySound.Subscribe([this](const AudioHandler::SoundRequest& r) {
            Write({{"event", "sound"},
                   {"key", std::string(r.key)},
                   {"channel", std::string(r.channel)},
                   {"mode", std::string(r.mode)},
                   {"found", r.found},
                   {"on", r.on}});
        }));
    classConnections_.emplace_back(Core::Advertisement::AdvertisingAdapter::onAdRequest.Subscribe(
        [this](const std::string& kind, const std::string& placement, const std::string& outcome) {
            Write({{"event", "ad"}, {"kind", kind}, {"placement", placement}, {"outcome", outcome}});
        }));
    // Screens coming up and going, and what the player got for coins or a video.
    classConnections_.emplace_back(UIScreen::onAnyScreenShown.Subscribe([this](UIScreen& screen, bool shown) {
        Write({{"event", "screen"},
               {"class", ClassName(typeid(screen))},
               {"state", shown ? "shown" : "hidden"}});
    }));
    classConnections_.emplace_back(Purchase::onAnyPurchase.Subscribe([this](const Purchase& p) {
        // Any currency other than the secondary one is written as MainCurrency.
        Write(
            {{"event", "purchase"},
             {"item", p.item},
             {"price", p.price},
             {"currency", p.currency == MoneyType::SecondoryCurrency ? "SecondoryCurrency" : "MainCurrency"},
             {"through", Purchase::ThroughName(p.through)}});
    }));
    classConnections_.emplace_back(
        Core::Advertisement::AnalyticsLog::onReport.Subscribe([this](const nlohmann::json& report) {
            Write({{"event", "report"}, {"report", report}});
        }));
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Input() {
    // Comparing identities each frame notices a hub or wallet that was created or replaced without
    // a scene load.
    if (hub_.get() != User::instance || wallet_.get() != UserData::instance) Attach();
    PollWallet();
    // The flag makes Quit run once, although this method runs again on later frames.
    if (limitReached() && !quitSent_) {
        // One frame after the last level ended, so the director's finished/failed handlers have all run.
        quitSent_ = true;
        engine_.Quit();
    }
}

// Attaching at once, instead of at the next Input, catches what the new hub raises in between.
void HeadlessSession::SceneLoaded(int) {
    Attach();
}

// Safe to repeat: each half acts only when its instance differs from the one remembered, so a
// second call adds no duplicate handlers. The hub and the wallet are compared separately because
// either may change alone.
void HeadlessSession::Attach() {
    if (hub_.get() != User::instance) {
        // The old connections go first, even when the new instance is null; in that case nothing
        // is subscribed until a hub appears.
        hubConnections_.clear();
        hub_ = User::instance;
        if (User* u = User::instance) {
            // Each handler keeps the bare character pointer, so the names passed in must outlive
            // the connection, as string literals do. The event reference is used only during the
            // subscribe call.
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
            // Handled apart from the others because this event carries a value, which goes into
            // the line.
            hubConnections_.emplace_back(u->onApplicationPaused.Subscribe([this](bool paused) {
                Write({{"event", "onApplicationPaused"}, {"paused", paused}});
            }));
            hubConnections_.emplace_back(
                u->onSaveCommitted.Subscribe([this](bool ok) { OnSaveCommitted(ok); }));
            // Class-wide, but tied to this hub's lifetime here so a new hub does not double it.
            hubConnections_.emplace_back(
                User::onRestartGlobal.Subscribe([this] { OnLifecycle("onRestartGlobal"); }));
        }
    }
    if (wallet_.get() != UserData::instance) {
        walletConnections_.clear();
        wallet_ = UserData::instance;
        if (UserData* w = UserData::instance) {
            // The balances found on attaching become the baseline and are not written, so a newly
            // loaded wallet does not look like income. This must come before subscribing, so that
            // the first announced change is compared with the right figures.
            lastWallet_ = {w->moneys, w->secondoryMoneys, w->currentStageMoneys,
                           w->currentStageSecondoryMoneys};
            SubscribeWallet(*w);
        }
    }
}

// Every change of the wallet, as it happens when the wallet announces each one; otherwise found by
// comparing the balances at each frame's start and after each announced change.
template <class Wallet>
void HeadlessSession::SubscribeWallet(Wallet& w) {
    // The check works because the wallet's type is a template parameter: the branch not taken is
    // then discarded without being compiled, so it may name an event the class lacks.
    if constexpr (requires { w.onWalletChanged.Subscribe([](MoneyType) {}); }) {
        walletConnections_.emplace_back(w.onWalletChanged.Subscribe([this](MoneyType) { PollWallet(); }));
    } else {
        walletConnections_.emplace_back(
            w.onMoneysChanged.Subscribe([this](MoneyType, float) { PollWallet(); }));
    }
}

// Writes one line for each currency whose balance or stage earnings differ from the last poll.
// Repeated calls are harmless, as an unchanged wallet writes nothing. Changes between two polls
// merge: 100 to 150 to 120 shows only 120.
void HeadlessSession::PollWallet() {
    UserData* w = wallet_.get();
    if (!w) return;
    // The order is main balance, secondary balance, main stage, secondary stage, and it must match
    // the baseline set in Attach and the indexes below.
    const std::array<int, 4> now{w->moneys, w->secondoryMoneys, w->currentStageMoneys,
                                 w->currentStageSecondoryMoneys};
    for (int secondary = 0; secondary < 2; ++secondary) {
        // From {100, 5, 20, 0} to {130, 5, 50, 0}, the first pass compares slots 0 and 2 and
        // writes 130 and 50; the second compares slots 1 and 3 and writes nothing.
        const int balance = secondary ? 1 : 0, stage = secondary ? 3 : 2;
        if (now[balance] == lastWallet_[balance] && now[stage] == lastWallet_[stage]) continue;
        Write({{"event", "money"},
               {"currency", secondary ? "SecondoryCurrency" : "MainCurrency"},
               {"balance", now[balance]},
               {"stageMoneys", now[stage]}});
    }
    // Updated only after both currencies were compared, or the second would be checked against the
    // new figures.
    lastWallet_ = now;
}

// Counts levels by event name and logs every name it gets. A level started again raises the played
// count again, so that count can exceed the number of different levels.
void HeadlessSession::OnLifecycle(const char* name) {
    // Copied to a string so that == compares the text; on bare pointers it would compare
    // addresses.
    const std::string n = name;
    if (n == "onGameRunned") ++summary_.levelsPlayed;
    if (n == "onGameFinished") ++summary_.won;
    if (n == "onGameFailed") ++summary_.failed;
    Write({{"event", n}});
}

void HeadlessSession::OnSaveCommitted(bool committed) {
    // What the save pass wrote, read back from the store after its commit: the level number to play next and
    // the balances. With `committed` false the store keeps them for its next commit.
    const eng::Store* store = eng::Prefs::Current();
    // A missing key and a missing store both give the default, so a fresh save reads as stage 1
    // with zero balances.
    auto saved = [store](const char* key, int def) { return store ? store->GetInt(key, def) : def; };
    Write({{"event", "save"},
           {"stage", saved(StageManager::kStageKey, 1)},
           {"moneys", saved(UserData::kMoneysKey, 0)},
           {"secondoryMoneys", saved(UserData::kSecondoryMoneysKey, 0)},
           {"committed", committed}});
}

// Takes the line by value so it can add its stamps to it. A stamp replaces a field of the same
// name, so events must not use "frame", "time", "realtime" or "level" themselves.
void HeadlessSession::Write(nlohmann::json line) {
    if (!out_) return;
    const eng::Time& t = engine_.time();
    line["frame"] = t.frameCount();
    line["time"] = t.time();
    line["realtime"] = t.realtimeSinceStartup();
    StageManager* s = StageManager::instance.get();
    // Level 0 stands for no stage manager, as before the first level scene.
    line["level"] = s ? s->currentStageID : 0;
    *out_ << line.dump() << '\n';
    // Flushed after each line, so a reader can follow along and a run that stops abruptly keeps
    // the lines already written.
    out_->flush();
}

// Works on a copy and reads the clocks at the time of the call, so it can be taken in mid-run
// without disturbing the counts. The simulated seconds come from the same clock as "realtime" in
// the lines; the wall time uses the steady clock, which system time changes do not move.
SessionSummary HeadlessSession::Summary() const {
    SessionSummary s = summary_;
    s.frames = engine_.time().frameCount();
    s.simulatedSeconds = engine_.time().realtimeSinceStartup();
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    return s;
}

}  // namespace app
