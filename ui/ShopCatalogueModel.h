#pragma once
// The skin shop's catalogue model: categories of pages of items as the catalogue gives them, the run-time
// copies of the items, and the rules on them: which items a category offers, which are owned, what a
// category falls back to when nothing usable is selected, what a page costs, how far the next level item is.
// It builds no widget and touches no store: the shop (UIShop) loads and saves it through the codec
// (ShopSaveCodec.h) and its screen (UIShopScreen.cpp) shows it.
//
// Items. A page lists item assets in slot order. When a category loads, Stock makes one copy of each asset
// (`Page::stock`, null where the asset is missing); the copies carry the run-time state (owned, videos
// watched, switched from level to video) and the shared asset is never changed. A page's copies are what it
// offers: the screen shows each one in the page's slot of the same index (the copy's `usedSlot`). Only loaded
// categories have copies, so every rule here sees loaded categories only.
//
// A few fields belong to the screen and are only carried here, because the catalogue's records hold them:
// a page's `pageUI`, a category's `categoryBackground` and `selectedSlot` (the selection, which the shop
// keeps as the slot showing the selected item). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "ui/ShopSaveCodec.h"
#include "ui/UIShopItem.h"

class UIShopPage;
class UIShopSlot;

namespace eng {
class RectTransform;
}

namespace shop_model {

struct Page {
    enum class ButtonsType { FreeSkinAD = 0, FreeMoneysAD = 1, Hidden = 2 };

    std::vector<eng::AssetRef<UIShopItem>> items;
    std::vector<int> price;
    int currentPriceID = 0;
    eng::WeakRef<UIShopPage> pageUI;
    std::string pageName;
    std::string pageFlag;
    eng::Color pageColor = eng::Color::White();
    ButtonsType buttonsType = ButtonsType::FreeSkinAD;
    // Run time: the copies of `items` the shop plays with, made when the category loads.
    std::vector<std::shared_ptr<UIShopItem>> stock;

    // price[min(currentPriceID, length − 1)]; 0 for an empty table.
    int GetActualPrice() const;
};

struct Category {
    std::vector<Page> pages;
    std::string categoryName;
    eng::WeakRef<eng::RectTransform> categoryBackground;
    bool disabled = false;
    eng::WeakRef<UIShopSlot> selectedSlot;
    bool categoryLoaded = false;
};

struct LevelItemProgress {
    std::vector<std::shared_ptr<UIShopItem>> levelItems;
    float currentProgress = 0.0f;
    float progressToAddPerStage = 0.0f;
};

using Items = std::vector<UIShopItem*>;

// ---- what exists ----
// Makes the copies of every page's items (once); a missing asset is logged and leaves a null copy.
void Stock(Category& category);
// The copies of a page, or of all the category's pages in order, in slot order (missing ones left out).
Items ItemsOf(const Page& page);
Items ItemsOf(const Category& category);
// The first copy named `name`; null: none.
UIShopItem* FindItem(const Category& category, const std::string& name);
// The copies named in `names`, in the category's order.
Items Named(const Category& category, const std::vector<std::string>& names);
// The index of the first category one of whose pages lists an asset named `name`; -1: none.
int CategoryIndexOf(const std::vector<Category>& categories, const std::string& name);

// ---- selection ----
// The name of the category's first asset with selectedByDefault, pages in order; empty: none.
std::string DefaultItemName(const Category& category);
// What the category selects when its saved selection names nothing usable: its copy selected by default,
// or else its first copy; null for a category without copies.
UIShopItem* FallbackItem(const Category& category);

// ---- owned ----
// Neither owned, nor video-only, nor level-only: what the coins can buy.
bool IsForSale(const UIShopItem& item);
std::vector<std::string> OwnedNames(const Category& category);
int OwnedCount(const Category& category);
// Every item of the page owned or (unless countVideoSlots) video-only or level-only.
bool IsPageComplete(const Page& page, bool countVideoSlots);
// Pages of loaded categories, not Hidden, priced strictly below `balance` and not complete.
int AvailablePages(const std::vector<Category>& categories, int balance);

// ---- level items ----
// Locked level-only items whose level is already passed (requiredLevelToPass < currentLevel) become video
// items needing `videos` videos; returns them.
Items SwitchPassedLevelItems(Category& category, int currentLevel, int videos);
// Of the loaded categories' level items (level-only or switched), in order of their level: the first one
// neither owned nor switched; null: none.
UIShopItem* FirstLockedLevelItem(const std::vector<Category>& categories);
// Where the player stands between the last level item passed and the next one, over the categories that
// are not disabled; none when no level item is left.
std::optional<LevelItemProgress> ProgressToNextLevelItem(const std::vector<Category>& categories,
                                                         int currentStageID);

// ---- saved state ----
// What a saved text could not mean is logged as a warning and left out; the rest is applied.
std::vector<int> PriceIndexes(const Category& category);
// Page i takes index i of what was read, for i below both counts.
void ApplyPriceIndexes(Category& category, const shop_codec::PriceIndexes& read);
// Video-only items whose count is neither 0 nor complete, with their counts.
std::vector<shop_codec::VideoCount> PartialVideoCounts(const Category& category);
// Gives each item named in `read` its count, kept within 0 … required − 1 (a complete count means an owned
// item, which a count never makes); names of no item are skipped, and a count that is no number ends the
// reading. Returns the items given a count, in the order they were given it.
Items ApplyVideoCounts(Category& category, const std::vector<shop_codec::VideoCount>& read);

}  // namespace shop_model
