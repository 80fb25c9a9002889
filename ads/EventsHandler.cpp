#include "ads/EventsHandler.h"

#include <cmath>

#include "ads/ADSettings.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/VokketKit.h"
#include "core/User.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "levels/StageManager.h"

using Core::Advertisement::AdvertisingAdapter;
using Core::Advertisement::VokketKit;

std::function<std::optional<float>()> EventsHandler::playerProgress;

void EventsHandler::Awake() {
    // Subscribed when created, as every scene singleton is: the hub's first frame already runs a retried
    // level (from its init event), before any Start of the scene would have subscribed.
    User* hub = User::instance;
    if (!hub) {
        eng::log::Warning("EventsHandler: no game state hub in the scene; no level reports are made");
        return;
    }
    // Both ends live one game scene; the handlers are bound to this component's lifetime anyway, so a
    // handler destroyed on its own is never called.
    eng::WeakRef<EventsHandler> self(this);
    auto bind = [self](void (EventsHandler::*m)()) {
        return [self, m] {
            if (EventsHandler* h = self.get()) (h->*m)();
        };
    };
    hub->onGameRunned.Subscribe(lifetime(), bind(&EventsHandler::OnGameRunned));
    hub->onGameFinished.Subscribe(lifetime(), bind(&EventsHandler::OnGameFinished));
    hub->onGameFailed.Subscribe(lifetime(), bind(&EventsHandler::OnGameFailed));
    hub->onRestart.Subscribe(lifetime(), bind(&EventsHandler::OnRestart));
}

int EventsHandler::EventsNumber() {
    StageManager* m = StageManager::instance.get();
    return m ? m->currentStageData.eventsNumber : 0;
}

// Turns the progress fraction into a rounded percentage: 0.426 becomes 42.6 and is reported as 43.
// An unset function and an empty result both give 0.
int EventsHandler::FailScore() {
    if (!playerProgress) return 0;
    std::optional<float> p = playerProgress();
    return p ? static_cast<int>(std::lround(*p * 100.0f)) : 0;
}

bool EventsHandler::LogsEnabled() {
    AdvertisingAdapter* a = AdvertisingAdapter::instance;
    const Core::Advertisement::ADSettings* s = a ? a->settings.get() : nullptr;
    return s && s->enabledLogs;
}

void EventsHandler::OnGameRunned() {
    runGameTimeStamp = static_cast<float>(world().time().unscaledTime());
    const int n = EventsNumber();
    VokketKit::Shared().ReportLevelStarted(n);
    if (LogsEnabled()) eng::log::Info("Level started_{}", n);
}

void EventsHandler::OnGameFinished() {
    const int n = EventsNumber();
    VokketKit::Shared().ReportLevelCompleted(n, 100);
    if (LogsEnabled()) eng::log::Info("Level finished_{}", n);
}

void EventsHandler::OnGameFailed() {
    const int n = EventsNumber();
    VokketKit::Shared().ReportLevelFailed(n, FailScore());
    if (LogsEnabled()) eng::log::Info("Level failed_{}", n);
}

void EventsHandler::OnRestart() {
    User* hub = User::instance;
    // A won or failed level has already made its end report, and a second one here would count the
    // run twice. Without a hub neither flag can be read, and the restart is reported as a failure.
    if (hub && (hub->gameWinned() || hub->gameFailed())) return;
    const int n = EventsNumber();
    VokketKit::Shared().ReportLevelFailed(n, FailScore());
    if (LogsEnabled()) eng::log::Info("Level restarted_{}", n);
}
