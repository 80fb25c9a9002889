#pragma once
// The placement names the game's own code requests by constant (others are quoted where they are requested).
namespace Core::Advertisement {

struct AdvertisingTags {
    static constexpr const char* RewardSkipLevel = "ad_rewarded_skip_level";
    static constexpr const char* RewardGetGun = "ad_rewarded_get_gun";
    static constexpr const char* RewardGetSkin = "ad_rewarded_get_skin";
    static constexpr const char* InterstitialLevelFinished = "ad_interstitial_level_finished";
    static constexpr const char* InterstitialLevelFailed = "ad_interstitial_level_failed";
    static constexpr const char* InterstitialLevelRestarted = "ad_interstitial_level_restarted";
};

}  // namespace Core::Advertisement
