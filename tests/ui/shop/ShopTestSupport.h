#pragma once
// A shop on a canvas with a small catalogue built in code, a wallet double, the pointer wired to the canvas
// and the effects service, for the shop's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ADSettings.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/IAdvertising.h"
#include "core/ICurrency.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"
#include "support/FakeWallet.h"
#include "ui/RegisterShopTypes.h"
#include "ui/UIEffects.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"

namespace shop_test {

using test_support::FakeWallet;

// Rewarded videos that are answered with a fixed result.
class FixedAds : public eng::Component, public Core::Advertisement::IAdvertising {
public:
    // The answer to each rewarded request, read when the request is made, so a test can change it
    // between two videos.
    bool reward = false;
    // Counts rewarded requests only, whether or not they pay out; interstitials leave it alone.
    int shown = 0;
    // Calls back before returning, so code that waits for the advert to close goes on within the
    // same call.
    void ShowInterstitial(const std::string&, std::function<void()> onHide) override {
        if (onHide) onHide();
    }
    // The count goes up before the callback, which therefore already sees its own video included.
    void ShowRewarded(const std::string&, std::function<void(bool)> onReward) override {
        ++shown;
        if (onReward) onReward(reward);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowRateUs() override {}
    bool IsADPlaying() const override { return false; }
    bool isInterstitialAvailable(const std::string&) const override { return true; }
    bool isRewardedAvailable(const std::string&) const override { return true; }
};

// Filled by position in the catalogue, so the field order matters: {"gun_level5", false, 1, 0, 5}
// is weight 1, no videos, level 5.
struct ItemSetup {
    std::string name;
    bool byDefault = false;
    float weight = 1.0f;
    int videos = 0;  // > 0: video-only
    int level = 0;   // > 0: level-only
};

// Builds the item in memory and hands it over together with its key, such as "shop/items/gun_a".
// The two gate flags follow from the counts: videos = 2 sets onlyForVideo and asks for 2 views,
// while 0 leaves the gate off; level works the same way.
inline eng::AssetRef<UIShopItem> MakeItem(const ItemSetup& s, ISkinType type = ISkinType::item) {
    auto item = std::make_shared<UIShopItem>();
    item->name = s.name;
    item->key = "shop/items/" + s.name;
    item->skinType = type;
    item->selectedByDefault = s.byDefault;
    item->weight = s.weight;
    item->unlockedIcon = "star";
    item->onlyForVideo = s.videos > 0;
    item->requiredWatchedVideos = s.videos;
    item->onlyForPassedLevel = s.level > 0;
    item->requiredLevelToPass = s.level;
    return eng::AssetRef<UIShopItem>(item->key, item);
}

// Gives all items of the page the same skin type and keeps them in list order.
inline UIShop::ShopPage MakePage(
    const std::vector<ItemSetup>& items, std::vector<int> price,
    UIShop::ShopPage::ButtonsType type = UIShop::ShopPage::ButtonsType::FreeSkinAD,
    ISkinType skinType = ISkinType::item) {
    UIShop::ShopPage p;
    for (const ItemSetup& s : items) p.items.push_back(MakeItem(s, skinType));
    p.price = std::move(price);
    p.buttonsType = type;
    return p;
}

class ShopTest : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    // The shop gets a pointer to this wallet, so a test sets the balance here and reads what was
    // spent here.
    FakeWallet wallet;
    eng::UiSystem* ui = nullptr;
    eng::Input* input = nullptr;
    eng::RectTransform* canvasRoot = nullptr;
    // Null until the test assigns the result of MakeShop; Owns and FinishPurchase dereference it
    // unchecked.
    UIShop* shop = nullptr;
    // Name and number of each selection event, in the order raised. The name is copied because the
    // skin itself lives only as long as the shop's pages.
    std::vector<std::pair<std::string, int>> selections;

    void SetUp() override {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::Haptics>(eng::HapticsOptions{false});
        ui = &engine.AddModule<eng::UiSystem>();
        input = &engine.AddModule<eng::Input>();
        // Tap flips y with the same height of 1920, so change both together.
        input->SetScreenSize(eng::Vec2{1080.0f, 1920.0f});
        // The sink's lambdas copy this pointer and so do not depend on the fixture object.
        eng::UiSystem* u = ui;
        input->SetUiPointerSink({[u](eng::Vec2 p) { u->PointerDown(p); },
                                 [u](eng::Vec2 p) { u->PointerMove(p); },
                                 [u](eng::Vec2 p) { u->PointerUp(p); }});
        RegisterShopTypes(eng::TypeRegistry::Shared());
        canvasRoot = eng::CreateUiObject(world(), "Canvas", nullptr);
        canvasRoot->gameObject().AddComponent<eng::Canvas>();
        eng::RectTransform* fx = eng::CreateUiObject(world(), "Effects", canvasRoot);
        fx->StretchToParent();
        fx->gameObject().AddComponent<UIEffects>();
    }

