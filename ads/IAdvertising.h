#pragma once
// The advertising implementation behind AdvertisingAdapter: a component on the adapter's own object.
// Every callback is called exactly once, on the main thread (possibly later, possibly at once); a missing
// callback is allowed. Main thread only.
#include <functional>
#include <string>

namespace Core::Advertisement {

class IAdvertising {
public:
    virtual ~IAdvertising() = default;
    virtual void ShowInterstitial(const std::string& place, std::function<void()> onHide) = 0;
    virtual void ShowRewarded(const std::string& place, std::function<void(bool)> onReward) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowRateUs() = 0;
    virtual bool IsADPlaying() const = 0;
    virtual bool isInterstitialAvailable(const std::string& place) const = 0;
    virtual bool isRewardedAvailable(const std::string& place) const = 0;
};

}  // namespace Core::Advertisement
