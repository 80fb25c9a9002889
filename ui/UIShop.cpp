#include "ui/UIShop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <sstream>

#include "ads/AdvertisingAdapter.h"
#include "ads/EventsManager.h"
#include "core/AudioHandler.h"
#include "core/UserData.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/IconFactory.h"
#include "ui/MetaTweens.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

void Haptic(void (eng::Haptics::*pulse)()) {
    if (eng::Haptics* h = eng::Haptics::Current()) (h->*pulse)();
}

eng::Text* MakeLabel(eng::World& w, eng::RectTransform* parent, const std::string& name, float fontSize,
                     eng::Vec2 size, const std::string& text = "");

void SetButtonInteractable(eng::Button* b, bool on) {
    if (b) b->interactable = on;
}

}  // namespace

int UIShop::ShopPage::GetActualPrice() const {
    if (price.empty()) return 0;
    const int last = static_cast<int>(price.size()) - 1;
    return price[static_cast<size_t>(std::clamp(currentPriceID, 0, last))];
}

ICurrency* UIShop::Wallet() const {
    return currencyInterface ? currencyInterface : UserData::instance;
}

void UIShop::Awake() {
    UIScreen::Awake();
    if (categories.empty())
        if (const UIShopCatalogue* c = catalogue.get()) categories = c->categories;
}

void UIShop::OnEnable() {
    if (!openCategoryOnEnable || !shopFullyLoaded) return;
    Haptic(&eng::Haptics::Medium);
    ChangeCategory(currentCategory, true);
}

// ---------------------------------------------------------------------------------------------------------
// Loading and saving

void UIShop::PreloadAllCategories(int currentStageID) {
    BuildScreen();
    for (int i = static_cast<int>(categories.size()) - 1; i >= 0; --i) {
        ShopCategory& category = categories[static_cast<size_t>(i)];
        if (category.disabled) continue;
        std::string defaultName;
        for (auto& page : category.pages) {
            for (auto& ref : page.items)
                if (const UIShopItem* asset = ref.get(); asset && asset->selectedByDefault) {
                    defaultName = asset->name;
                    break;
                }
            if (!defaultName.empty()) break;
        }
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
    ShopCategory& c = categories[static_cast<size_t>(category)];
    UIShopSlot* selectedNow = shareCategoriesSelectedItem ? nullptr : c.selectedSlot.get();
    if (shareCategoriesSelectedItem) {
        if (sharedSelectedItem && GetItemSlot(sharedSelectedItem->GetName()) && sharedSelectedItem->unlocked)
            return 0;
    } else if (selectedNow && selectedNow->item && selectedNow->item->unlocked) {
        return 0;
    }
    std::vector<UIShopSlot*> slots = GetCategorySlots(category);
    if (slots.empty()) return 0;
    UIShopSlot* fallback = nullptr;
    for (UIShopSlot* s : slots)
        if (s->item->selectedByDefault) {
            fallback = s;
            break;
        }
    if (!fallback) fallback = slots.front();
    eng::log::Warning(
        "UIShop: the saved selection of \"{}\" names no owned item; \"{}\" is owned and selected "
        "instead",
        c.categoryName, fallback->item->GetName());
    fallback->item->UnlockSkin(true);
    SelectItem(fallback);
    SaveData();
    return 1;
}

void UIShop::LoadCategory(int index, const std::string& unlockedItems, int currentStageID) {
    if (index < 0 || static_cast<size_t>(index) >= categories.size()) return;
    ShopCategory& category = categories[static_cast<size_t>(index)];
    if (category.categoryLoaded) return;
    category.categoryLoaded = true;
    CreatePages(index);
    ImportShopData(unlockedItems, index);
    UpdateLevelItemsToVideo(index, currentStageID);
    ImportPagesPrices(index);
    ImportVideosWatched(index);
}

void UIShop::CreatePages(int index) {
    ShopCategory& category = categories[static_cast<size_t>(index)];
    eng::RectTransform* strip = pagesRect.get();
    if (!strip) strip = gameObject().GetComponent<eng::RectTransform>();
    eng::World& w = world();
    for (size_t p = 0; p < category.pages.size(); ++p) {
        ShopPage& page = category.pages[p];
        if (page.pageUI) continue;
        UIShopPage* pageUI = nullptr;
        if (eng::GameObject* made =
                pagePrefab ? pagePrefab.Instantiate(strip ? &strip->transform() : nullptr) : nullptr)
            pageUI = made->GetComponent<UIShopPage>();
        if (!pageUI) {
            eng::RectTransform* r = eng::CreateUiObject(w, "Page " + page.pageName, strip);
            r->StretchToParent(20.0f, 330.0f, 20.0f, 330.0f);
            pageUI = r->gameObject().AddComponent<UIShopPage>();
            // The page's name on a band of its colour, above the grid.
            eng::RectTransform* band = eng::CreateUiObject(w, "PageName", r);
            band->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{520.0f, 96.0f}, eng::Vec2{0.0f, 80.0f});
            auto* bandImage = band->gameObject().AddComponent<eng::UiImage>();
            bandImage->sprite = eng::IconFactory::RoundedPanel();
            bandImage->type = eng::UiImage::Type::Sliced;
            bandImage->raycastTarget = false;
            pageUI->pageImage = bandImage;
            pageUI->pageName = MakeLabel(w, band, "Label", 52.0f, eng::Vec2{500.0f, 96.0f});
        }
        page.pageUI = pageUI;
        auto* pageRect = pageUI->gameObject().GetComponent<eng::RectTransform>();
        const float width = pageRect ? pageRect->rect().width : 0.0f;
        pageUI->pagePosition = -(width * static_cast<float>(p)) - 50.0f * static_cast<float>(p);
        pageUI->pageColor = page.pageColor;
        if (eng::Text* t = pageUI->pageName.get()) t->text = page.pageName;
        // The page's picture: its flag, or (without one) a band of the page's colour.
        if (eng::UiImage* img = pageUI->pageImage.get()) {
            if (!page.pageFlag.empty())
                img->sprite = UIShopItem::SpriteFor(page.pageFlag);
            else
                img->color = page.pageColor;
        }

        // A page's grid may come from its template; slots it lacks are built in a grid of gridColumns.
        const int columns = std::max(1, gridColumns);
        for (size_t j = pageUI->slots.size(); j < page.items.size(); ++j) {
            UIShopSlot* slot = UIShopSlot::CreateSlot(w, pageRect, slotSize);
            const int col = static_cast<int>(j) % columns, row = static_cast<int>(j) / columns;
            auto* r = slot->gameObject().GetComponent<eng::RectTransform>();
            r->anchorMin = r->anchorMax = eng::Vec2{0.5f, 1.0f};
            r->anchoredPosition =
                eng::Vec2{(static_cast<float>(col) - (columns - 1) * 0.5f) * (slotSize.x + 24.0f),
                          -(slotSize.y * 0.5f + 10.0f) - row * (slotSize.y + 24.0f)};
            pageUI->slots.emplace_back(slot);
        }
        for (size_t j = 0; j < pageUI->slots.size(); ++j) {
            UIShopSlot* slot = pageUI->slots[j].get();
            if (!slot) continue;
            const UIShopItem* asset = j < page.items.size() ? page.items[j].get() : nullptr;
            if (j < page.items.size() && !asset)
                eng::log::Error(
                    "UIShop: item \"{}\" of page {} of \"{}\" could not be loaded; its slot stays empty",
                    page.items[j].key(), p, category.categoryName);
            if (!asset) {
                slot->gameObject().SetActive(false);
                continue;
            }
            auto copy = std::make_shared<UIShopItem>(*asset);
            copy->usedSlot = nullptr;
            slot->InitalizeSlot(std::move(copy), this, pageUI);
        }
        pageUI->gameObject().SetActive(false);
    }
}

