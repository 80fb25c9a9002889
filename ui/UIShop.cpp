// The skin shop module: loading and saving the catalogue model through the store, the selection, every way
// of obtaining an item, and the queries the rest of the game asks in terms of slots. The rules on items live
// in the model (ShopCatalogueModel.cpp), the saved texts in the codec (ShopSaveCodec.cpp) and the widgets in
// the screen (UIShopScreen.cpp).
#include "ui/UIShop.h"

#include <algorithm>
#include <exception>

#include "ads/AdvertisingAdapter.h"
#include "ads/EventsManager.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/store/SavedInt.h"
#include "ui/Purchases.h"
#include "ui/UIEffects.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"

// Null when no wallet was given and UserData has no instance, so callers check the result.
ICurrency* UIShop::Wallet() const {
    return currencyInterface ? currencyInterface : UserData::instance;
}

// An index outside the list gives null, which lets the import and export methods take any index
// and do nothing for a bad one.
UIShop::ShopCategory* UIShop::CategoryAt(int category) {
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return nullptr;
    return &categories[static_cast<size_t>(category)];
}

const UIShop::ShopCategory* UIShop::CategoryAt(int category) const {
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return nullptr;
    return &categories[static_cast<size_t>(category)];
}

// Null for a null item and for one that no slot shows, so results of the model can be passed in
// unchecked.
UIShopSlot* UIShop::SlotOf(const UIShopItem* item) const {
    return item ? item->usedSlot.get() : nullptr;
}

void UIShop::Awake() {
    UIScreen::Awake();
    // Categories already set up on the shop win over the catalogue, which is copied only into an
    // empty list.
    if (categories.empty())
        if (const UIShopCatalogue* c = catalogue.get()) categories = c->categories;
}

// ---------------------------------------------------------------------------------------------------------
// Loading and saving

void UIShop::PreloadAllCategories(int currentStageID) {
    BuildScreen();
    // Goes from the last category to the first. SelectItem records its slot in lastPreviewItem, so
    // after the loop the idle preview below belongs to the lowest category that selected
    // something: with three categories the order is 2, 1, 0.
    for (int i = static_cast<int>(categories.size()) - 1; i >= 0; --i) {
        ShopCategory& category = categories[static_cast<size_t>(i)];
        if (category.disabled) continue;
        const std::string defaultName = shop_model::DefaultItemName(category);
        // The default item's name stands in for the missing owned list, so a new player starts out
        // owning that item; the same name is then used for the missing selection.
        LoadCategory(i, eng::Prefs::GetString(ShopDataKey(category.categoryName), defaultName),
                     currentStageID);
        SelectItem(eng::Prefs::GetString(SelectedKey(category.categoryName), defaultName));
        SelectedFallbackCheck(i);
    }
    if (UIShopSlot* last = lastPreviewItem.get(); last && last->item)
        if (UIPreviewsHandler* p = previewsHandler.get())
            p->RunIdlePreviewAnimation(last->item->GetSkinType());
    if (!shopButtonMarker) BuildShopButtonMarker();
    EnableShopButtonMarker(GetAvailablePages() > 0);
    isInteractable = true;
    UpdateWearPreviews();
    shopFullyLoaded = true;
    if (gameObject().activeInHierarchy()) ChangeCategory(currentCategory, true);
}

// A category must always have something selected that the player owns (the gunner needs a gun, the idle
// stage a character). When the saved selection named nothing usable, fall back to the category's default
// item, or its first item when it has none, and own it.
int UIShop::SelectedFallbackCheck(int category) {
    // The index is not checked here; the caller passes one from its own loop. Returns 1 when the
    // fallback item was handed out and 0 when nothing changed.
    ShopCategory& c = categories[static_cast<size_t>(category)];
    UIShopSlot* selectedNow = shareCategoriesSelectedItem ? nullptr : c.selectedSlot.get();
    if (shareCategoriesSelectedItem) {
        // A shared selection must also still be found on a slot, not just be unlocked.
        if (sharedSelectedItem && GetItemSlot(sharedSelectedItem->GetName()) && sharedSelectedItem->unlocked)
            return 0;
    } else if (selectedNow && selectedNow->item && selectedNow->item->unlocked) {
        return 0;
    }
    UIShopSlot* fallback = SlotOf(shop_model::FallbackItem(c));
    if (!fallback) return 0;
    eng::log::Warning(
        "UIShop: the saved selection of \"{}\" names no owned item; \"{}\" is owned and selected "
        "instead",
        c.categoryName, fallback->item->GetName());
    // Unlocked before it is selected, because SelectItem may save at once and the saved owned list
    // has to include the item.
    fallback->item->UnlockSkin(true);
    SelectItem(fallback);
    // SelectItem saves only when the selection changes. If the saved selection named this same
    // item while it was locked, the slot is already the current one, and without this call the new
    // ownership would not be stored.
    SaveData();
    return 1;
}

