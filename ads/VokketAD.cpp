/*
 * Passes advertisement requests on to the shared kit and guards them with adPlaying. A show
 * request is refused at once if the placement is unavailable or an advertisement is running;
 * otherwise the flag goes up, the card is registered and the kit gets a wrapped callback that
 * lowers the flag again. Banner, rating and availability calls go straight through.
 */
#include "ads/VokketAD.h"

#include <utility>

#include "ads/AdCard.h"
#include "ads/VokketKit.h"
#include "engine/core/Log.h"

namespace Core::Advertisement {

bool VokketAD::logs() const {
    const ADSettings* s = _settings.get();
    return s && s->enabledLogs;
}

AdCard* VokketAD::card() {
    // The reference is weak, so this also makes a new card when the earlier one is gone.
    if (!card_) card_ = AdCard::Create(gameObject());
    return card_.get();
}

void VokketAD::ShowInterstitial(const std::string& place, std::function<void()> onHide) {
    VokketKit& kit = VokketKit::Shared();
    if (!kit.IsInterstitialAvailable(place, false) || adPlaying) {
        if (onHide) onHide();
        return;
    }
    if (logs()) eng::log::Info("show inter:{}", place);
    // Must be set before the kit call: the kit may run the close callback inside that call, and
    // setting the flag afterwards would leave it true for good.
    adPlaying = true;
    // Registered before every show, because the kit refuses to show anything without a live card.
    kit.SetCard(card());
    kit.ShowInterstitial(
        place,
        [self = eng::WeakRef<VokketAD>(this), cb = std::move(onHide)] {
            if (cb) cb();
            // The component is looked up only after the caller's callback, which may have
            // destroyed it; the weak reference then yields null and the flag is left alone.
            if (VokketAD* ad = self.get()) ad->adPlaying = false;
        },
        false);
}

void VokketAD::ShowRewarded(const std::string& place, std::function<void(bool)> onReward) {
    VokketKit& kit = VokketKit::Shared();
    if (!kit.IsRewardedAvailable(place) || adPlaying) {
        // A refused request reports false, so no reward is granted for a video that never ran.
        if (onReward) onReward(false);
        return;
    }
    if (logs()) eng::log::Info("show reward:{}", place);
    adPlaying = true;
    kit.SetCard(card());
    kit.ShowRewarded(place, [self = eng::WeakRef<VokketAD>(this), cb = std::move(onReward)](bool result) {
        if (cb) cb(result);
        if (VokketAD* ad = self.get()) ad->adPlaying = false;
    });
}

void VokketAD::ShowBanner() {
    VokketKit::Shared().ShowBanner();
}
void VokketAD::HideBanner() {
    VokketKit::Shared().HideBanner();
}
void VokketAD::ShowRateUs() {
    VokketKit::Shared().ShowRateUs();
}

// Does not look at adPlaying, so true does not promise that a show request made now will be
// accepted.
bool VokketAD::isInterstitialAvailable(const std::string& place) const {
    return VokketKit::Shared().IsInterstitialAvailable(place, false);
}

bool VokketAD::isRewardedAvailable(const std::string& place) const {
    return VokketKit::Shared().IsRewardedAvailable(place);
}

}  // namespace Core::Advertisement
