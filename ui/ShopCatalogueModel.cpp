/*
 * Applies the shop's rules to categories, pages and items. Stock comes first: it fills each page
 * with private item copies, and ItemsOf hands out plain pointers to them for most of the lookups,
 * counts and state changes below. CategoryIndexOf and DefaultItemName read the listed assets
 * instead, so they also answer for a category that has not been stocked. Level items pass through
 * one sorted list that both progress queries share. The last functions move price indexes and
 * video counts between the catalogue and the codec's structures.
 */
#include "ui/ShopCatalogueModel.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace shop_model {

namespace {

// Switching an item to video clears onlyForPassedLevel, so the second flag is what keeps it among
// the level items and lets it still mark a passed level.
bool IsLevelItem(const UIShopItem& item) {
    return item.onlyForPassedLevel || item.switchedFromLevelToVideo;
}

using Shared = std::vector<std::shared_ptr<UIShopItem>>;

// The level items of the categories `take` accepts, in order of their level (stable).
template <class Take>
Shared LevelItemsByLevel(const std::vector<Category>& categories, Take take) {
    Shared items;
    for (const Category& c : categories) {
        if (!take(c)) continue;
        for (const Page& page : c.pages)
            for (const auto& item : page.stock)
                if (item && IsLevelItem(*item)) items.push_back(item);
    }
    // Stability matters for items of equal level: they keep catalogue order, which decides the one
    // FirstLockedLevelItem returns.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a->requiredLevelToPass < b->requiredLevelToPass;
    });
    return items;
}

}  // namespace

int Page::GetActualPrice() const {
    if (price.empty()) return 0;
    const int last = static_cast<int>(price.size()) - 1;
    // Only the lookup is clamped, the stored index stays as it is. With three prices, an index of
    // 5 reads price[2] and a negative one reads price[0].
    return price[static_cast<size_t>(std::clamp(currentPriceID, 0, last))];
}

// ---------------------------------------------------------------------------------------------------------
// What exists

void Stock(Category& category) {
    for (size_t p = 0; p < category.pages.size(); ++p) {
        Page& page = category.pages[p];
        // A page that already has copies is left alone, so stocking again does not wipe owned
        // flags or watched videos.
        if (!page.stock.empty()) continue;
        for (const eng::AssetRef<UIShopItem>& ref : page.items) {
            const UIShopItem* asset = ref.get();
            if (!asset) {
                eng::log::Error(
                    "UIShop: item \"{}\" of page {} of \"{}\" could not be loaded; its slot stays empty",
                    ref.key(), p, category.categoryName);
                // The null keeps stock[i] in step with items[i]; skipping the entry would shift
                // all later items to the wrong slot.
                page.stock.push_back(nullptr);
                continue;
            }
            auto copy = std::make_shared<UIShopItem>(*asset);
            // The copy starts out attached to no slot, whatever the asset holds.
            copy->usedSlot = nullptr;
            page.stock.push_back(std::move(copy));
        }
    }
}

// The pointers are owned by page.stock and are valid only while it holds the copies. Nulls are
// dropped, so a position in this list is not a slot index.
Items ItemsOf(const Page& page) {
    Items items;
    for (const auto& item : page.stock)
        if (item) items.push_back(item.get());
    return items;
}

Items ItemsOf(const Category& category) {
    Items items;
    for (const Page& page : category.pages)
        for (const auto& item : page.stock)
            if (item) items.push_back(item.get());
    return items;
}

UIShopItem* FindItem(const Category& category, const std::string& name) {
    for (UIShopItem* item : ItemsOf(category))
        if (item->GetName() == name) return item;
    return nullptr;
}

// Walks the items rather than the names, so a name listed twice adds nothing twice, and unknown
// names are simply ignored.
Items Named(const Category& category, const std::vector<std::string>& names) {
    Items items;
    for (UIShopItem* item : ItemsOf(category))
        if (std::find(names.begin(), names.end(), item->GetName()) != names.end()) items.push_back(item);
    return items;
}