// Makes the category's item copies, shows them on its pages, then restores what the player had.
void UIShop::LoadCategory(int index, const std::string& unlockedItems, int currentStageID) {
    if (index < 0 || static_cast<size_t>(index) >= categories.size()) return;
    ShopCategory& category = categories[static_cast<size_t>(index)];
    // A category is loaded once; a second pass would stock its items and build its pages again.
    if (category.categoryLoaded) return;
    category.categoryLoaded = true;
    shop_model::Stock(category);
    // Pages come before the imports, because the imports below pass flags and video counts on to
    // the slots that show the items.
    CreatePages(index);
    ImportShopData(unlockedItems, index);
    UpdateLevelItemsToVideo(index, currentStageID);
    // Has to follow ImportShopData: with no saved prices the index starts from the number of items
    // owned, and run earlier it would miss the ones just restored.
    ImportPagesPrices(index);
    ImportVideosWatched(index);
}

void UIShop::ImportShopData(const std::string& data, int category) {
    ShopCategory* c = CategoryAt(category);
    if (!c) return;
    // If the text cannot be parsed, no item is unlocked from it and loading goes on;
    // SelectedFallbackCheck then makes sure that something is owned and selected.
    try {
        for (UIShopItem* item : shop_model::Named(*c, shop_codec::ParseOwned(data))) item->UnlockSkin(true);
    } catch (const std::exception&) {
        eng::log::Warning("Import unlocked items failed");
    }
}

void UIShop::UpdateLevelItemsToVideo(int category, int currentLevel) {
    ShopCategory* c = CategoryAt(category);
    if (!c) return;
    // The model switches the items and returns the changed ones. Their slots swap the level flag
    // for the video flag; an item without a slot changes in the model alone.
    for (UIShopItem* item : shop_model::SwitchPassedLevelItems(*c, currentLevel, kVideosForSwitchedLevelItem))
        if (UIShopSlot* slot = SlotOf(item)) {
            slot->EnableVideoFlag();
            slot->EnableLevelFlag(false);
        }
}

// Without a saved text, page indexes start at the number of items owned.
void UIShop::ImportPagesPrices(int category) {
    ShopCategory* c = CategoryAt(category);
    if (!c) return;
    const std::string text =
        eng::Prefs::GetString(PricesKey(c->categoryName), std::to_string(shop_model::OwnedCount(*c)));
    // The text goes through the same parser whether it was saved or is the bare owned count, so
    // the parser must accept a single number.
    shop_model::ApplyPriceIndexes(*c, shop_codec::ParsePriceIndexes(text));
}

void UIShop::ImportVideosWatched(int category) {
    ShopCategory* c = CategoryAt(category);
    if (!c) return;
    const std::string text = eng::Prefs::GetString(VideosKey(c->categoryName), "");
    for (UIShopItem* item : shop_model::ApplyVideoCounts(*c, shop_codec::ParseVideoCounts(text)))
        if (UIShopSlot* slot = SlotOf(item)) slot->SetWatchedVideosCount(item->videosWatched);
}

std::string UIShop::ExportShopData(int category) const {
    const ShopCategory* c = CategoryAt(category);
    return c ? shop_codec::FormatOwned(shop_model::OwnedNames(*c)) : "";
}

std::string UIShop::ExportSkinsWatchedVideos(int category) const {
    const ShopCategory* c = CategoryAt(category);
    return c ? shop_codec::FormatVideoCounts(shop_model::PartialVideoCounts(*c)) : "";
}

std::string UIShop::ExportPagesPrices(int category) const {
    const ShopCategory* c = CategoryAt(category);
    return c ? shop_codec::FormatPriceIndexes(shop_model::PriceIndexes(*c)) : "";
}

