// The shipped meta-game data: every screen template loads and creates without a problem, and the catalogue
// is a real one (three categories of nine items and more, each item with its pictures and a template the
// game can create, the starting items owned and selected on a first launch).
#include <gtest/gtest.h>

#include <set>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/IconFactory.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIChestRoom.h"
#include "ui/UICounter.h"
#include "ui/UICounterManager.h"
#include "ui/UIEffects.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStagesProgress.h"

namespace {

using meta_test::MetaTest;

// Checks the shipped screens and the shop catalogue as data, so that a broken reference shows up
// here and not in play. One test places the screen templates and looks at their wired fields, the
// next walks the catalogue by category, page and item and creates each item's template, and the
// last runs a first launch on the shop. ASSERT guards what a later line dereferences or indexes,
// while EXPECT lets the walk go on, so one run can report several bad items.
TEST_F(MetaTest, EveryScreenTemplateLoadsWithItsReferencesSet) {
    UIShop* shop = Place<UIShop>("shop/screens/shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->categories.size(), 3u) << "the shop takes its categories from shop/catalogue";

    UIMoneys* moneys = Place<UIMoneys>("shop/screens/moneys");
    ASSERT_NE(moneys, nullptr);
    // Exactly one money type, which also makes the index 0 below valid.
    ASSERT_EQ(moneys->moneyTypes.size(), 1u);
    EXPECT_NE(moneys->moneyTypes[0].text.get(), nullptr);
    EXPECT_NE(moneys->moneyTypes[0].icon.get(), nullptr);

    ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
    // The effects are reached through a static pointer, which has to be set once the template has
    // been created.
    EXPECT_NE(UIEffects::instance, nullptr);

    UIKeys* keys = Place<UIKeys>("shop/screens/keys");
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->unlockedKeysIcons.size(), 3u);
    for (auto& k : keys->unlockedKeysIcons) EXPECT_NE(k.get(), nullptr);

    UIStagesProgress* path = Place<UIStagesProgress>("shop/screens/stages_progress");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->levelsPointsFill.size(), 10u);
    EXPECT_NE(path->layout.get(), nullptr);
    ASSERT_EQ(path->labels.size(), 1u);
    EXPECT_NE(path->labels[0].get(), nullptr);

    UIGiveSkin* giveSkin = Place<UIGiveSkin>("shop/screens/give_skin");
    ASSERT_NE(giveSkin, nullptr);
    EXPECT_NE(giveSkin->noThanks.get(), nullptr);
    EXPECT_NE(giveSkin->adButton.get(), nullptr);
    // Both gift screens come out of their templates inactive and stay hidden until a gift is
    // opened.
    EXPECT_FALSE(giveSkin->gameObject().activeSelf());

    UIGift* gift = Place<UIGift>("shop/screens/gift");
    ASSERT_NE(gift, nullptr);
    EXPECT_NE(gift->noThanks.get(), nullptr);
    EXPECT_NE(gift->gift.get(), nullptr);
    EXPECT_NE(gift->rubiesText.get(), nullptr);
    EXPECT_FALSE(gift->gameObject().activeSelf());

    UIChestRoom* room = Place<UIChestRoom>("shop/screens/chest_room");
    ASSERT_NE(room, nullptr);
    // Measured against the screen's own constant, so the template and the code cannot drift apart
    // unnoticed.
    EXPECT_EQ(room->chests.size(), static_cast<size_t>(UIChestRoom::kChests));
    for (auto& c : room->chests) {
        ASSERT_NE(c.get(), nullptr);
        // Compares the transforms themselves, so a chest placed deeper or beside the grid fails
        // even if it looks right on screen.
        EXPECT_EQ(c->transform().parent(), &room->chestsGrid->transform()) << "the chests fill the grid";
    }
    EXPECT_EQ(room->keysIcons.size(), 3u);
    EXPECT_FALSE(room->chestTreasures.empty());
    EXPECT_NE(room->GetKeyAD.get(), nullptr);
    EXPECT_NE(room->noThanksText.get(), nullptr);

