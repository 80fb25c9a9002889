/*
 * Decides whether the star panel may appear, takes the choice and remembers the outcome between
 * runs. InitializeRateUs loads the counters, which IsAvailable needs, and subscribes Save to the
 * application save. Closing the panel therefore changes members alone, and they reach Prefs at the
 * next save. A tap on a star goes through SetStar, which unlocks the rate button; RateUs and the
 * close button both end in Hide, where the attempt is counted.
 */
#include "ui/UIRateUs.h"

#include <algorithm>
#include <cstdio>

#include "ads/EventsManager.h"
#include "ads/VokketKit.h"
#include "core/Settings.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/store/SavedInt.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiImage.h"
#include "levels/StageManager.h"

namespace {
std::string TimestampText(double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}
constexpr int kLevelsBeforeAsking = 2;
constexpr int kDaysBetweenAttempts = 3;
}  // namespace

void UIRateUs::Awake() {
    UIScreen::Awake();
    // Ratings start at 1, so stars[0] reports 1. The index is captured by value because the
    // handler runs long after the loop.
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (eng::UiImage* star = stars[static_cast<size_t>(i)].get())
            if (auto* b = star->GetComponent<eng::Button>())
                b->onClick.Subscribe(lifetime(), [this, i] { SetStar(i + 1); });
    if (eng::Button* b = rateUsButton.get()) b->onClick.Subscribe(this, &UIRateUs::RateUs);
    if (eng::Button* b = closeButton.get()) b->onClick.Subscribe(this, &UIRateUs::Hide);
}

void UIRateUs::InitializeRateUs() {
    if (User::instance) User::instance->onApplicationSaved.Subscribe(this, &UIRateUs::Save);
    daysPassed = eng::Prefs::GetInt(kDaysPassedKey, 0);
    timestamp = eng::Prefs::GetString(kTimeStampKey, "");
    totalCount = eng::Prefs::GetInt(kAttemptsKey, 0);
    if (daysPassed < 0 || totalCount < 0 || totalCount > kNeverAgain) {
        eng::log::Warning("UIRateUs: saved counters out of range (days {}, attempts {}); they are clamped",
                          daysPassed, totalCount);
        // A stored attempt count of 7 becomes 3, which means never ask again; a negative one
        // becomes 0.
        daysPassed = std::max(daysPassed, 0);
        totalCount = std::clamp(totalCount, 0, kNeverAgain);
    }
    // An empty stamp means no starting point is stored, so nothing has passed yet and the restart
    // branch below sets one.
    const float passed = timestamp.empty() ? 0.0f : Utilities::SecondsPassedFromTimestamp(timestamp);
    if (!timestamp.empty() && passed < 0.0f) {
        // Unreadable, or in the future (a clock set back): the days would never be counted again.
        eng::log::Warning("UIRateUs: the saved time stamp \"{}\" is unusable; counting starts again from now",
                          timestamp);
        timestamp.clear();
    }
    if (timestamp.empty()) {
        timestamp = TimestampText(Utilities::GetTimestamp());
    } else if (passed > kDaySeconds) {
        // One day at most per start, however long the absence.
        daysPassed = eng::AddSaturated(daysPassed, 1);  // a saved count: never wraps
        // The stamp moves only when a day is counted, so shorter gaps add up. With starts 10 hours
        // apart, the third one after the stamp sees 30 hours, counts one day and drops the other
        // 6.
        timestamp = TimestampText(Utilities::GetTimestamp());
    }
}

void UIRateUs::Save() {
    eng::Prefs::SetInt(kDaysPassedKey, daysPassed);
    eng::Prefs::SetString(kTimeStampKey, timestamp);
    eng::Prefs::SetInt(kAttemptsKey, totalCount);
}

bool UIRateUs::IsAvailable() const {
    if (StageManager::sessionLevelsPassedCount < kLevelsBeforeAsking) return false;
    if (totalCount >= kNeverAgain) return false;
    // The first attempt needs no waiting. After one dismissal totalCount is 1 and daysPassed is 0,
    // so three days must be counted first.
    return totalCount < 1 || daysPassed >= kDaysBetweenAttempts;
}

void UIRateUs::Show() {
    if (!IsAvailable() || isShown()) return;
    rating = 0;
    for (auto& s : stars)
        if (eng::UiImage* star = s.get()) star->color.a = 0.35f;
    if (eng::Button* b = rateUsButton.get()) b->interactable = false;
    UIScreen::Show();
}

void UIRateUs::SetStar(int index) {
    for (size_t i = 0; i < stars.size(); ++i)
        if (eng::UiImage* star = stars[i].get()) star->color.a = static_cast<int>(i) < index ? 1.0f : 0.35f;
    rating = index;
    if (eng::Button* b = rateUsButton.get()) b->interactable = true;
}

void UIRateUs::RateUs() {
    // The rating is reported whatever it is, but only five stars open the game's page. Hide must
    // come last because it zeroes rating.
    Core::Advertisement::VokketKit::Shared().RateApp(rating);
    if (rating == 5)
        if (auto settings = Settings::GetSettings(); settings && !settings->gameURL.empty())
            Core::Advertisement::VokketKit::Shared().OpenURL(settings->gameURL);
    Hide();
}

void UIRateUs::Hide() {
    // Without this check a second call would count another attempt.
    if (!isShown()) return;
    Core::EventsManager::SendEvent_rateUs("new_version", rating);
    UIScreen::Hide();
    daysPassed = 0;
    // A chosen star counts as an answer even if the close button was used. With no star the count
    // grows by one, so the third dismissal reaches kNeverAgain.
    totalCount = rating > 0 ? kNeverAgain : totalCount + 1;
    rating = 0;
}

void UIRateUs::CountAttempt() {
    daysPassed = 0;
    totalCount = rating > 0 ? kNeverAgain : totalCount + 1;
}