// Writes four texts for each loaded category (owned items, selection, price indexes, video counts)
// and flushes the store once at the end.
void UIShop::SaveData() {
    for (size_t i = 0; i < categories.size(); ++i) {
        const ShopCategory& c = categories[i];
        // Selecting an item saves, and this already happens while PreloadAllCategories is still
        // working through the list. Skipping categories not loaded yet keeps their stored progress
        // from being overwritten with their unrestored state.
        if (!c.categoryLoaded) continue;
        const int index = static_cast<int>(i);
        std::string selectedName;
        if (shareCategoriesSelectedItem) {
            // With a shared selection the same name is stored under the key of every loaded
            // category.
            if (sharedSelectedItem) selectedName = sharedSelectedItem->GetName();
        } else if (UIShopSlot* s = c.selectedSlot.get(); s && s->item) {
            selectedName = s->item->GetName();
        }
        eng::Prefs::SetString(ShopDataKey(c.categoryName), ExportShopData(index));
        eng::Prefs::SetString(SelectedKey(c.categoryName), selectedName);
        eng::Prefs::SetString(PricesKey(c.categoryName), ExportPagesPrices(index));
        eng::Prefs::SetString(VideosKey(c.categoryName), ExportSkinsWatchedVideos(index));
    }
    eng::Prefs::Save();
}

// ---------------------------------------------------------------------------------------------------------
// Selection

void UIShop::SelectItem(const std::string& itemName) {
    // A name that no slot carries gives a null slot, which the other overload ignores, so the
    // current selection stays.
    SelectItem(GetItemSlot(itemName));
}

// Makes the slot's item the selected one, for the whole shop or for its category depending on
// shareCategoriesSelectedItem. The event, the save and the preview happen only when the item
// differs from the current one; choosing it again just repaints the slot. Ownership is not
// checked, so callers that grant an item unlock it first.
void UIShop::SelectItem(UIShopSlot* slot) {
    if (!slot || !slot->item) return;
    std::shared_ptr<UIShopItem> item = slot->item;
    const int c = GetItemCategoryIndex(*item);
    if (shareCategoriesSelectedItem) {
        for (UIShopSlot* other : GetAllSlots())
            if (other != slot && other->item->unlocked) other->Unselect();
        // Compared by name, not by pointer. Leaving early avoids a second event and a needless
        // save.
        if (sharedSelectedItem && sharedSelectedItem->GetName() == item->GetName()) {
            lastPreviewItem = slot;
            slot->Select(true);
            return;
        }
        onItemSelected.Raise(item.get(), c);
        sharedSelectedItem = item;
        SaveData();
        // Runs after the selection has been stored, as in the branch for separate categories.
        Previews(slot);
    } else if (c >= 0) {
        for (UIShopSlot* other : GetCategorySlots(c))
            if (other != slot && other->item->unlocked) other->Unselect();
        ShopCategory& category = categories[static_cast<size_t>(c)];
        UIShopSlot* current = category.selectedSlot.get();
        if (!current || !current->item || current->item->GetName() != item->GetName()) {
            // Raised before the new slot is stored: a listener that asks GetSelectedItem still
            // gets the previous one and must use the event's argument for the new one.
            onItemSelected.Raise(item.get(), c);
            category.selectedSlot = slot;
            SaveData();
            Previews(slot);
        }
    }
    lastPreviewItem = slot;
    slot->Select(true);
}

UIShopSlot* UIShop::GetSelectedItem(int category) const {
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return nullptr;
    return categories[static_cast<size_t>(category)].selectedSlot.get();
}