    UICounterManager* counters = Place<UICounterManager>("shop/screens/counters");
    ASSERT_NE(counters, nullptr);
    EXPECT_TRUE(counters->timersData.empty()) << "the game runs no timer yet";
    // The shipped list is empty, so an entry of the test's own is added to see a row being made.
    CounterData entry;
    entry.timerName = "GIFT";
    entry.timerCountType = CounterData::CountType::timestamp;
    entry.timeTotal = 1800.0f;
    counters->timersData.push_back(entry);
    // Cleared before the first frame, so a true value afterwards can only come from the list's own
    // start.
    UICounterManager::countersEnabled = false;
    Frames(1);
    EXPECT_TRUE(UICounterManager::countersEnabled)
        << "the shipped list loads its saved timers when it starts";
    // Without a second argument the timer runs for its whole total: 1800 s / 60 = 30 minutes, read
    // before any time has passed.
    counters->RunTimer("GIFT");
    CounterData* gift30 = counters->Find("GIFT");
    ASSERT_NE(gift30->_UITimer.get(), nullptr);
    EXPECT_EQ(gift30->_UITimer->transform().parent(), &counters->transform()) << "rows stack in the list";
    EXPECT_EQ(gift30->_UITimer->timerTimeText->text, "30:00");
    // Ends the running timer and clears the static flag, so nothing carries over into the next
    // test.
    counters->FinishAllActiveTimers();
    UICounterManager::countersEnabled = false;
}

TEST_F(MetaTest, CatalogueHoldsWeaponsCharactersAndWearWithPicturesAndTemplates) {
    // Loaded straight from the assets, without a shop, so the checks below concern the data alone.
    std::shared_ptr<const UIShopCatalogue> catalogue = assets->Load<UIShopCatalogue>("shop/catalogue");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_EQ(catalogue->categories.size(), 3u);
    // Both arrays run parallel to the catalogue's categories and share the index c, so reordering
    // the categories means reordering these too.
    const ISkinType kinds[] = {ISkinType::item, ISkinType::character, ISkinType::wear};
    const char* names[] = {"weapons", "characters", "wear"};
    // Kept across all three categories, because the shop looks an item up by name alone: the same
    // name in two categories would be ambiguous.
    std::set<std::string> seen;
    const auto placeholder = eng::IconFactory::Get("placeholder");
    for (size_t c = 0; c < 3; ++c) {
        const UIShop::ShopCategory& category = catalogue->categories[c];
        EXPECT_EQ(category.categoryName, names[c]);
        int items = 0, defaults = 0;
        for (const UIShop::ShopPage& page : category.pages) {
            EXPECT_FALSE(page.price.empty()) << page.pageName;
            for (const auto& ref : page.items) {
                const UIShopItem* item = ref.get();
                ASSERT_NE(item, nullptr) << ref.key();
                ++items;
                if (item->selectedByDefault) ++defaults;
                // insert reports false when the name is already in the set, so the second listing
                // is the one that fails.
                EXPECT_TRUE(seen.insert(item->GetName()).second) << item->GetName() << " is listed twice";
                EXPECT_EQ(item->GetSkinType(), kinds[c]) << item->GetName();
                // The normal, locked and progress pictures are held to the same rule: present, not
                // the placeholder and 128 wide.
                for (const eng::SpritePtr& sprite :
                     {item->GetIcon(), item->GetLockedIcon(), item->GetProgressIcon()}) {
                    ASSERT_NE(sprite, nullptr) << item->GetName();
                    EXPECT_NE(sprite, placeholder) << item->GetName() << " has no picture";
                    EXPECT_EQ(sprite->width, 128) << item->GetName();
                }
                const eng::Template* prefab = item->GetPrefab().get();
                ASSERT_NE(prefab, nullptr) << item->GetName() << ": " << item->GetPrefab().key();
                EXPECT_TRUE(prefab->errors().empty())
                    << item->GetName() << ": " << (prefab->errors().empty() ? "" : prefab->errors().front());
                // The requirement is checked only where the flag is set. An item unlocked by
                // videos has to ask for at least one.
                if (item->onlyForVideo) {
                    EXPECT_GT(item->requiredWatchedVideos, 0) << item->GetName();
                }
                // The required level has to be 2 or higher, since the game begins at level 1.
                if (item->onlyForPassedLevel) {
                    EXPECT_GT(item->requiredLevelToPass, 1) << item->GetName();
                }
            }
        }
        EXPECT_GE(items, 9) << category.categoryName;
        // With no default the category would start without a selection, and with two the choice
        // would be unclear.
        EXPECT_EQ(defaults, 1) << category.categoryName << " needs exactly one starting item";
    }
    // Every weapon item's template is a gun that can fire: a muzzle and a bullet template with its bullet.
    for (const UIShop::ShopPage& page : catalogue->categories[0].pages)
        for (const auto& ref : page.items) {
            // The template is really created here, as the gun and its references can only be
            // examined on a live object.
            eng::GameObject* made = ref.get()->GetPrefab().Instantiate(nullptr);
            ASSERT_NE(made, nullptr) << ref.key();
            // The component is looked for on the root object, so a gun further down in the
            // template does not count.
            Gun* gun = made->GetComponent<Gun>();
            ASSERT_NE(gun, nullptr) << ref.key() << " is no gun";
            EXPECT_NE(gun->bulletStart.get(), nullptr) << ref.key();
            // Must hold before the next step, which creates a bullet from this reference.
            ASSERT_NE(gun->shell.get(), nullptr) << ref.key() << ": " << gun->shell.key();
            eng::GameObject* bullet = gun->shell.Instantiate(nullptr);
            ASSERT_NE(bullet, nullptr) << gun->shell.key();
            EXPECT_NE(bullet->GetComponent<SmartBullet>(), nullptr) << gun->shell.key();
            // Both objects are removed before the next item, so they do not pile up in the world
            // during the loop.
            world().Destroy(bullet);
            world().Destroy(made);
        }
    // Every character item's template is a gunner the idle stage can put at its spawn point.
    for (const UIShop::ShopPage& page : catalogue->categories[1].pages)
        for (const auto& ref : page.items) {
            eng::GameObject* made = ref.get()->GetPrefab().Instantiate(nullptr);
            ASSERT_NE(made, nullptr) << ref.key();
            EXPECT_NE(made->GetComponent<PlayerGunner>(), nullptr) << ref.key() << " is no gunner";
            world().Destroy(made);
        }
    // Every wear item's template is a model to put on.
    for (const UIShop::ShopPage& page : catalogue->categories[2].pages)
        for (const auto& ref : page.items) {
            eng::GameObject* made = ref.get()->GetPrefab().Instantiate(nullptr);
            ASSERT_NE(made, nullptr) << ref.key();
            // The mesh may sit on a child, unlike the gun and the gunner, which are expected on
            // the root.
            EXPECT_FALSE(made->GetComponentsInChildren<eng::MeshRenderer>(true).empty())
                << ref.key() << " has nothing to see";
            world().Destroy(made);
        }
    // The guns are the shooting role's gun templates; the characters start from the gunner template.
    EXPECT_EQ(catalogue->categories[0].pages[0].items[0].get()->GetPrefab().key(), "player/gun_pistol");
}