int CategoryIndexOf(const std::vector<Category>& categories, const std::string& name) {
    for (size_t c = 0; c < categories.size(); ++c)
        for (const Page& page : categories[c].pages)
            for (const auto& ref : page.items)
                if (const UIShopItem* asset = ref.get(); asset && asset->name == name)
                    return static_cast<int>(c);
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Selection

std::string DefaultItemName(const Category& category) {
    for (const Page& page : category.pages)
        for (const auto& ref : page.items)
            if (const UIShopItem* asset = ref.get(); asset && asset->selectedByDefault) return asset->name;
    return "";
}

// Looks through all copies for a default before settling for the first, so a default on a later
// page wins over an ordinary item on page one.
UIShopItem* FallbackItem(const Category& category) {
    const Items items = ItemsOf(category);
    for (UIShopItem* item : items)
        if (item->selectedByDefault) return item;
    return items.empty() ? nullptr : items.front();
}

// ---------------------------------------------------------------------------------------------------------
// Owned

bool IsForSale(const UIShopItem& item) {
    return !item.onlyForVideo && !item.onlyForPassedLevel && !item.unlocked;
}

std::vector<std::string> OwnedNames(const Category& category) {
    std::vector<std::string> names;
    for (const UIShopItem* item : ItemsOf(category))
        if (item->unlocked) names.push_back(item->GetName());
    return names;
}

int OwnedCount(const Category& category) {
    const Items items = ItemsOf(category);
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const UIShopItem* i) { return i->unlocked; }));
}

bool IsPageComplete(const Page& page, bool countVideoSlots) {
    // A page without copies falls through the loop and counts as complete, so AvailablePages
    // leaves it out.
    for (const UIShopItem* item : ItemsOf(page)) {
        if (item->unlocked) continue;
        if (!countVideoSlots && (item->onlyForVideo || item->onlyForPassedLevel)) continue;
        return false;
    }
    return true;
}