// The skin belongs to the slot's item, so the caller gets a borrowed pointer. Null when the
// category is unknown or has nothing selected.
ISkin* UIShop::GetSelectedSkin(int category) const {
    UIShopSlot* slot = GetSelectedItem(category);
    return slot ? slot->item.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Obtaining items

void UIShop::Buy(bool getMoneys, bool changePrice) {
    // Draws one item from the current page. The price is taken and the input locked here, while
    // the item itself is given in FinishRandomBuy once the pick animation has ended. `isRunning`
    // spans that whole time, so a second tap cannot pay again.
    if (isRunning) return;
    ShopPage* page = GetActualPage();
    if (!page) return;
    std::vector<UIShopSlot*> candidates;
    for (UIShopSlot* slot : GetPageSlots(currentCategory, currentPage))
        if (slot->IsAvailableToBuy()) candidates.push_back(slot);
    // Checked before anything is charged, so a page with nothing to buy costs nothing.
    if (candidates.empty()) return;
    // GetSlotByWeightPriority takes the first slot of the lowest weight; the shuffle makes the
    // choice random among equal weights.
    eng::Random::Shared().Shuffle(candidates);
    isRunning = true;
    isItemBoughtBeforeExit = true;
    // Read before currentPriceID moves on, since afterwards the page would quote the next price
    // and the purchase report would be wrong.
    const int paid = getMoneys ? page->GetActualPrice() : 0;
    if (getMoneys)
        if (ICurrency* wallet = Wallet())
            wallet->RemoveMoneys(page->GetActualPrice(), false, MoneyType::MainCurrency, 1.0f);
    if (changePrice) page->currentPriceID = eng::AddSaturated(page->currentPriceID, 1);  // saved: never wraps
    SetInteractive(false);

    UIEffects* effects = UIEffects::instance;
    // With no effects object there is nothing to wait for, and the winner is given within this
    // call.
    if (!effects) {
        FinishRandomBuy(std::move(candidates), getMoneys, paid);
        return;
    }
    std::vector<UISelectableItem*> animated(candidates.begin(), candidates.end());
    // The animation outlives this call, so the slots and the shop are held weakly and checked
    // again when it ends; slots destroyed by then drop out of the draw.
    std::vector<eng::WeakRef<UIShopSlot>> weak(candidates.begin(), candidates.end());
    eng::WeakRef<UIShop> self(this);
    effects->PlayRandomItemsPickAnimation(
        std::move(animated),
        [self, weak, getMoneys, paid] {
            if (!self) return;
            std::vector<UIShopSlot*> alive;
            for (auto& w : weak)
                if (w) alive.push_back(w.get());
            self->FinishRandomBuy(std::move(alive), getMoneys, paid);
        },
        0.5f, 0.5f, 2.0f, eng::Ease::InSine);
}

// Ends what Buy began. `isRunning` and the input are released even when no candidate is left, or
// the shop would stay locked.
void UIShop::FinishRandomBuy(std::vector<UIShopSlot*> candidates, bool tookMoneys, int paid) {
    if (UIShopSlot* winner = GetSlotByWeightPriority(candidates)) {
        if (eng::Haptics* h = eng::Haptics::Current()) h->Medium();
        BuyInstant(winner, true, tookMoneys ? "random_currency" : "random_ads");
        if (winner->item)
            Purchase::Report(winner->item->GetName(), paid,
                             tookMoneys ? Purchase::Through::Coins : Purchase::Through::Video);
        PlayBuyEffect(winner);
        eng::log::Info("bought");
    }
    isRunning = false;
    SetInteractive(true);
}

void UIShop::GetSkinForADVideo() {
    SetInteractive(false);
    eng::WeakRef<UIShop> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool success) {
            if (!self) return;
            // Charges no coins but still moves the page's price on. While the pick animation runs,
            // `isRunning` is set and the input stays off until FinishRandomBuy returns it; after a
            // failed ad it comes back right here.
            if (success) self->Buy(false, true);
            // A page with nothing left to draw starts no purchase: give the input back at once.
            if (!self->isRunning) self->SetInteractive(true);
        },
        "shop");
}

void UIShop::GetMoneysForADVideo() {
    SetInteractive(false);
    eng::WeakRef<UIShop> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool success) {
            if (!self) return;
            if (success)
                if (ICurrency* wallet = self->Wallet())
                    wallet->AddMoneys(kVideoMoneys, false, MoneyType::MainCurrency, 1.0f);
            self->SetInteractive(true);
            // The new balance can change what is affordable, so the buttons are refreshed after
            // the coins have been added.
            self->UpdateButtons();
        },
        "shop");
}

void UIShop::WatchItemVideo(UIShopSlot* slot) {
    if (!slot) return;
    SetInteractive(false);
    eng::WeakRef<UIShop> self(this);
    eng::WeakRef<UIShopSlot> target(slot);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self, target](bool success) {
            if (!self) return;
            // The preview, the custom button and the input are put back whether or not the ad
            // succeeded; only a finished video for a slot that still exists counts.
            self->UnselectCurrentVideoPreview();
            self->HideCustomButton();
            self->SetInteractive(true);
            if (success && target) self->PassWatchedVideo(target.get());
        },
        "Shop_Epic_Category");
}