TEST_F(MetaTest, FirstLaunchWithTheShippedCatalogueOwnsAndSelectsTheStartingItems) {
    UIShop* shop = Place<UIShop>("shop/screens/shop");
    ASSERT_NE(shop, nullptr);
    // The wallet goes in before the categories are loaded, the same order as in the gift tests.
    shop->currencyInterface = &wallet;
    std::vector<std::pair<std::string, int>> chosen;
    // Subscribed before the load, because the starting items are selected and announced during it.
    shop->onItemSelected.Subscribe([&](ISkin* skin, int c) { chosen.emplace_back(skin->GetName(), c); });
    // Place watches the log only while it creates the screen. This second capture covers the load,
    // and each logged line becomes a failure of its own.
    eng::log::Capture capture;
    shop->PreloadAllCategories(1);
    for (const auto& line : capture.lines()) ADD_FAILURE() << "logged: " << line.text;
    ASSERT_NE(shop->GetSelectedItem(0), nullptr);
    // The index is the category: 0 weapons, 1 characters, 2 wear.
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_pistol");
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "gunner_default");
    EXPECT_EQ(shop->GetSelectedItem(2)->item->GetName(), "wear_cap");
    // Only the last announcement is compared: it has to be the weapon of category 0.
    EXPECT_EQ(chosen.back(), (std::pair<std::string, int>{"gun_pistol", 0}));
    // The owned names are saved with a comma after each. On a first launch the list holds the
    // starting item alone.
    EXPECT_EQ(eng::Prefs::GetString("ShopData_characters"), "gunner_default,");
    // The level items lead the skin meter from level 1 to the first of them.
    auto info = shop->GetProgressInfoForCurrentLockedItem(1);
    ASSERT_TRUE(info.has_value());
    ASSERT_FALSE(info->levelItems.empty());
    EXPECT_EQ(info->levelItems[0]->GetName(), "gunner_pilot");
    // A third per stage means that the meter fills in three stages.
    EXPECT_FLOAT_EQ(info->progressToAddPerStage, 1.0f / 3.0f);
}

}  // namespace