int AvailablePages(const std::vector<Category>& categories, int balance) {
    int count = 0;
    for (const Category& c : categories) {
        if (!c.categoryLoaded) continue;
        for (const Page& page : c.pages) {
            if (page.buttonsType == Page::ButtonsType::Hidden) continue;
            // The comparison is strict: a price of 100 needs a balance of at least 101, and a page
            // with an empty price table needs at least 1.
            if (page.GetActualPrice() < balance && !IsPageComplete(page, false)) ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------------
// Level items

Items SwitchPassedLevelItems(Category& category, int currentLevel, int videos) {
    Items switched;
    for (UIShopItem* item : ItemsOf(category)) {
        // An item requiring level 5 switches once currentLevel is 6. The flags set below make a
        // repeated call skip it, so an item is returned only by the call that switched it.
        if (item->unlocked || !item->onlyForPassedLevel || item->requiredLevelToPass >= currentLevel)
            continue;
        item->onlyForPassedLevel = false;
        item->switchedFromLevelToVideo = true;
        item->onlyForVideo = true;
        item->requiredWatchedVideos = videos;
        switched.push_back(item);
    }
    return switched;
}

UIShopItem* FirstLockedLevelItem(const std::vector<Category>& categories) {
    // The sorted list is temporary, but the returned pointer outlives it because the page's stock
    // shares ownership of the item.
    for (const auto& item : LevelItemsByLevel(categories, [](const Category& c) { return c.categoryLoaded; }))
        if (!item->unlocked && !item->switchedFromLevelToVideo) return item.get();
    return nullptr;
}

// Fills a meter that runs from the last passed item's level to the next pending one's. With passed
// level 4, pending level 8 and stage 7, done is 6, so the progress is (6 - 4) / 4 = 0.5 and each
// stage adds 0.25.
std::optional<LevelItemProgress> ProgressToNextLevelItem(const std::vector<Category>& categories,
                                                         int currentStageID) {
    // Both lists inherit the level order, so passed.back() has the highest passed level and
    // pending.front() the lowest pending one.
    Shared passed, pending;
    for (const auto& item : LevelItemsByLevel(categories, [](const Category& c) { return !c.disabled; }))
        (item->unlocked || item->switchedFromLevelToVideo ? passed : pending).push_back(item);
    if (pending.empty()) return std::nullopt;
    // With nothing passed yet the span starts at level 0.
    const int prev = passed.empty() ? 0 : passed.back()->requiredLevelToPass;
    const int target = pending.front()->requiredLevelToPass;
    LevelItemProgress info;
    // Several items may wait at the same level; all of them are reported together.
    for (const auto& item : pending)
        if (item->requiredLevelToPass == target) info.levelItems.push_back(item);
    const float done = static_cast<float>(currentStageID - 1);
    // Guards the division. The other branch also covers a pending item below the last passed one,
    // such as target 5 with prev 8 after the higher item was unlocked first.
    if (target > prev) {
        info.currentProgress = std::clamp((done - prev) / static_cast<float>(target - prev), 0.0f, 1.0f);
        info.progressToAddPerStage = 1.0f / static_cast<float>(target - prev);
    } else {
        // Two level items at the same level, one of them passed: the span is empty, the meter completes.
        info.currentProgress = done >= static_cast<float>(target) ? 1.0f : 0.0f;
        info.progressToAddPerStage = 1.0f;
    }
    return info;
}

// ---------------------------------------------------------------------------------------------------------
// Saved state

std::vector<int> PriceIndexes(const Category& category) {
    // One entry per page, in page order, because ApplyPriceIndexes matches the values back by
    // position alone.
    std::vector<int> indexes;
    for (const Page& page : category.pages) indexes.push_back(page.currentPriceID);
    return indexes;
}

void ApplyPriceIndexes(Category& category, const shop_codec::PriceIndexes& read) {
    // Pages beyond the saved list keep their current index, and surplus saved values are ignored.
    const size_t n = std::min(category.pages.size(), read.indexes.size());
    for (size_t i = 0; i < n; ++i) category.pages[i].currentPriceID = read.indexes[i];
    // A broken text is reported only when it left some page without a value; a bad piece after
    // enough good ones passes silently.
    if (read.broken && read.indexes.size() < category.pages.size())
        eng::log::Warning("Import page prices failed");
}

std::vector<shop_codec::VideoCount> PartialVideoCounts(const Category& category) {
    std::vector<shop_codec::VideoCount> counts;
    for (const UIShopItem* item : ItemsOf(category))
        if (item->onlyForVideo && item->videosWatched != 0 &&
            item->videosWatched != item->requiredWatchedVideos)
            counts.push_back({item->GetName(), item->videosWatched});
    return counts;
}

Items ApplyVideoCounts(Category& category, const std::vector<shop_codec::VideoCount>& read) {
    Items given;
    for (const shop_codec::VideoCount& entry : read) {
        UIShopItem* item = FindItem(category, entry.name);
        // This check precedes the count check, so an unknown name with an unreadable count is
        // skipped and does not end the loop.
        if (!item) continue;
        if (!entry.count) {
            eng::log::Warning("Import videos watched failed");
            break;
        }
        const int saved = *entry.count;
        // An item needing 3 videos accepts 0 to 2. The outer max keeps the range valid when 0 are
        // required, where the only accepted count is 0.
        const int most = std::max(0, item->requiredWatchedVideos - 1);
        const int count = std::clamp(saved, 0, most);
        if (count != saved)
            eng::log::Warning("UIShop: \"{}\" has {} videos watched saved; {} is kept", entry.name, saved,
                              count);
        item->videosWatched = count;
        // A name saved twice appears twice in the result, and its later count is the one that
        // stays.
        given.push_back(item);
    }
    return given;
}

}  // namespace shop_model
