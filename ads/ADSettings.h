#pragma once
// The advertising settings asset (assets/settings/ADSettings.json): the master switch, the log switch, the
// publisher's unit identifiers (kept for the phone builds, not read here) and what our desktop publisher kit
// needs: the application key it is initialised with and, per placement, whether an advertisement is
// available, whether watching it earns the reward and how long its card counts down.
//
// A placement the table does not name uses `defaultPlacement`. Durations below zero mean "use the global
// value": adDuration in a window, headlessAdDuration (0 s) in headless runs, so headless games never wait
// on an advertisement. Interstitials are capped as a publisher's kit caps them: at most one starts in any
// `interstitialInterval` seconds of real time (a request inside the interval is answered as "none to show";
// rewarded videos are never capped). Plain data; shared read-only by everyone who loads it. Main thread only.
#include <map>
#include <string>

#include "engine/assets/DataAsset.h"

namespace Core::Advertisement {

struct PlacementSettings {
    bool available = true;           // false: the kit reports no advertisement for the placement
    bool rewarded = true;            // false: a rewarded card runs but its close reports no reward
    float duration = -1.0f;          // seconds of real time in a window; < 0: ADSettings::adDuration
    float headlessDuration = -1.0f;  // seconds of real time headless; < 0: ADSettings::headlessAdDuration
};

class ADSettings : public eng::DataAsset {
public:
    bool mediationDebug = false;  // not read by the game
    bool enableAds = true;
    bool enabledLogs = false;
    // Unit identifiers of the phone kits; not read by the game (the kit is configured by its key).
    std::string iosInterstitialAdUnitId, iosRewardedAdUnitId, iosBannerADUnitId;
    std::string androidInterstitialAdUnitId, androidRewardedAdUnitId, androidBannerADUnitId;

    // The application key issued by the publisher (seven lowercase letters).
    std::string appKey;
    // Where the kit's support page and the rate-the-app prompt send the player.
    std::string supportURL;
    std::string storeURL;
    float adDuration = 5.0f;
    float headlessAdDuration = 0.0f;
    // The least real time, in seconds, from the start of one interstitial to the start of the next; 0 or
    // less: no cap.
    float interstitialInterval = 60.0f;
    // Whether a card closes by itself when its countdown ends (false: it waits for its close button).
    bool cardClosesItself = true;
    PlacementSettings defaultPlacement;
    std::map<std::string, PlacementSettings> placements;
    // Overrides the analytics file (empty: $XDG_DATA_HOME/slowshot/analytics.jsonl).
    std::string analyticsFile;

    const PlacementSettings& Placement(const std::string& place) const {
        auto it = placements.find(place);
        return it == placements.end() ? defaultPlacement : it->second;
    }
    // The card's countdown for a placement.
    float DurationFor(const std::string& place, bool headless) const {
        const PlacementSettings& p = Placement(place);
        float d = headless ? (p.headlessDuration >= 0 ? p.headlessDuration : headlessAdDuration)
                           : (p.duration >= 0 ? p.duration : adDuration);
        return d > 0 ? d : 0.0f;
    }
};

}  // namespace Core::Advertisement
