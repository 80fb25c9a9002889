// Timers are entries of `timersData` (editor data); `timers` lists the running ones. An entry keeps at most
// one row: running a timer that already runs restarts its count and keeps its row. Realtime and timestamp
// timers count down on real time while the scene runs; a timestamp timer also loses the time the game was
// closed (from the stamp saved with it). Manual timers only change through ManualCountTimer.
#include "ui/UICounterManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/User.h"
#include "core/Utilities.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/tween/Tween.h"
#include "ui/MetaTweens.h"
#include "ui/UICounter.h"

// The flag is static, so one manager's InitializeTimer starts the counting in all of them. A timer
// run before that gets its row and its place in `timers`, but Update leaves it standing still.
bool UICounterManager::countersEnabled = false;

namespace {

// Empty pieces in the middle are kept, but std::getline yields none after a final separator:
// "a//b/" split at '/' gives "a", "" and "b". Empty text gives no pieces at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace

// With duplicate names the first entry wins. The result points into the storage of `timersData`,
// as do the pointers in `timers`, so entries must not be added or removed while timers run: a
// reallocation would leave these pointers dangling.
CounterData* UICounterManager::Find(const std::string& timerName) {
    for (CounterData& d : timersData)
        if (d.timerName == timerName) return &d;
    return nullptr;
}

void UICounterManager::InitializeTimer() {
    countersEnabled = true;
    LoadText(eng::Prefs::GetString(kCountersKey, ""));
    // A repeated call must not subscribe Save twice. Without a User the flag stays false, so a
    // later call can still subscribe.
    if (!subscribed_ && User::instance) {
        subscribed_ = true;
        User::instance->onApplicationSaved.Subscribe(lifetime(), [this] { Save(); });
    }
}

void UICounterManager::Start() {
    if (initializeOnStart) InitializeTimer();
}

// Reads what SaveText writes, records of the form name+seconds+stamp, each closed by '/'. Timer
// names must therefore hold neither '+' nor '/'. A bad record is skipped alone and those after it
// still load; pieces past the third are ignored.
void UICounterManager::LoadText(const std::string& text) {
    for (const std::string& record : Split(text, '/')) {
        if (record.empty()) continue;
        const std::vector<std::string> pieces = Split(record, '+');
        if (pieces.size() < 3) {
            eng::log::Warning("UICounterManager: timer record \"{}\" has fewer than 3 pieces; skipped",
                              record);
            continue;
        }
        float seconds = 0.0f;
        // std::stof throws both for text that does not start with a number and for a value out of
        // float range. Trailing characters do not make it throw: "12x" reads as 12.
        try {
            seconds = std::stof(pieces[1]);
        } catch (const std::exception&) {
            eng::log::Warning("UICounterManager: timer record \"{}\" holds no number of seconds; skipped",
                              record);
            continue;
        }
        LoadTimer(pieces[0], seconds, pieces[2]);
    }
}

void UICounterManager::LoadTimer(const std::string& timerName, float timeEstimated,
                                 const std::string& timeStamp) {
    CounterData* entry = Find(timerName);
    if (!entry) {
        eng::log::Warning("UICounterManager: no timer named \"{}\"; its saved time is dropped", timerName);
        return;
    }
    entry->timeStamp = timeStamp;
    entry->timeEstimated = timeEstimated;
    // Realtime and manual timers resume with the saved value as it is. A timestamp timer saved
    // with 300 s left and loaded 120 s later resumes at 180; loaded 500 s later it is held at 0.
    if (entry->timerCountType == CounterData::CountType::timestamp) {
        float passed = Utilities::SecondsPassedFromTimestamp(timeStamp);
        if (passed < 0.0f) {
            // A corrupt stamp or a clock set back: no time is known to have passed.
            eng::log::Warning(
                "UICounterManager: timer \"{}\" has an unusable stamp \"{}\"; no closed time is "
                "counted",
                timerName, timeStamp);
            passed = 0.0f;
        }
        entry->timeEstimated = std::max(0.0f, entry->timeEstimated - passed);
    }
    // A timer that ran out while the game was closed is still run with 0 s left, so that the next
    // Update finishes it in the usual way and its completion handler gets called.
    RunTimer(*entry);
}

void UICounterManager::RunTimer(const std::string& timerName, std::optional<float> timeEstimated) {
    CounterData* entry = Find(timerName);
    if (!entry) {
        eng::log::Warning("UICounterManager: no timer named \"{}\" to run", timerName);
        return;
    }
    // Only a missing value means the full time; an explicit 0 is kept and makes a countdown finish
    // on the next Update.
    entry->timeEstimated = timeEstimated ? *timeEstimated : entry->timeTotal;
    RunTimer(*entry);
}

// Expects `timeEstimated` to be set by the caller and does not change it. The row is looked for in
// order: the entry's live row, a copy of the template, a row built in code.
void UICounterManager::RunTimer(CounterData& timerData) {
    UICounter* row = timerData._UITimer.get();
    if (!row) {
        eng::RectTransform* parent = timersLayout.get();
        if (!parent) parent = GetComponent<eng::RectTransform>();
        eng::GameObject* made =
            timerPrefab ? timerPrefab.Instantiate(parent ? &parent->transform() : nullptr) : nullptr;
        row = made ? made->GetComponent<UICounter>() : nullptr;
        if (made && !row) {
            eng::log::Warning(
                "UICounterManager: the timer row template has no UICounter; a plain row is used");
            // Without this the unusable copy would stay in the layout beside the plain row.
            world().Destroy(made);
        }
        if (!row) row = UICounter::CreateRow(world(), parent);
        // Only a new row grows in from nothing; a restarted timer skips this block, so its row
        // does not jump.
        row->transform().SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&row->transform(), 0.9f, 0.35f).SetEase(eng::Ease::OutBack);
        timerData._UITimer = row;
    }
    row->FillTimer(&timerData);
    timerData.timerActivated = true;
    // An entry listed twice would lose the frame's time twice in Update.
    if (std::find(timers.begin(), timers.end(), &timerData) == timers.end()) timers.push_back(&timerData);
}

