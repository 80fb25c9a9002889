#pragma once
// The rate-us panel: five stars and a rate button. It may show only after two levels passed in this run of
// the application, fewer than three attempts so far, and either no attempt yet or three counted days since
// the last one (a day is counted at most once per game start). Choosing stars and closing makes it never ask
// again. The game opens it from the win screen's done button (the level restarts when it closes).
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class UiImage;
}  // namespace eng

class UIRateUs : public UIScreen {
public:
    eng::WeakRef<eng::Button> rateUsButton;
    std::vector<eng::WeakRef<eng::UiImage>> stars;
    eng::WeakRef<eng::Button> closeButton;
    int daysPassed = 0;
    std::string timestamp;
    int rating = 0;
    int totalCount = 0;
    float lastRateUsTime = 0.0f;
    std::function<void()> saveCallback;
    std::function<void()> loadCallback;

    static constexpr const char* kDaysPassedKey = "RateUs_DaysPassed";
    static constexpr const char* kTimeStampKey = "RateUs_TimeStamp";
    static constexpr const char* kAttemptsKey = "RateUs_Attempts";
    static constexpr int kNeverAgain = 3;
    static constexpr double kDaySeconds = 86400.0;

    void InitializeRateUs();
    bool IsAvailable() const;
    void Show() override;
    void Hide() override;
    void SetStar(int index);
    void RateUs();
    void CountAttempt();
    void Save();

    void Awake() override;
};
