#pragma once
// The advertising implementation of this game: forwards the adapter's requests to our desktop publisher kit
// (VokketKit) and keeps `adPlaying`, so two advertisements never run at once.
//
// adPlaying goes true when a request is handed to the kit and false after the kit's close callback has run
// the caller's callback (so a continuation that at once asks for another advertisement is refused). The
// kit shows its card on this component's object (created on first use), which is the adapter's object and
// survives scene loads. Main thread only.
#include <functional>
#include <string>

#include "ads/ADSettings.h"
#include "ads/IAdvertising.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Core::Advertisement {

class AdCard;

class VokketAD : public eng::Component, public IAdvertising {
public:
    eng::AssetRef<ADSettings> _settings;  // only enabledLogs is read
    bool adPlaying = false;

    void ShowInterstitial(const std::string& place, std::function<void()> onHide) override;
    void ShowRewarded(const std::string& place, std::function<void(bool)> onReward) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowRateUs() override;
    bool IsADPlaying() const override { return adPlaying; }
    bool isInterstitialAvailable(const std::string& place) const override;
    bool isRewardedAvailable(const std::string& place) const override;

    // The card the kit shows on (created on first use).
    AdCard* card();

private:
    bool logs() const;
    eng::WeakRef<AdCard> card_;
};

}  // namespace Core::Advertisement
