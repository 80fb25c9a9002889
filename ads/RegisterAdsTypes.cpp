/*
 * Ties each advertising type to a name in the engine's registry and each listed data member to a
 * field name. Settings come first, as a placement record and then the ADSettings asset; after them
 * come the three components that work with those settings or report levels. The function only
 * records names and member pointers, so it reads no settings and starts nothing.
 */
#include "ads/RegisterAdsTypes.h"

#include "ads/ADSettings.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/EventsHandler.h"
#include "ads/VokketAD.h"
#include "engine/assets/TypeRegistry.h"

void RegisterAdsTypes(eng::TypeRegistry& r) {
    using namespace Core::Advertisement;
    // A member pointer is checked by the compiler but its string is not: renaming a member breaks
    // the build here, while changing a string silently changes the registered name.
    r.Record<PlacementSettings>("PlacementSettings")
        .Field("available", &PlacementSettings::available)
        .Field("rewarded", &PlacementSettings::rewarded)
        .Field("duration", &PlacementSettings::duration)
        .Field("headlessDuration", &PlacementSettings::headlessDuration);
    r.Asset<ADSettings>("ADSettings")
        .Field("mediationDebug", &ADSettings::mediationDebug)
        .Field("enableAds", &ADSettings::enableAds)
        .Field("enabledLogs", &ADSettings::enabledLogs)
        .Field("iosInterstitialAdUnitId", &ADSettings::iosInterstitialAdUnitId)
        .Field("iosRewardedAdUnitId", &ADSettings::iosRewardedAdUnitId)
        .Field("iosBannerADUnitId", &ADSettings::iosBannerADUnitId)
        .Field("androidInterstitialAdUnitId", &ADSettings::androidInterstitialAdUnitId)
        .Field("androidRewardedAdUnitId", &ADSettings::androidRewardedAdUnitId)
        .Field("androidBannerADUnitId", &ADSettings::androidBannerADUnitId)
        .Field("appKey", &ADSettings::appKey)
        .Field("supportURL", &ADSettings::supportURL)
        .Field("storeURL", &ADSettings::storeURL)
        .Field("adDuration", &ADSettings::adDuration)
        .Field("headlessAdDuration", &ADSettings::headlessAdDuration)
        .Field("interstitialInterval", &ADSettings::interstitialInterval)
        .Field("cardClosesItself", &ADSettings::cardClosesItself)
        .Field("defaultPlacement", &ADSettings::defaultPlacement)
        .Field("placements", &ADSettings::placements)
        .Field("analyticsFile", &ADSettings::analyticsFile);
    r.Component<AdvertisingAdapter>("AdvertisingAdapter").Field("settings", &AdvertisingAdapter::settings);
    // The registered name keeps the member's leading underscore. The adPlaying flag is left out,
    // being state that changes while the game runs.
    r.Component<VokketAD>("VokketAD").Field("_settings", &VokketAD::_settings);
    // The static playerProgress callback is not registered, so it has to be set from code.
    r.Component<EventsHandler>("EventsHandler").Field("runGameTimeStamp", &EventsHandler::runGameTimeStamp);
}