void UICounterManager::Update() {
    if (!countersEnabled) return;
    const float dt = world().engine()->time().unscaledDeltaTime();
    // A completion handler may run or finish other timers: walk a copy.
    const std::vector<CounterData*> running = timers;
    for (CounterData* d : running) {
        if (!d->timerActivated || d->timerCountType == CounterData::CountType::manual) continue;
        // A handler called earlier in this pass may have finished this entry, which takes it off
        // `timers` while the copy still holds it.
        if (std::find(timers.begin(), timers.end(), d) == timers.end()) continue;
        d->timeEstimated -= dt;
        // The row and the tick handler see the value before it is reset, so the last one can be
        // below zero: 0.010 s left and a frame of 0.016 s give -0.006.
        if (UICounter* row = d->_UITimer.get()) row->Refresh(d->timeEstimated);
        if (d->onTimerTick) d->onTimerTick(d->timeEstimated);
        if (d->timeEstimated <= 0.0f) FinishTimer(*d);
    }
}

// `index` is a position in `timersData`, and one out of range is ignored. The count is set, not
// added, and it rises towards `timeTotal` where the other types fall to zero: with a total of 5, a
// count of 3 only refreshes the row and 5 finishes the timer.
void UICounterManager::ManualCountTimer(float count, int index) {
    if (index < 0 || static_cast<size_t>(index) >= timersData.size()) return;
    CounterData& d = timersData[static_cast<size_t>(index)];
    d.timeEstimated = count;
    if (UICounter* row = d._UITimer.get()) row->Refresh(count);
    if (d.onTimerTick) d.onTimerTick(count);
    if (count >= d.timeTotal) FinishTimer(d);
}

// The entry is stopped, emptied and off the list before the handler runs as the last step. A
// handler may therefore call RunTimer on the same entry without this method undoing the new run
// afterwards.
void UICounterManager::FinishTimer(CounterData& timer) {
    timer.timerActivated = false;
    timer.timeEstimated = 0.0f;
    // The row of this run; a completion handler that runs the timer again gets a new one.
    UICounter* row = timer._UITimer.get();
    timer._UITimer = nullptr;
    timers.erase(std::remove(timers.begin(), timers.end(), &timer), timers.end());
    if (row) {
        row->Detach();
        // A timer shorter than the 0.35 s grow-in ends while that tween still drives the row's
        // transform.
        eng::Tween::Kill(&row->transform());
        world().Destroy(&row->gameObject());
    }
    if (timer.onTimerComplete) timer.onTimerComplete();
}

// Walks a copy because FinishTimer erases from `timers`. The flag is checked again for each entry,
// since a completion handler may already have finished a later one.
void UICounterManager::FinishAllActiveTimers() {
    const std::vector<CounterData*> running = timers;
    for (CounterData* d : running)
        if (d->timerActivated) FinishTimer(*d);
}

// All records share one stamp in whole seconds. The time left is rounded to the nearest second, so
// 89.6 is written as 90, and 0.4 as 0, which makes a countdown finish on the first Update after
// loading.
std::string UICounterManager::SaveText() const {
    const std::string stamp = std::to_string(static_cast<long long>(std::floor(Utilities::GetTimestamp())));
    std::string out;
    for (const CounterData* d : timers) {
        if (!d->timerActivated) continue;
        out += d->timerName + "+" + std::to_string(static_cast<long long>(std::lround(d->timeEstimated))) +
               "+" + stamp + "/";
    }
    return out;
}

void UICounterManager::Save() {
    // The whole value is replaced, so a timer finished since the last save drops out and is not
    // run again by the next load.
    eng::Prefs::SetString(kCountersKey, SaveText());
}

void UICounterManager::OnDestroy() {
    // The rows may outlive this component by a moment when the scene goes: they must not read the entries.
    for (CounterData& d : timersData)
        if (UICounter* row = d._UITimer.get()) row->Detach();
}
