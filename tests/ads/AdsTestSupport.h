#pragma once
// A fresh desktop kit, a UI canvas service and an advertising object for each test.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ADSettings.h"
#include "ads/AdCard.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/VokketAD.h"
#include "ads/VokketApp.h"
#include "ads/VokketKit.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"

namespace ads_test {

namespace ad = Core::Advertisement;

class AdsTest : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    std::shared_ptr<ad::ADSettings> settings = std::make_shared<ad::ADSettings>();
    eng::UiSystem* ui = nullptr;

    void SetUp() override {
        ad::VokketKit::Shared().Reset();
        ui = &engine.AddModule<eng::UiSystem>();
        settings->analyticsFile = (dir / "analytics.jsonl").string();
        settings->appKey = "abcdefg";
    }

    // Starts the kit as the application does, headless (cards count 0 s unless a placement says more).
    void InitKit() { ad::VokketApp::init(settings, true); }

    // An object with the adapter and its implementation, as the game scene holds it.
    eng::GameObject* MakeAdvertising(eng::World& w) {
        eng::World::CreationBatch batch(w);
        eng::GameObject* g = w.CreateGameObject("Advertising");
        g->AddComponent<ad::AdvertisingAdapter>()->settings = eng::AssetRef<ad::ADSettings>("test", settings);
        g->AddComponent<ad::VokketAD>()->_settings = eng::AssetRef<ad::ADSettings>("test", settings);
        return g;
    }

    ad::VokketAD* vokket() const {
        auto* a = ad::AdvertisingAdapter::instance.get();
        return a ? a->GetComponent<ad::VokketAD>() : nullptr;
    }
    ad::AdCard* card() const { return ad::VokketKit::Shared().card(); }

    void SetPlacement(const std::string& place, ad::PlacementSettings p) { settings->placements[place] = p; }
    static ad::PlacementSettings Counting(float seconds, bool available = true, bool rewarded = true) {
        ad::PlacementSettings p;
        p.available = available;
        p.rewarded = rewarded;
        p.headlessDuration = seconds;
        return p;
    }

    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

}  // namespace ads_test