    // The usual catalogue: weapons (default gun + 3 to buy on a [100, 200, 300] page, a video page),
    // characters (default + 2) and a wear category with a level item.
    static std::vector<UIShop::ShopCategory> Catalogue() {
        UIShop::ShopCategory weapons;
        weapons.categoryName = "weapons";
        weapons.pages.push_back(
            MakePage({{"gun_default", true}, {"gun_a", false, 3}, {"gun_b", false, 1}, {"gun_c", false, 2}},
                     {100, 200, 300}));
        // No default item here: one gun behind 2 videos and two behind levels 5 and 10. The level
        // guns spell out 0 videos because level is the last field.
        weapons.pages.push_back(MakePage(
            {{"gun_video", false, 1, 2}, {"gun_level5", false, 1, 0, 5}, {"gun_level10", false, 1, 0, 10}},
            {500}, UIShop::ShopPage::ButtonsType::FreeMoneysAD));
        UIShop::ShopCategory characters;
        characters.categoryName = "characters";
        // The button type equals the default and is written only to reach the skin type after it,
        // which would otherwise be item.
        characters.pages.push_back(MakePage({{"hero", true}, {"ninja"}, {"cowboy"}}, {150},
                                            UIShop::ShopPage::ButtonsType::FreeSkinAD, ISkinType::character));
        UIShop::ShopCategory wear;
        wear.categoryName = "wear";
        wear.pages.push_back(MakePage({{"cap", true}, {"hat"}}, {100}, UIShop::ShopPage::ButtonsType::Hidden,
                                      ISkinType::wear));
        // This order fixes the category indexes: 0 weapons, 1 characters, 2 wear.
        return {weapons, characters, wear};
    }

    UIShop* MakeShop(std::vector<UIShop::ShopCategory> categories, int stage = 1, bool open = false) {
        eng::RectTransform* r = nullptr;
        UIShop* s = nullptr;
        {
            // The wallet and the categories are set while the batch is open; the scope closes it
            // before the shop is subscribed to and preloaded.
            eng::World::CreationBatch batch(world());
            r = eng::CreateUiObject(world(), "Shop", canvasRoot);
            r->StretchToParent();
            r->gameObject().AddComponent<eng::CanvasGroup>();
            s = r->gameObject().AddComponent<UIShop>();
            s->currencyInterface = &wallet;
            s->categories = std::move(categories);
        }
        // Subscribed before preloading, so a selection raised during the preload is recorded too.
        s->onItemSelected.Subscribe(
            [this](ISkin* skin, int c) { selections.emplace_back(skin->GetName(), c); });
        s->PreloadAllCategories(stage);
        // Hidden only after the preload, so a closed shop has been through the same preparation as
        // an open one.
        if (!open) r->gameObject().SetActive(false);
        return s;
    }

    // Climbs the parents starting at the object itself, so the root counts as inside itself.
    static bool IsInside(const eng::GameObject* object, const eng::GameObject* root) {
        for (const eng::Transform* t = &object->transform(); t; t = t->parent())
            if (&t->gameObject() == root) return true;
        return false;
    }

    // Presses the centre of a widget through the canvas hit test and steps until the click is delivered.
    // Like a player, it waits (at most 2 s) until the widget is there to be touched: pages pop their slots
    // in, buttons grow in and take presses once in view for the interface's reaction time. Whatever the hit
    // test finds then is what gets the press.
    void Tap(eng::Component* target) {
        ASSERT_NE(target, nullptr);
        auto* rect = target->gameObject().GetComponent<eng::RectTransform>();
        ASSERT_NE(rect, nullptr);
        for (int i = 0; i < 120; ++i) {
            ui->Layout();
            const eng::Graphic* hit = ui->Raycast(rect->LocalToScreen(rect->rect().center()));
            // A button takes a press once it has been in view for the interface's reaction time.
            const auto* button = target->gameObject().GetComponentInParent<eng::Selectable>();
            if (hit && IsInside(&hit->gameObject(), &target->gameObject()) &&
                (!button || button->AcceptsPress() || button->AcceptsRefusedPress()))
                break;
            Frames(1);
        }
        ui->Layout();
        const eng::Vec2 topLeft = rect->LocalToScreen(rect->rect().center());
        const eng::Vec2 bottomLeft{topLeft.x, 1920.0f - topLeft.y};
        eng::ScriptedPointer pointer(*input);
        const uint64_t now = time().frameCount() + 1;
        pointer.At(now).Tap(bottomLeft);
        Frames(3);
    }

    // False also when the shop has no slot of that name, so a mistyped name reads as not owned.
    bool Owns(const std::string& name) const {
        UIShopSlot* s = shop->GetItemSlot(name);
        return s && s->item->unlocked;
    }

    // Lets the pick animation of a purchase run to its end (a few seconds of real time at most).
    void FinishPurchase() {
        // The limit of 600 frames keeps a pick that never ends from hanging the test; the loop
        // then just stops, without a failure.
        for (int i = 0; i < 600 && shop->isRunning; ++i) Frames(1);
    }
};

}  // namespace shop_test