void UIShop::ImportShopData(const std::string& data, int category) {
    try {
        const std::vector<std::string> parts = Split(data, ',');
        for (UIShopSlot* slot : GetCategorySlots(category))
            if (std::find(parts.begin(), parts.end(), slot->item->GetName()) != parts.end())
                slot->item->UnlockSkin(true);
    } catch (const std::exception&) {
        eng::log::Warning("Import unlocked items failed");
    }
}

void UIShop::UpdateLevelItemsToVideo(int category, int currentLevel) {
    for (UIShopSlot* slot : GetCategorySlots(category)) {
        UIShopItem& item = *slot->item;
        if (item.unlocked || !item.onlyForPassedLevel || item.requiredLevelToPass >= currentLevel) continue;
        item.onlyForPassedLevel = false;
        item.switchedFromLevelToVideo = true;
        item.onlyForVideo = true;
        item.requiredWatchedVideos = kVideosForSwitchedLevelItem;
        slot->EnableVideoFlag();
        slot->EnableLevelFlag(false);
    }
}

void UIShop::ImportPagesPrices(int category) {
    ShopCategory& c = categories[static_cast<size_t>(category)];
    int owned = 0;
    for (UIShopSlot* slot : GetCategorySlots(category))
        if (slot->item->unlocked) ++owned;
    const std::string text = eng::Prefs::GetString(PricesKey(c.categoryName), std::to_string(owned));
    if (text.empty()) return;
    try {
        const std::vector<std::string> parts = Split(text, ',');
        for (size_t i = 0; i < c.pages.size() && i < parts.size(); ++i)
            c.pages[i].currentPriceID = std::max(0, std::stoi(parts[i]));
    } catch (const std::exception&) {
        eng::log::Warning("Import page prices failed");
    }
}

void UIShop::ImportVideosWatched(int category) {
    const std::string text =
        eng::Prefs::GetString(VideosKey(categories[static_cast<size_t>(category)].categoryName), "");
    try {
        const std::vector<UIShopSlot*> slots = GetCategorySlots(category);
        for (const std::string& part : Split(text, ',')) {
            if (part.empty()) continue;
            const std::vector<std::string> pieces = Split(part, '&');
            if (pieces.size() < 2) continue;
            for (UIShopSlot* slot : slots)
                if (slot->item->GetName() == pieces[0]) {
                    // A count outside 0 … required − 1 cannot have been saved by the shop (a complete count
                    // is an owned item): keep what it can mean without giving the item away.
                    const int saved = std::stoi(pieces[1]);
                    const int most = std::max(0, slot->item->requiredWatchedVideos - 1);
                    const int count = std::clamp(saved, 0, most);
                    if (count != saved)
                        eng::log::Warning("UIShop: \"{}\" has {} videos watched saved; {} is kept", pieces[0],
                                          saved, count);
                    slot->SetWatchedVideosCount(count);
                    break;
                }
        }
    } catch (const std::exception&) {
        eng::log::Warning("Import videos watched failed");
    }
}

std::string UIShop::ExportShopData(int category) const {
    std::string out;
    for (UIShopSlot* slot : GetCategorySlots(category))
        if (slot->item->unlocked) out += slot->item->GetName() + ",";
    return out;
}

std::string UIShop::ExportSkinsWatchedVideos(int category) const {
    std::string out;
    for (UIShopSlot* slot : GetCategorySlots(category)) {
        const UIShopItem& item = *slot->item;
        if (item.onlyForVideo && item.videosWatched != 0 && item.videosWatched != item.requiredWatchedVideos)
            out += item.GetName() + "&" + std::to_string(item.videosWatched) + ",";
    }
    return out;
}

