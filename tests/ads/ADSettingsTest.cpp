// The shipped advertising settings load through the asset service and hold a usable application key.
#include "ads/ADSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ads/AdvertisingAdapter.h"
#include "ads/AdvertisingTags.h"
#include "ads/RegisterAdsTypes.h"
#include "ads/VokketAD.h"
#include "ads/VokketApp.h"
#include "ads/VokketKit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "support/EngineTest.h"

namespace {

using Core::Advertisement::ADSettings;
using Core::Advertisement::AdvertisingTags;

// Checks the advertising settings as shipped and as the adapter uses them. The fixture registers
// the ad types before it adds the asset module, so its tests can load typed settings, while the
// store address test parses the two JSON files directly. The adapter test works in a temporary
// folder instead, with a copy of the shipped settings beside a prefab it writes itself, and
// follows one headless interstitial from request to continuation. The last test needs no engine
// and checks the duration fallback on an object filled in memory.
class ShippedSettings : public testing_support::EngineTest {
protected:
    eng::TypeRegistry registry;
    eng::Assets* assets = nullptr;
    void SetUp() override {
        RegisterAdsTypes(registry);
        assets = &engine.AddModule<eng::Assets>(SLOWSHOT_ASSETS_DIR, registry);
    }
};

TEST_F(ShippedSettings, LoadWithAnAppKeyOfSevenLowercaseLettersAndTheGamesPlacements) {
    auto s = assets->Load<ADSettings>("settings/ADSettings");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->enableAds);
    EXPECT_EQ(s->appKey.size(), 7u);
    // all_of is true for an empty string, so the length check above is what turns an empty key
    // away.
    EXPECT_TRUE(std::all_of(s->appKey.begin(), s->appKey.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_EQ(s->headlessAdDuration, 0.0f);
    for (const char* place :
         {AdvertisingTags::InterstitialLevelFinished, AdvertisingTags::InterstitialLevelFailed,
          AdvertisingTags::RewardSkipLevel, "revive_screen"}) {
        EXPECT_TRUE(s->Placement(place).available) << place;
        EXPECT_EQ(s->DurationFor(place, /*headless*/ true), 0.0f) << place;
        EXPECT_GT(s->DurationFor(place, /*headless*/ false), 0.0f) << place;
    }
    // rfind with start position 0 can match only at index 0, so this is a prefix test; an address
    // with another scheme gives npos.
    EXPECT_EQ(s->supportURL.rfind("https://", 0), 0u);
    EXPECT_EQ(s->interstitialInterval, 60.0f)
        << "one interstitial at most every minute, as publishers cap them";
}

// The rate-the-app prompt of the kit and the rate-us panel's five-star path open the same store address.
TEST_F(ShippedSettings, TheKitsStoreAddressIsTheGamesStoreAddress) {
    auto read = [](const char* file) {
        std::ifstream in(std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "settings" / file);
        // With exceptions off, a missing or broken file gives a discarded value instead of a
        // throw, and the is_object() assertions below then stop the test.
        return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    };
    const nlohmann::json ads = read("ADSettings.json");
    const nlohmann::json game = read("Settings.json");
    ASSERT_TRUE(ads.is_object());
    ASSERT_TRUE(game.is_object());
    const std::string store = ads.value("storeURL", "");
    // This also keeps the comparison below honest: if both keys were missing, two empty strings
    // would compare equal.
    EXPECT_EQ(store.rfind("https://", 0), 0u);
    EXPECT_EQ(game.value("gameURL", ""), store);
}

// The adapter object as a scene holds it, read through the registered types.
class AdvertisingTemplate : public testing_support::EngineTest {};

TEST_F(AdvertisingTemplate, AdapterAndImplementationLoadWithTheirSettingsFromData) {
    testing_support::TempDir root;
    std::filesystem::create_directories(root / "settings");
    std::filesystem::create_directories(root / "prefabs");
    std::filesystem::copy_file(std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "settings" / "ADSettings.json",
                               root / "settings" / "ADSettings.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the asset module reads it. The adapter names its field "settings", the implementation
    // "_settings".
    std::ofstream(root / "prefabs" / "advertising.json") << R"({"name": "Advertising", "components": [
        {"type": "AdvertisingAdapter", "settings": "settings/ADSettings"},
        {"type": "VokketAD", "_settings": "settings/ADSettings"}]})";
    eng::TypeRegistry registry;
    RegisterAdsTypes(registry);
    auto& assets = engine.AddModule<eng::Assets>(root.path(), registry);
    // The kit is shared by the whole process; resetting it before init drops the state an earlier
    // test left.
    Core::Advertisement::VokketKit::Shared().Reset();
    Core::Advertisement::VokketApp::init(assets.Load<ADSettings>("settings/ADSettings"), /*headless*/ true);
    ASSERT_NE(assets.Instantiate("prefabs/advertising"), nullptr);

    auto* adapter = Core::Advertisement::AdvertisingAdapter::instance.get();
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(adapter->settings.get(), nullptr);
    EXPECT_EQ(adapter->settings->appKey, Core::Advertisement::VokketKit::Shared().config().appKey);
    EXPECT_TRUE(Core::Advertisement::AdvertisingAdapter::adsEnabled());
    auto* vokket = adapter->GetComponent<Core::Advertisement::VokketAD>();
    ASSERT_NE(vokket, nullptr);
    EXPECT_EQ(Core::Advertisement::AdvertisingAdapter::advertising(), vokket);
    int hidden = 0;
    Core::Advertisement::AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished,
                                                                [&] { ++hidden; });
    // Even a 0 s card does not finish inside the request: the callback and the cleared flag come
    // with the next frame.
    EXPECT_TRUE(vokket->adPlaying);
    Frames(1);  // headless: 0 s
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(vokket->adPlaying);
}

TEST(ADSettings, PlacementDurationsFallBackToTheGlobalValues) {
    ADSettings s;
    s.adDuration = 4;
    s.headlessAdDuration = 0;
    Core::Advertisement::PlacementSettings p;
    p.duration = 7;
    s.placements["lottery"] = p;
    EXPECT_EQ(s.DurationFor("lottery", false), 7.0f);
    EXPECT_EQ(s.DurationFor("lottery", true), 0.0f);
    EXPECT_EQ(s.DurationFor("shop", false), 4.0f);
    // Negative durations mean "not set". "lottery" took its own 7 s and "shop", without an entry,
    // the global 4 s; with an entry of -1 "shop" still gets 4 s.
    p.headlessDuration = -5;
    p.duration = -1;
    s.placements["shop"] = p;
    EXPECT_EQ(s.DurationFor("shop", false), 4.0f);
}

}  // namespace
