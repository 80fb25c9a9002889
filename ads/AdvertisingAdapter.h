#pragma once
// The one way from the game to advertising: a static facade over the IAdvertising component on the
// adapter's object.
//
// When an adapter exists, its settings have enableAds set and it has an implementation, requests go to the
// implementation. Otherwise every request is answered at once as if the advertisement had run: an
// interstitial's callback is called, a rewarded callback gets true (the reward is granted). So the game
// flow never waits for or depends on advertisements.
//
// Lifetime: the first adapter created in the process registers itself as `instance`, moves its object to the
// scene root and marks it to survive scene loads; an adapter brought by a reloaded scene destroys its own
// object. Main thread only; callbacks may be missing.
#include <functional>
#include <string>

#include "ads/ADSettings.h"
#include "ads/IAdvertising.h"
#include "core/Singleton.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"

namespace Core::Advertisement {

class AdvertisingAdapter : public Singleton<AdvertisingAdapter, InstanceRule::FirstOfProcess> {
public:
    eng::AssetRef<ADSettings> settings;

    // The implementation on the adapter's object, or null.
    static IAdvertising* advertising();

    static void ShowInterstitialAd(const std::string& place, std::function<void()> onHideCallback = {});
    // Note the order: the callback first, the placement second.
    static void ShowRewardedAd(std::function<void(bool)> callback, const std::string& place);
    static void ShowBanner();
    static void HideBanner();
    static void ShowRateUs();
    // Whether an advertisement is on screen (false without an adapter).
    static bool isADPlaying();
    // An adapter exists, its settings enable ads and it has an implementation.
    static bool adsEnabled();

    // Each request once its outcome is known: kind "interstitial", "rewarded", "banner" or "rateus"; the
    // placement ("" where there is none); outcome "closed" (an interstitial was shown and closed), "none"
    // (the implementation had no interstitial to show: none available, the kit's cap, another on screen;
    // the game went on at once), "rewarded" / "skipped" (a rewarded video was watched to the end or not),
    // "shown" / "hidden" (banner, rate-us prompt) or "unavailable" (advertising is off: interstitials go on
    // at once, rewards are granted). Class-wide, for diagnostics such as the headless runner's event log.
    static eng::Event<const std::string&, const std::string&, const std::string&> onAdRequest;

    void Awake() override;
    void OnDestroy() override;

private:
    static eng::WeakRef<eng::Component> advertising_;
};

}  // namespace Core::Advertisement
