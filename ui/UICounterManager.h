#pragma once
// A list of timers: real-time countdowns, countdowns that also run while the game is closed (timestamps),
// and manual counts. Running timers are saved under "UICounters" on the hub's save pass and loaded by
// InitializeTimer. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIScreen.h"

class UICounter;

struct CounterData {
    enum class CountType { realtime = 0, timestamp = 1, manual = 2 };

    bool timerActivated = false;
    std::string timerName;
    std::string timerIcon = "gear";
    std::string timerBackground = "panel";
    CountType timerCountType = CountType::realtime;
    float timeTotal = 0.0f;
    float timeEstimated = 0.0f;
    std::string timeStamp;
    std::function<void(float)> onTimerTick;
    std::function<void()> onTimerComplete;
    eng::WeakRef<UICounter> _UITimer;
};

class UICounterManager : public UIScreen {
public:
    static bool countersEnabled;

    eng::WeakRef<eng::RectTransform> timersLayout;
    eng::AssetRef<eng::Template> timerPrefab;
    std::vector<CounterData> timersData;
    std::vector<CounterData*> timers;
    // Load the saved timers and save them on the hub's save pass from the scene's start on (the shipped list
    // does; a list set up by code calls InitializeTimer itself).
    bool initializeOnStart = false;

    static constexpr const char* kCountersKey = "UICounters";

    void InitializeTimer();
    void RunTimer(const std::string& timerName, std::optional<float> timeEstimated = std::nullopt);
    void RunTimer(CounterData& timerData);
    void LoadTimer(const std::string& timerName, float timeEstimated, const std::string& timeStamp);
    void ManualCountTimer(float count, int index);
    void FinishTimer(CounterData& timer);
    void FinishAllActiveTimers();
    CounterData* Find(const std::string& timerName);
    std::string SaveText() const;
    void LoadText(const std::string& text);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Save();
    bool subscribed_ = false;
};