void UIShop::PassWatchedVideo(UIShopSlot* slot) {
    if (!slot || !slot->item) return;
    slot->SetWatchedVideosCount(slot->item->videosWatched + 1);
    // The count is read back from the item, so SetWatchedVideosCount must store it there. With 3
    // videos required and 2 watched, this one makes 3 and unlocks the item; with 1 watched it
    // makes 2 and the item stays locked.
    if (slot->item->videosWatched >= slot->item->requiredWatchedVideos) {
        BuyInstant(slot, true, "specific_ads");
        PlayBuyEffect(slot);
    }
    // BuyInstant saves on its own; this call keeps a count that has not reached the goal yet.
    SaveData();
}

// The common end of the buying and gift paths: it unlocks the item, optionally selects it, reports
// it under `eventType` and saves. The unlock comes first because SelectItem may save.
void UIShop::BuyInstant(UIShopSlot* slot, bool select, const std::string& eventType) {
    if (!slot || !slot->item) return;
    slot->item->UnlockSkin(true);
    if (select) SelectItem(slot);
    // Null when the item's name is in no category; the event then goes out with an empty category
    // name.
    const ShopCategory* c = GetItemCategory(*slot->item);
    Core::EventsManager::SendEvent_unlockSkin("weapon_skin", slot->item->GetName(), c ? c->categoryName : "",
                                              eventType);
    // Ownership is saved at once: a gift or prize granted without selecting would otherwise wait for the
    // next selection change and be lost when the game is closed first.
    SaveData();
    UpdateButtons();
}

void UIShop::BuyInstant(const std::string& itemName, bool select, const std::string& eventType) {
    // Owned items are passed over, so a name that is already owned or unknown does nothing: no
    // event and no save.
    for (UIShopSlot* slot : GetAllSlots())
        if (!slot->item->unlocked && slot->item->GetName() == itemName) {
            BuyInstant(slot, select, eventType);
            return;
        }
}

void UIShop::BuyInstantRandom(bool select, int category, const std::string& eventType) {
    std::vector<UIShopSlot*> list;
    for (UIShopSlot* slot : GetCategorySlots(category))
        if (!slot->item->unlocked) list.push_back(slot);
    // Everything in the category is owned; there is nothing to give.
    if (list.empty()) return;
    eng::Random::Shared().Shuffle(list);
    // Lowest weight first, as in Buy: an item of a higher weight is not given while one of a lower
    // weight is still locked.
    BuyInstant(GetSlotByWeightPriority(list), select, eventType);
}

void UIShop::UnlockAll() {
    for (UIShopSlot* slot : GetAllSlots()) slot->item->UnlockSkin(true);
}

void UIShop::LockItem(const std::string& itemName) {
    for (UIShopSlot* slot : GetAllSlots())
        if (slot->item->GetName() == itemName) {
            slot->item->UnlockSkin(false);
            const std::vector<UIShopSlot*> first = GetPageSlots(0, 0);
            if (!first.empty()) SelectItem(first.front());
            // SelectItem saves only on a change of selection, so the lock is stored here in any
            // case.
            SaveData();
            return;
        }
}

// ---------------------------------------------------------------------------------------------------------
// Level items

UIShopSlot* UIShop::GetFirstLockedLevelItem() const {
    // Null when no such item is locked, or when it is not shown on a slot.
    return SlotOf(shop_model::FirstLockedLevelItem(categories));
}

std::optional<UIShop::LevelItemProgressInfo> UIShop::GetProgressInfoForCurrentLockedItem(
    int currentStageID) const {
    return shop_model::ProgressToNextLevelItem(categories, currentStageID);
}

// ---------------------------------------------------------------------------------------------------------
// Queries

UIShopSlot* UIShop::GetItemSlot(const std::string& itemName) const {
    // Searches loaded categories only, so during the preload a name from a category still to come
    // is not found. The first match wins.
    for (UIShopSlot* s : GetAllSlots())
        if (s->item->GetName() == itemName) return s;
    return nullptr;
}

UIShopSlot* UIShop::GetRandomSlot(int category, const std::vector<std::string>* bans) const {
    std::vector<UIShopSlot*> list;
    for (UIShopSlot* s : GetCategorySlots(category)) {
        if (s->item->unlocked) continue;
        if (bans && std::find(bans->begin(), bans->end(), s->item->GetName()) != bans->end()) continue;
        list.push_back(s);
    }
    if (list.empty()) return nullptr;
    // Each remaining slot has the same chance; weights play no part here, unlike in
    // BuyInstantRandom. The upper bound passed to Range has to be exclusive, or the index could
    // run one past the end.
    return list[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(list.size())))];
}

