#pragma once
// The offline-earnings popup: coins for the time the game was closed, at the offline-earnings upgrade's rate
// (coins per minute, its GetAutoUpgradeValue), for at most 3 hours.
//
// The exit time is kept in "previous_time" (seconds since 1970-01-01 UTC as decimal text), written when the
// game is paused or quit, in the hub's save pass. Once per process start (the first game scene) the popup
// reads it: more than 10 coins open the popup, and the key is overwritten with the present time at once, so
// one absence is paid once however often the scene reloads. The popup offers the coins, or three times
// as many for a rewarded video; the video's factor is the one shown and the one paid, and only a rewarded
// video pays it (a video that fails gives the buttons back). The present comes from the engine's clock
// (the system's time at start plus the engine's real time since), so headless runs step it with their
// simulated frames. Main thread only.
#include <string>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng
class Upgrade;

class UIOfflineEarnings : public UIScreen {
public:
    static constexpr const char* kPreviousTimeKey = "previous_time";
    static constexpr const char* kOfflinePlacement = "ad_rewarded_offline_earnings";
    static constexpr float kMaxSeconds = 10800.0f;  // 3 hours
    static constexpr int kMinCoins = 10;            // more than this opens the popup
    static constexpr int kVideoFactor = 3;

    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    // The rate's upgrade; empty: the game's offline-earnings upgrade.
    eng::AssetRef<Upgrade> offlineUpgrade;
    eng::WeakRef<eng::Text> earningsText;
    eng::WeakRef<eng::Text> earningsForVideoText;
    eng::WeakRef<eng::Button> collectButton;
    eng::WeakRef<eng::Button> videoButton;
    eng::WeakRef<eng::RectTransform> rays;
    int offlineEaringsCoins = 0;

    // Coins for `secondsAway` (clamped to 0 … 3 hours) at `ratePerMinute`, to the nearest whole coin.
    static int CoinsFor(double secondsAway, float ratePerMinute);
    // The present as seconds since 1970-01-01 UTC, on the engine's clock.
    static double Now();
    // The rate per minute at the saved level of the offline upgrade.
    float RatePerMinute() const;

    // Reads "previous_time" once per process (a second call in the process does nothing), pays through the
    // popup when the absence is worth more than 10 coins and overwrites the key with `now`.
    void Initialize() { Initialize(Now()); }
    void Initialize(double now);
    void OfflineEarnings(int coins);
    // The plain coins (false) or, after a rewarded video, kVideoFactor times them (true).
    void Give(bool video);
    // Writes the present into "previous_time" (the save pass on pause and quit).
    static void StoreExitTime();

    // A new process (tests): the absence is read again.
    static void ResetProcessState() { checkedThisProcess_ = false; }

    void Awake() override;

private:
    ICurrency* Wallet() const;
    void Pay(int coins);
    void SetButtonsInteractable(bool interactable);
    void BuildScreen();
    eng::TweenHandle raysTween_, closeTween_;
    bool paid_ = false;
    static inline bool checkedThisProcess_ = false;
};
