#pragma once
// Our desktop publisher kit: what the phone builds get from the publisher's advertising and analytics kit,
// done locally. It is initialised once per process with a VokketConfig (the application key) and the
// advertising settings, and then
//   - answers availability per placement from the settings (available / rewarded switches), and caps
//     interstitials as a publisher's kit does: none is available until the settings' interstitialInterval
//     of real time (the engine's clock) has passed since the last one started,
//   - shows interstitials and rewarded videos on the AdCard registered with it (the card belongs to the
//     advertising implementation on the adapter's object), with the placement's countdown,
//   - keeps the banner state (there is no banner area on the desktop: showing it is only remembered),
//   - runs the rate-the-app prompt and the custom rating, opens the support page and the store address in
//     the desktop browser (BrowserOpener; logged instead when headless),
//   - keeps the privacy-consent status (settled as granted at start-up, because the desktop kit only
//     writes a local file; withdrawing stops the analytics reports, and is remembered by a marker file
//     next to the analytics file, so a later start stays withdrawn),
//   - appends the level reports to the analytics file (AnalyticsLog).
// Every close callback is called exactly once, on the main thread, from the card's Update (or at once when
// nothing can be shown). Process-wide; Shared() lives until exit. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/ADSettings.h"
#include "ads/AnalyticsLog.h"
#include "ads/BrowserOpener.h"
#include "ads/VokketConfig.h"
#include "engine/scene/Object.h"

namespace Core::Advertisement {

class AdCard;

class VokketKit {
public:
    enum class ConsentStatus { Unknown, Granted, Withdrawn };

    static VokketKit& Shared();

    void Init(const VokketConfig& config, std::shared_ptr<const ADSettings> settings, bool headless);
    bool initialized() const { return initialized_; }
    const VokketConfig& config() const { return config_; }
    const ADSettings* settings() const { return settings_.get(); }
    bool headless() const { return headless_; }

    // The card advertisements are shown on (a weak reference).
    void SetCard(AdCard* card);
    AdCard* card() const;

    bool IsInterstitialAvailable(const std::string& place, bool countdown) const;
    // Seconds of real time until the interstitial cap lets the next one start (0: it may start now).
    double InterstitialWait() const;
    bool IsRewardedAvailable(const std::string& place) const;
    // The close callback runs exactly once; a rewarded one with true only when the reward was earned.
    void ShowInterstitial(const std::string& place, std::function<void()> onClose, bool countdown);
    void ShowRewarded(const std::string& place, std::function<void(bool)> onClose);

    void ShowBanner();
    void HideBanner();
    bool bannerVisible() const { return bannerVisible_; }

    // The rate-the-app prompt: opens the store address.
    void ShowRateUs();
    // The custom rate-app operation with the player's stars (1 to 5); returns the rating kept.
    int RateApp(int rating);
    int lastRating() const { return lastRating_; }
    // The support page; `argument` is appended as a query ("?topic=<argument>") when not empty. NotAnAddress
    // when no support address is set; BrowserOpener::LastLaunch() tells later whether a browser showed it.
    BrowserOpener::Outcome ShowSupport(const std::string& argument);
    // The support address of the settings ("" before Init or when none is set).
    std::string supportAddress() const;
    BrowserOpener::Outcome OpenURL(const std::string& url);

    ConsentStatus consentStatus() const { return consent_; }
    // The marker file of a withdrawn consent (next to the analytics file).
    const std::filesystem::path& consentFile() const { return consentFile_; }
    bool IsConsentSettled() const { return consent_ != ConsentStatus::Unknown; }
    // Withdraws the consent for good; true when the withdrawal was remembered for later starts, false when
    // it holds only until the game closes (the marker could not be written, or the kit has not started).
    bool WithdrawConsent();

    void ReportLevelStarted(int level);
    void ReportLevelCompleted(int level, int score);
    void ReportLevelFailed(int level, int score);

    BrowserOpener& browser() { return browser_; }
    AnalyticsLog& analytics() { return analytics_; }

    // Back to a fresh process (tests).
    void Reset();

private:
    bool CanShow(const std::string& place, const char* what) const;
    // Availability of a placement; before Init, false with one warning per process.
    bool Available(const std::string& place) const;

    VokketConfig config_;
    std::shared_ptr<const ADSettings> settings_;
    eng::WeakRef<AdCard> card_;
    BrowserOpener browser_;
    AnalyticsLog analytics_;
    ConsentStatus consent_ = ConsentStatus::Unknown;
    std::filesystem::path consentFile_;
    bool initialized_ = false;
    bool headless_ = false;
    bool bannerVisible_ = false;
    int lastRating_ = 0;
    mutable bool warnedUninitialized_ = false;
    // The engine's real time at which the last interstitial started.
    std::optional<double> lastInterstitialAt_;
};

}  // namespace Core::Advertisement