// The slot lists of the shop are built from this one. Slots without an item are left out here,
// which is why the loops over these lists use `item` without a null check.
std::vector<UIShopSlot*> UIShop::GetPageSlots(int category, int page, bool inactiveSlots) const {
    std::vector<UIShopSlot*> out;
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return out;
    const ShopCategory& c = categories[static_cast<size_t>(category)];
    if (page < 0 || static_cast<size_t>(page) >= c.pages.size()) return out;
    const UIShopPage* ui = c.pages[static_cast<size_t>(page)].pageUI.get();
    if (!ui) return out;
    for (auto& ref : ui->slots) {
        UIShopSlot* s = ref.get();
        if (!s || !s->item) continue;
        // Tests the slot's own active flag, not that of its parents, so slots still count while
        // the shop is closed or their page is hidden.
        if (!inactiveSlots && !s->gameObject().activeSelf()) continue;
        out.push_back(s);
    }
    return out;
}

std::vector<UIShopSlot*> UIShop::GetCategorySlots(int category, bool inactiveSlots) const {
    std::vector<UIShopSlot*> out;
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return out;
    const size_t pages = categories[static_cast<size_t>(category)].pages.size();
    for (size_t p = 0; p < pages; ++p) {
        auto slots = GetPageSlots(category, static_cast<int>(p), inactiveSlots);
        out.insert(out.end(), slots.begin(), slots.end());
    }
    return out;
}

std::vector<UIShopSlot*> UIShop::GetAllSlots(bool inactiveSlots) const {
    std::vector<UIShopSlot*> out;
    for (size_t c = 0; c < categories.size(); ++c) {
        if (!categories[c].categoryLoaded) continue;
        auto slots = GetCategorySlots(static_cast<int>(c), inactiveSlots);
        out.insert(out.end(), slots.begin(), slots.end());
    }
    return out;
}

// The pointer leads into the category's page list and is good only until that list changes. Null
// when either index is out of range.
UIShop::ShopPage* UIShop::GetPage(int category, int page) {
    if (category < 0 || static_cast<size_t>(category) >= categories.size()) return nullptr;
    ShopCategory& c = categories[static_cast<size_t>(category)];
    if (page < 0 || static_cast<size_t>(page) >= c.pages.size()) return nullptr;
    return &c.pages[static_cast<size_t>(page)];
}

UIShop::ShopPage* UIShop::GetActualPage() {
    return GetPage(currentCategory, currentPage);
}

UIShop::ShopCategory* UIShop::GetActualCategory() {
    if (currentCategory < 0 || static_cast<size_t>(currentCategory) >= categories.size()) return nullptr;
    return &categories[static_cast<size_t>(currentCategory)];
}

UIShop::ShopCategory* UIShop::GetItemCategory(const UIShopItem& item) {
    // A negative index means that no category holds an item of that name.
    const int i = GetItemCategoryIndex(item);
    return i < 0 ? nullptr : &categories[static_cast<size_t>(i)];
}

int UIShop::GetItemCategoryIndex(const UIShopItem& item) const {
    return shop_model::CategoryIndexOf(categories, item.name);
}

int UIShop::GetAvailablePages() const {
    ICurrency* wallet = Wallet();
    // No wallet counts as a balance of 0.
    const int balance = wallet ? wallet->GetMoneys(false, MoneyType::MainCurrency) : 0;
    return shop_model::AvailablePages(categories, balance);
}

UIShopSlot* UIShop::GetSlotByWeightPriority(const std::vector<UIShopSlot*>& slots) {
    UIShopSlot* best = nullptr;
    for (UIShopSlot* s : slots)
        if (s && s->item && (!best || s->item->weight < best->item->weight)) best = s;
    return best;
}

bool UIShop::IsPageComplete(int category, int page, bool countVideoSlots) const {
    const ShopCategory* c = CategoryAt(category);
    // A page that does not exist counts as complete, so callers see nothing left to obtain there.
    if (!c || page < 0 || static_cast<size_t>(page) >= c->pages.size()) return true;
    return shop_model::IsPageComplete(c->pages[static_cast<size_t>(page)], countVideoSlots);
}
