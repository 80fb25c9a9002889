#pragma once
// The publisher kit's start-up configuration. The game sets only appKey; every other field keeps these
// defaults. VokketGameConfig is the kit's sample remote-configuration record; the game does not read it.
#include <string>

namespace Core::Advertisement {

struct VokketConfig {
    std::string appKey;
    std::string interstitialUnitId, rewardedUnitId, bannerUnitId;
    std::string deviceId;
    std::string languageOverride = "en";
    int analyticsSegmentOverride = -1;
    bool testMode = false;
    bool verboseLogs = false;
    bool showBannerOnStart = false;
    bool skipConsent = false;
};

struct VokketGameConfig {
    int some_param = 0;
    float other_param = 2.0f;
    std::string string_param;
};

}  // namespace Core::Advertisement