std::string UIShop::ExportPagesPrices(int category) const {
    std::string out;
    for (const ShopPage& page : categories[static_cast<size_t>(category)].pages)
        out += std::to_string(page.currentPriceID) + ",";
    return out;
}

void UIShop::SaveData() {
    for (size_t i = 0; i < categories.size(); ++i) {
        const ShopCategory& c = categories[i];
        if (!c.categoryLoaded) continue;
        const int index = static_cast<int>(i);
        std::string selectedName;
        if (shareCategoriesSelectedItem) {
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
    SelectItem(GetItemSlot(itemName));
}

void UIShop::SelectItem(UIShopSlot* slot) {
    if (!slot || !slot->item) return;
    std::shared_ptr<UIShopItem> item = slot->item;
    const int c = GetItemCategoryIndex(*item);
    if (shareCategoriesSelectedItem) {
        for (UIShopSlot* other : GetAllSlots())
            if (other != slot && other->item->unlocked) other->Unselect();
        if (sharedSelectedItem && sharedSelectedItem->GetName() == item->GetName()) {
            lastPreviewItem = slot;
            slot->Select(true);
            return;
        }
        onItemSelected.Raise(item.get(), c);
        sharedSelectedItem = item;
        SaveData();
        Previews(slot);
    } else if (c >= 0) {
        for (UIShopSlot* other : GetCategorySlots(c))
            if (other != slot && other->item->unlocked) other->Unselect();
        ShopCategory& category = categories[static_cast<size_t>(c)];
        UIShopSlot* current = category.selectedSlot.get();
        if (!current || !current->item || current->item->GetName() != item->GetName()) {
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

ISkin* UIShop::GetSelectedSkin(int category) const {
    UIShopSlot* slot = GetSelectedItem(category);
    return slot ? slot->item.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Obtaining items

void UIShop::Buy(bool getMoneys, bool changePrice) {
    if (isRunning) return;
    ShopPage* page = GetActualPage();
    if (!page) return;
    std::vector<UIShopSlot*> candidates;
    for (UIShopSlot* slot : GetPageSlots(currentCategory, currentPage))
        if (slot->IsAvailableToBuy()) candidates.push_back(slot);
    if (candidates.empty()) return;
    eng::Random::Shared().Shuffle(candidates);
    isRunning = true;
    isItemBoughtBeforeExit = true;
    if (getMoneys)
        if (ICurrency* wallet = Wallet())
            wallet->RemoveMoneys(page->GetActualPrice(), false, MoneyType::MainCurrency, 1.0f);
    if (changePrice) page->currentPriceID += 1;
    SetInteractive(false);

    UIEffects* effects = UIEffects::instance;
    if (!effects) {
        FinishRandomBuy(std::move(candidates), getMoneys);
        return;
    }
    std::vector<UISelectableItem*> animated(candidates.begin(), candidates.end());
    std::vector<eng::WeakRef<UIShopSlot>> weak(candidates.begin(), candidates.end());
    eng::WeakRef<UIShop> self(this);
    effects->PlayRandomItemsPickAnimation(
        std::move(animated),
        [self, weak, getMoneys] {
            if (!self) return;
            std::vector<UIShopSlot*> alive;
            for (auto& w : weak)
                if (w) alive.push_back(w.get());
            self->FinishRandomBuy(std::move(alive), getMoneys);
        },
        0.5f, 0.5f, 2.0f, eng::Ease::InSine);
}

void UIShop::FinishRandomBuy(std::vector<UIShopSlot*> candidates, bool tookMoneys) {
    if (UIShopSlot* winner = GetSlotByWeightPriority(candidates)) {
        Haptic(&eng::Haptics::Medium);
        BuyInstant(winner, true, tookMoneys ? "random_currency" : "random_ads");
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
    if (slot->item->videosWatched >= slot->item->requiredWatchedVideos) {
        BuyInstant(slot, true, "specific_ads");
        PlayBuyEffect(slot);
    }
    SaveData();
}

void UIShop::BuyInstant(UIShopSlot* slot, bool select, const std::string& eventType) {
    if (!slot || !slot->item) return;
    slot->item->UnlockSkin(true);
    if (select) SelectItem(slot);
    const ShopCategory* c = GetItemCategory(*slot->item);
    Core::EventsManager::SendEvent_unlockSkin("weapon_skin", slot->item->GetName(), c ? c->categoryName : "",
                                              eventType);
    // Ownership is saved at once: a gift or prize granted without selecting would otherwise wait for the
    // next selection change and be lost when the game is closed first.
    SaveData();
    UpdateButtons();
}

void UIShop::BuyInstant(const std::string& itemName, bool select, const std::string& eventType) {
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
    if (list.empty()) return;
    eng::Random::Shared().Shuffle(list);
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
            SaveData();
            return;
        }
}

// ---------------------------------------------------------------------------------------------------------
// Level items

namespace {

bool IsLevelItem(const UIShopItem& item) {
    return item.onlyForPassedLevel || item.switchedFromLevelToVideo;
}

}  // namespace

UIShopSlot* UIShop::GetFirstLockedLevelItem() const {
    std::vector<UIShopSlot*> slots;
    for (UIShopSlot* s : GetAllSlots())
        if (IsLevelItem(*s->item)) slots.push_back(s);
    std::stable_sort(slots.begin(), slots.end(), [](UIShopSlot* a, UIShopSlot* b) {
        return a->item->requiredLevelToPass < b->item->requiredLevelToPass;
    });
    for (UIShopSlot* s : slots)
        if (!s->item->unlocked && !s->item->switchedFromLevelToVideo) return s;
    return nullptr;
}

std::optional<UIShop::LevelItemProgressInfo> UIShop::GetProgressInfoForCurrentLockedItem(
    int currentStageID) const {
    std::vector<UIShopSlot*> slots;
    for (size_t c = 0; c < categories.size(); ++c) {
        if (categories[c].disabled) continue;
        for (UIShopSlot* s : GetCategorySlots(static_cast<int>(c)))
            if (IsLevelItem(*s->item)) slots.push_back(s);
    }
    std::stable_sort(slots.begin(), slots.end(), [](UIShopSlot* a, UIShopSlot* b) {
        return a->item->requiredLevelToPass < b->item->requiredLevelToPass;
    });
    std::vector<UIShopSlot*> passed, pending;
    for (UIShopSlot* s : slots)
        (s->item->unlocked || s->item->switchedFromLevelToVideo ? passed : pending).push_back(s);
    if (pending.empty()) return std::nullopt;
    const int prev = passed.empty() ? 0 : passed.back()->item->requiredLevelToPass;
    const int target = pending.front()->item->requiredLevelToPass;
    LevelItemProgressInfo info;
    for (UIShopSlot* s : pending)
        if (s->item->requiredLevelToPass == target) info.levelItems.push_back(s->item);
    const float done = static_cast<float>(currentStageID - 1);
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
// Queries

UIShopSlot* UIShop::GetItemSlot(const std::string& itemName) const {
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
    return list[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(list.size())))];
}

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
    const int i = GetItemCategoryIndex(item);
    return i < 0 ? nullptr : &categories[static_cast<size_t>(i)];
}

int UIShop::GetItemCategoryIndex(const UIShopItem& item) const {
    for (size_t c = 0; c < categories.size(); ++c)
        for (const ShopPage& page : categories[c].pages)
            for (const auto& ref : page.items)
                if (const UIShopItem* asset = ref.get(); asset && asset->name == item.name)
                    return static_cast<int>(c);
    return -1;
}

int UIShop::GetAvailablePages() const {
    ICurrency* wallet = Wallet();
    const int balance = wallet ? wallet->GetMoneys(false, MoneyType::MainCurrency) : 0;
    int count = 0;
    for (size_t c = 0; c < categories.size(); ++c) {
        if (!categories[c].categoryLoaded) continue;
        const auto& pages = categories[c].pages;
        for (size_t p = 0; p < pages.size(); ++p) {
            if (pages[p].buttonsType == ShopPage::ButtonsType::Hidden) continue;
            if (pages[p].GetActualPrice() < balance &&
                !IsPageComplete(static_cast<int>(c), static_cast<int>(p), false))
                ++count;
        }
    }
    return count;
}

UIShopSlot* UIShop::GetSlotByWeightPriority(const std::vector<UIShopSlot*>& slots) {
    UIShopSlot* best = nullptr;
    for (UIShopSlot* s : slots)
        if (s && s->item && (!best || s->item->weight < best->item->weight)) best = s;
    return best;
}

bool UIShop::IsPageComplete(int category, int page, bool countVideoSlots) const {
    for (UIShopSlot* s : GetPageSlots(category, page)) {
        const UIShopItem& item = *s->item;
        if (item.unlocked) continue;
        if (!countVideoSlots && (item.onlyForVideo || item.onlyForPassedLevel)) continue;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Screen

namespace {

eng::Text* MakeLabel(eng::World& w, eng::RectTransform* parent, const std::string& name, float fontSize,
                     eng::Vec2 size, const std::string& text) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->sizeDelta = size;
    auto* t = r->gameObject().AddComponent<eng::Text>();
    t->fontSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    t->text = text;
    return t;
}

eng::Button* MakeButton(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 anchor,
                        eng::Vec2 size, eng::Vec2 position, eng::Color color, const std::string& text,
                        const std::string& iconName = "") {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(anchor, size, position);
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = eng::IconFactory::RoundedPanel();
    img->type = eng::UiImage::Type::Sliced;
    img->color = color;
    auto* b = r->gameObject().AddComponent<eng::Button>();
    if (!iconName.empty()) {
        eng::RectTransform* icon = eng::CreateUiObject(w, "Icon", r);
        icon->SetFixed(eng::Vec2{0.0f, 0.5f}, eng::Vec2{size.y * 0.7f}, eng::Vec2{size.y * 0.5f, 0.0f});
        auto* i = icon->gameObject().AddComponent<eng::UiImage>();
        i->sprite = UIShopItem::SpriteFor(iconName);
        i->raycastTarget = false;
        i->preserveAspect = true;
    }
    if (!text.empty() || iconName.empty()) {
        eng::Text* t =
            MakeLabel(w, r, "Label", std::min(56.0f, size.y * 0.5f),
                      eng::Vec2{size.x - (iconName.empty() ? 20.0f : size.y * 1.1f), size.y}, text);
        if (!iconName.empty())
            t->gameObject().GetComponent<eng::RectTransform>()->anchoredPosition =
                eng::Vec2{size.y * 0.4f, 0.0f};
    }
    return b;
}

UIPerfectButton* MakeAttentionButton(eng::World& w, eng::RectTransform* parent, const std::string& name,
                                     eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 position, eng::Color color,
                                     const std::string& text, const std::string& iconName) {
    eng::Button* b = MakeButton(w, parent, name, anchor, size, position, color, text, iconName);
    auto* p = b->gameObject().AddComponent<UIPerfectButton>();
    p->playOnAwake = false;
    p->button = b;
    p->buttonText = b->GetComponentInChildren<eng::Text>(true);
    return p;
}

// A category's name as the player reads it on tabs and headers (the name itself keys the saved data).
std::string Title(std::string name) {
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

eng::Text* LabelOf(eng::Component* c) {
    return c ? c->GetComponentInChildren<eng::Text>(true) : nullptr;
}

}  // namespace

void UIShop::BuildScreen() {
    if (screenBuilt_) return;
    screenBuilt_ = true;
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    if (!root) return;  // no canvas: the model works without a screen
    eng::World& w = world();
    const eng::Vec2 top{0.5f, 1.0f}, bottom{0.5f, 0.0f};

    if (!gameObject().GetComponent<eng::UiImage>()) {
        // The shop covers the screen and keeps taps from reaching the interface below it.
        auto* back = gameObject().AddComponent<eng::UiImage>();
        back->color = eng::Color{0.08f, 0.10f, 0.18f, 1.0f};
    }
    if (!categoryText) categoryText = MakeLabel(w, root, "CategoryText", 72.0f, eng::Vec2{800.0f, 100.0f});
    // Its own row under the top corners (the wallet's coin panel on the left, the exit on the right).
    if (auto* r = categoryText->gameObject().GetComponent<eng::RectTransform>(); r && !pagePrefab) {
        r->SetFixed(top, eng::Vec2{800.0f, 100.0f}, eng::Vec2{0.0f, -215.0f});
        categoryText->bestFit = true;
        categoryText->minSize = 40.0f;
        categoryText->maxSize = 72.0f;
    }
    if (!exitButton) {
        exitButton =
            MakeButton(w, root, "ExitButton", eng::Vec2{1.0f, 1.0f}, eng::Vec2{120.0f},
                       eng::Vec2{-90.0f, -90.0f}, eng::Color{0.85f, 0.25f, 0.25f, 1.0f}, "", "cross");
    }
    exitButton->onClick.Subscribe(lifetime(), [this] { ExitShop(); });

    if (!shopTabHolder) {
        shopTabHolder = eng::CreateUiObject(w, "Tabs", root);
        shopTabHolder->SetFixed(top, eng::Vec2{1040.0f, 120.0f}, eng::Vec2{0.0f, -340.0f});
    }
    // One tab per category; a disabled one reads "Soon" and cannot be pressed.
    const float tabWidth = 1000.0f / std::max<float>(1.0f, static_cast<float>(categories.size()));
    for (size_t i = 0; i < categories.size(); ++i) {
        const ShopCategory& c = categories[i];
        const float x = (static_cast<float>(i) - (categories.size() - 1) * 0.5f) * tabWidth;
        eng::Button* tab =
            MakeButton(w, shopTabHolder.get(), "Tab " + c.categoryName, eng::Vec2{0.5f},
                       eng::Vec2{tabWidth - 16.0f, 110.0f}, eng::Vec2{x, 0.0f},
                       eng::Color{0.30f, 0.36f, 0.55f, 1.0f}, c.disabled ? "Soon" : Title(c.categoryName));
        if (eng::Text* label = LabelOf(tab)) label->fontSize = 44.0f;  // "CHARACTERS" on one line
        if (c.disabled) {
            tab->interactable = false;
            continue;
        }
        const int index = static_cast<int>(i);
        tab->onClick.Subscribe(lifetime(), [this, index] { ChangeCategory(index, false); });
        tabs.emplace_back(tab);
        tabCategories_.push_back(index);
    }

    if (!pagesRect) {
        pagesRect = eng::CreateUiObject(w, "Pages", root);
        pagesRect->StretchToParent(20.0f, 440.0f, 20.0f, 300.0f);
    }
    if (!leftPageArrow) {
        leftPageArrow =
            MakeButton(w, root, "LeftArrow", eng::Vec2{0.0f, 0.5f}, eng::Vec2{110.0f},
                       eng::Vec2{70.0f, 60.0f}, eng::Color{0.3f, 0.36f, 0.55f, 1.0f}, "", "arrow_left");
        rightPageArrow =
            MakeButton(w, root, "RightArrow", eng::Vec2{1.0f, 0.5f}, eng::Vec2{110.0f},
                       eng::Vec2{-70.0f, 60.0f}, eng::Color{0.3f, 0.36f, 0.55f, 1.0f}, "", "arrow_right");
    }
    leftPageArrow->onClick.Subscribe(lifetime(), [this] { PreviousPage(); });
    if (rightPageArrow) rightPageArrow->onClick.Subscribe(lifetime(), [this] { NextPage(); });

    if (!buttonGroup) {
        eng::RectTransform* area = eng::CreateUiObject(w, "BuyArea", root);
        area->SetFixed(bottom, eng::Vec2{1040.0f, 300.0f}, eng::Vec2{0.0f, 250.0f});
        buttonGroup = area->gameObject().AddComponent<eng::CanvasGroup>();
        buyButton =
            MakeAttentionButton(w, area, "BuyButton", eng::Vec2{0.5f}, eng::Vec2{560.0f, 150.0f},
                                eng::Vec2{-220.0f, 0.0f}, eng::Color{0.25f, 0.70f, 0.30f, 1.0f}, "0", "coin");
        priceText = LabelOf(buyButton.get());
        watchADButton = MakeAttentionButton(
            w, area, "MoneysForVideo", eng::Vec2{0.5f}, eng::Vec2{400.0f, 150.0f}, eng::Vec2{290.0f, 0.0f},
            eng::Color{0.95f, 0.60f, 0.15f, 1.0f}, "+" + std::to_string(kVideoMoneys), "video");
        videoSkinButton = MakeAttentionButton(w, area, "SkinForVideo", eng::Vec2{0.5f},
                                              eng::Vec2{400.0f, 150.0f}, eng::Vec2{290.0f, 0.0f},
                                              eng::Color{0.95f, 0.60f, 0.15f, 1.0f}, "FREE", "video");
    }
    if (UIPerfectButton* b = buyButton.get())
        if (eng::Button* button = b->button.get()) {
            button->onClick.Subscribe(lifetime(), [this] { Buy(); });
            button->onRefusedClick.Subscribe(lifetime(), [this] { AnswerRefusedBuy(); });
        }
    if (!notEnoughText) {
        notEnoughText = MakeLabel(w, root, "NotEnoughText", 52.0f, eng::Vec2{900.0f, 90.0f}, kNotEnoughCoins);
        notEnoughText->gameObject().GetComponent<eng::RectTransform>()->SetFixed(
            bottom, eng::Vec2{900.0f, 90.0f}, eng::Vec2{0.0f, 400.0f});
        notEnoughText->color = eng::Color{1.0f, 0.42f, 0.36f, 0.0f};
    }
    if (UIPerfectButton* b = watchADButton.get())
        if (eng::Button* button = b->button.get())
            button->onClick.Subscribe(lifetime(), [this] { GetMoneysForADVideo(); });
    if (UIPerfectButton* b = videoSkinButton.get())
        if (eng::Button* button = b->button.get())
            button->onClick.Subscribe(lifetime(), [this] { GetSkinForADVideo(); });
    if (!lockedText) {
        lockedText = MakeLabel(w, root, "LockedText", 56.0f, eng::Vec2{900.0f, 120.0f}, "LOCKED");
        lockedText->gameObject().GetComponent<eng::RectTransform>()->SetFixed(
            bottom, eng::Vec2{900.0f, 120.0f}, eng::Vec2{0.0f, 250.0f});
        lockedText->color.a = 0.0f;
    }
    if (!customEventButton) {
        customEventButton =
            MakeButton(w, root, "CustomButton", bottom, eng::Vec2{600.0f, 150.0f}, eng::Vec2{0.0f, 250.0f},
                       eng::Color{0.95f, 0.60f, 0.15f, 1.0f}, "WATCH", "video");
        customEventButton->gameObject().AddComponent<eng::CanvasGroup>();
    }
    customEventButton->gameObject().SetActive(false);
}

void UIShop::OpenCategory(int id) {
    gameObject().SetActive(true);
    Haptic(&eng::Haptics::Medium);
    ChangeCategory(id, true);
}

void UIShop::ChangeCategory(int categoryIndex, bool firstOpen) {
    if (isRunning) return;
    if (categoryIndex < 0 || static_cast<size_t>(categoryIndex) >= categories.size()) return;
    currentCategory = categoryIndex;
    for (size_t t = 0; t < tabs.size(); ++t)
        if (eng::Button* tab = tabs[t].get())
            if (auto* img = tab->GetComponent<eng::UiImage>())
                img->color = tabCategories_[t] == categoryIndex ? eng::Color{1.0f, 0.75f, 0.20f, 1.0f}
                                                                : eng::Color{0.30f, 0.36f, 0.55f, 1.0f};
    if (!firstOpen && AudioHandler::instance) AudioHandler::instance->PlayClip("UI_shop_category");
    Haptic(&eng::Haptics::Light);
    for (size_t c = 0; c < categories.size(); ++c)
        for (ShopPage& page : categories[c].pages)
            if (UIShopPage* ui = page.pageUI.get()) ui->gameObject().SetActive(false);
    currentPage = 0;
    if (ShopPage* page = GetActualPage())
        if (UIShopPage* ui = page->pageUI.get()) ui->gameObject().SetActive(true);
    UpdateButtons();
    UpdatePageArrows();
    const ShopCategory& category = categories[static_cast<size_t>(categoryIndex)];
    if (eng::Text* t = categoryText.get()) t->text = Title(category.categoryName);
    if (!shareCategoriesSelectedItem) Previews(category.selectedSlot.get());
    EnableShopButtonMarker(false);
    for (size_t c = 0; c < categories.size(); ++c)
        if (eng::RectTransform* bg = categories[c].categoryBackground.get())
            bg->gameObject().SetActive(static_cast<int>(c) == categoryIndex);
}

void UIShop::ExitShop() {
    Haptic(&eng::Haptics::Light);
    gameObject().SetActive(false);
    isItemBoughtBeforeExit = false;
}

void UIShop::SwipePage(int pageID) {
    ShopCategory* c = GetActualCategory();
    if (!c || pageID < 0 || static_cast<size_t>(pageID) >= c->pages.size()) return;
    if (ShopPage* old = GetActualPage())
        if (UIShopPage* ui = old->pageUI.get()) ui->gameObject().SetActive(false);
    currentPage = pageID;
    if (UIShopPage* ui = c->pages[static_cast<size_t>(pageID)].pageUI.get()) ui->gameObject().SetActive(true);
    UpdateButtons();
    UpdatePageArrows();
}

void UIShop::NextPage() {
    ShopCategory* c = GetActualCategory();
    if (!isInteractable || isRunning || !c || currentPage + 1 >= static_cast<int>(c->pages.size())) return;
    SwipePage(currentPage + 1);
}

void UIShop::PreviousPage() {
    if (!isInteractable || isRunning || currentPage <= 0) return;
    SwipePage(currentPage - 1);
}

void UIShop::UpdatePageArrows() {
    ShopCategory* c = GetActualCategory();
    const int pages = c ? static_cast<int>(c->pages.size()) : 0;
    auto set = [](eng::Button* arrow, bool on) {
        if (!arrow) return;
        arrow->interactable = on;
        if (auto* img = arrow->GetComponent<eng::UiImage>()) meta_tweens::Fade(img, on ? 1.0f : 0.0f, 0.25f);
        if (eng::Text* t = arrow->GetComponentInChildren<eng::Text>(true)) t->color.a = on ? 1.0f : 0.0f;
        for (auto* img : arrow->gameObject().GetComponentsInChildren<eng::UiImage>(true))
            meta_tweens::Fade(img, on ? 1.0f : 0.0f, 0.25f);
    };
    set(leftPageArrow.get(), currentPage > 0);
    set(rightPageArrow.get(), currentPage < pages - 1);
}

void UIShop::Previews(UIShopSlot* slot) {
    if (!slot || !slot->item || !slot->item->skinPreview) return;
    UIPreviewsHandler* p = previewsHandler.get();
    currentPreviewSlot = slot;
    if (!p) return;
    switch (slot->item->GetSkinType()) {
        case ISkinType::item: p->SetItemPreview(slot->item.get()); break;
        case ISkinType::wear: p->SetWearPreview(slot->item.get(), currentCategory); break;
        case ISkinType::character:
            p->SetCharacterPreview(slot->item.get());
            p->SendMessageToPreview(ISkinType::character, "emotion", true);
            UpdateWearPreviews();
            break;
    }
}

void UIShop::UpdateWearPreviews() {
    UIPreviewsHandler* p = previewsHandler.get();
    if (!p) return;
    for (size_t c = 0; c < categories.size(); ++c)
        if (UIShopSlot* s = categories[c].selectedSlot.get();
            s && s->item && s->item->skinType == ISkinType::wear)
            p->SetWearPreview(s->item.get(), static_cast<int>(c));
}

void UIShop::VideoPreviewSelect(UIShopSlot* slot) {
    if (!slot) return;
    const bool wasSelected = slot->selected;
    UnselectCurrentVideoPreview();
    if (wasSelected) {
        HideCustomButton();
        return;
    }
    currentVideoPreviewSlot = slot;
    slot->Select(false);
    eng::WeakRef<UIShopSlot> target(slot);
    RequestCustomButton([this, target] {
        if (target) WatchItemVideo(target.get());
    });
    Previews(slot);
}

void UIShop::UnselectCurrentVideoPreview() {
    UIShopSlot* s = currentVideoPreviewSlot.get();
    if (!s) return;
    s->Unselect();
    currentVideoPreviewSlot = nullptr;
    Previews(lastPreviewItem.get());
}

// The marker sits on the start screen's shop button: a badge in its top right corner telling the player that
// a page of the shop is within the balance.
void UIShop::BuildShopButtonMarker() {
    UIStart* start = UIManager::GetModule<UIStart>();
    eng::Button* entry = start ? start->shopButton.get() : nullptr;
    auto* entryRect = entry ? entry->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    if (!entryRect) return;
    eng::RectTransform* badge = eng::CreateUiObject(world(), "ShopMarker", entryRect);
    badge->anchorMin = badge->anchorMax = eng::Vec2{1.0f, 1.0f};
    badge->sizeDelta = eng::Vec2{56.0f};
    badge->anchoredPosition = eng::Vec2{-8.0f, -8.0f};
    auto* dot = badge->gameObject().AddComponent<eng::UiImage>();
    dot->sprite = eng::IconFactory::RoundedPanel();
    dot->type = eng::UiImage::Type::Sliced;
    dot->color = eng::Color{0.90f, 0.20f, 0.25f, 1.0f};
    dot->raycastTarget = false;
    eng::Text* mark = MakeLabel(world(), badge, "Mark", 44.0f, eng::Vec2{56.0f}, "!");
    mark->color = eng::Color::White();
    badge->gameObject().SetActive(false);
    shopButtonMarker = badge;
    markerOn_ = false;
}

void UIShop::EnableShopButtonMarker(bool active) {
    eng::RectTransform* marker = shopButtonMarker.get();
    if (!marker || markerOn_ == active) return;
    markerOn_ = active;
    eng::Tween::Kill(&marker->transform());
    marker->gameObject().SetActive(active);
    if (active)
        meta_tweens::Scale(&marker->transform(), 1.2f, 0.4f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
}

void UIShop::RequestCustomButton(std::function<void()> onClick) {
    eng::Button* b = customEventButton.get();
    if (!b) return;
    if (!customButtonShown_) {
        customButtonShown_ = true;
        b->gameObject().SetActive(true);
        if (auto* g = b->GetComponent<eng::CanvasGroup>()) g->alpha = 1.0f;
        b->transform().SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&b->transform(), 1.0f, 0.35f).SetEase(eng::Ease::OutBack);
    }
    customConnection_.Disconnect();
    customConnection_ = b->onClick.Subscribe(lifetime(), std::move(onClick));
    if (eng::CanvasGroup* g = buttonGroup.get()) {
        g->alpha = 0.0f;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
    meta_tweens::Fade(lockedText.get(), 0.0f, 0.35f);
}

void UIShop::HideCustomButtonNow() {
    eng::Button* b = customEventButton.get();
    if (!b || !customButtonShown_) return;
    customButtonShown_ = false;
    customConnection_.Disconnect();
    b->gameObject().SetActive(false);
}

void UIShop::HideCustomButton() {
    HideCustomButtonNow();
    UpdateButtons();
}

void UIShop::UpdateButtons() {
    ShopCategory* c = GetActualCategory();
    ShopPage* page = GetActualPage();
    if (!c || c->pages.empty() || !page) return;
    HideCustomButtonNow();
    if (currentVideoPreviewSlot) {
        UIShopSlot* s = currentVideoPreviewSlot.get();
        currentVideoPreviewSlot = nullptr;
        s->Unselect();
    }
    eng::CanvasGroup* group = buttonGroup.get();
    auto showArea = [group](bool show) {
        if (!group) return;
        group->alpha = show ? 1.0f : 0.0f;
        group->interactable = show;
        group->blocksRaycasts = show;
    };
    UIPerfectButton* buy = buyButton.get();
    UIPerfectButton* moneysVideo = watchADButton.get();
    UIPerfectButton* skinVideo = videoSkinButton.get();
    if (page->buttonsType == ShopPage::ButtonsType::Hidden) {
        if (buy) buy->StopAnimation(true);
        showArea(false);
        if (eng::Text* t = lockedText.get(); t && t->color.a < 1.0f) meta_tweens::Fade(t, 1.0f, 0.35f);
        return;
    }
    const bool moneysPage = page->buttonsType == ShopPage::ButtonsType::FreeMoneysAD;
    if (moneysVideo) moneysVideo->gameObject().SetActive(moneysPage);
    if (skinVideo) skinVideo->gameObject().SetActive(!moneysPage);
    if (eng::Text* t = lockedText.get(); t && t->color.a > 0.0f) meta_tweens::Fade(t, 0.0f, 0.35f);

    bool anyToBuy = false;
    for (UIShopSlot* s : GetPageSlots(currentCategory, currentPage))
        if (s->IsAvailableToBuy()) anyToBuy = true;
    const int price = page->GetActualPrice();
    if (eng::Text* t = priceText.get()) t->text = std::to_string(price);
    showArea(anyToBuy);
    ICurrency* wallet = Wallet();
    const int balance = wallet ? wallet->GetMoneys(false, MoneyType::MainCurrency) : 0;
    // Buy() itself never looks at the balance: the button is what keeps the player from buying on credit.
    ShowBuyAffordable(balance >= price || !anyToBuy);
    if (balance < price || !anyToBuy) {
        if (buy) buy->StopAnimation(true);
        if (moneysVideo) moneysVideo->PlayAnimation(true);
        if (skinVideo) skinVideo->PlayAnimation(true);
    } else {
        if (buy) buy->PlayAnimation(true);
        if (moneysVideo) moneysVideo->StopAnimation(false);
        if (skinVideo) skinVideo->StopAnimation(false);
    }
    if (!isInteractable) {
        SetButtonInteractable(buy ? buy->button.get() : nullptr, false);
        SetButtonInteractable(moneysVideo ? moneysVideo->button.get() : nullptr, false);
        SetButtonInteractable(skinVideo ? skinVideo->button.get() : nullptr, false);
    }
}

void UIShop::ShowBuyAffordable(bool affordable) {
    buyAffordable_ = affordable;
    UIPerfectButton* buy = buyButton.get();
    if (!buy) return;
    static const eng::Color kLive{0.25f, 0.70f, 0.30f, 1.0f}, kGrey{0.42f, 0.45f, 0.50f, 1.0f};
    if (auto* panel = buy->GetComponent<eng::UiImage>()) panel->color = affordable ? kLive : kGrey;
    if (eng::Text* t = priceText.get()) t->color = affordable ? eng::Color::White() : eng::Color{0.80f, 0.82f, 0.86f, 1.0f};
    for (eng::UiImage* icon : buy->gameObject().GetComponentsInChildren<eng::UiImage>(true))
        if (icon->gameObject().name() == "Icon") icon->color.a = affordable ? 1.0f : 0.55f;
}

void UIShop::AnswerRefusedBuy() {
    // Only the price is answered here: a shop busy with a purchase, or a page with nothing to buy, says nothing.
    if (buyAffordable_ || !isInteractable) return;
    if (UIPerfectButton* buy = buyButton.get())
        if (auto* rect = buy->GetComponent<eng::RectTransform>()) {
            // A short "no" shake sideways about its place, on real time.
            if (!buyShake_.IsActive()) buyRestX_ = rect->anchoredPosition.x;
            buyShake_.Kill();
            const float rest = buyRestX_;
            buyShake_ = eng::Tween::To([] { return 0.0f; },
                                       [rect, rest](float t) {
                                           rect->anchoredPosition.x =
                                               rest + 24.0f * std::sin(t * 6.0f * 3.14159265f) * (1.0f - t);
                                       },
                                       1.0f, 0.4f)
                            .SetEase(eng::Ease::Linear)
                            .SetIgnoreTimeScale()
                            .SetLink(rect->gameObject());
        }
    if (eng::Text* t = notEnoughText.get()) {
        notEnoughFade_.Kill();
        t->color.a = 1.0f;
        notEnoughFade_ = meta_tweens::Fade(t, 0.0f, 0.35f).SetDelay(kNotEnoughShowTime);
    }
    if (UIPerfectButton* coinsVideo = watchADButton.get(); coinsVideo && coinsVideo->gameObject().activeInHierarchy())
        coinsVideo->Restart();
}

void UIShop::PlayBuyEffect(UIShopSlot* slot) {
    if (!slot) return;
    slot->HighlightSlot(false);
    eng::Transform& t = slot->transform();
    eng::DoPunchScale(t, eng::Vec3{0.25f}, 0.5f, 6, 1.0f).SetUpdate(eng::UpdateType::Real);
}

void UIShop::SetInteractive(bool interactive) {
    isInteractable = interactive;
    for (UIPerfectButton* b : {buyButton.get(), watchADButton.get(), videoSkinButton.get()}) {
        if (!b) continue;
        if (interactive) continue;
        b->StopAnimation(true);
    }
    SetButtonInteractable(exitButton.get(), interactive);
    SetButtonInteractable(customEventButton.get(), interactive);
    SetButtonInteractable(leftPageArrow.get(), interactive && currentPage > 0);
    if (ShopCategory* c = GetActualCategory())
        SetButtonInteractable(rightPageArrow.get(),
                              interactive && currentPage < static_cast<int>(c->pages.size()) - 1);
    for (UIShopSlot* s : GetAllSlots(true)) s->isInteractive = interactive;
    for (auto& t : tabs) SetButtonInteractable(t.get(), interactive);
    if (interactive) UpdateButtons();
}
