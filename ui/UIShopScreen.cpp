// The skin shop's screen: the widgets it builds where the scene leaves them unset (tabs, page objects with
// their grids of slots, arrows, the buy area, the shop-button marker) and the screen operations that keep
// them in step with the catalogue model: categories, pages, previews, the buy area's buttons and input.
// Everything here is interim: the shop's final screen will replace it; the model and the saved texts stay.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/AudioHandler.h"
#include "engine/assets/Template.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/IconFactory.h"
#include "ui/MetaTweens.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShop.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"

namespace {

void Haptic(void (eng::Haptics::*pulse)()) {
    if (eng::Haptics* h = eng::Haptics::Current()) (h->*pulse)();
}

void SetButtonInteractable(eng::Button* b, bool on) {
    if (b) b->interactable = on;
}

eng::Text* MakeLabel(eng::World& w, eng::RectTransform* parent, const std::string& name, float fontSize,
                     eng::Vec2 size, const std::string& text = "") {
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

// A page object under the strip: a copy of the page template, or else one built here with the page's name
// on a band of its colour above the grid.
UIShopPage* NewPage(eng::World& w, eng::RectTransform* strip, const eng::AssetRef<eng::Template>& prefab,
                    const std::string& pageName) {
    if (eng::GameObject* made = prefab ? prefab.Instantiate(strip ? &strip->transform() : nullptr) : nullptr)
        if (UIShopPage* pageUI = made->GetComponent<UIShopPage>()) return pageUI;
    eng::RectTransform* r = eng::CreateUiObject(w, "Page " + pageName, strip);
    r->StretchToParent(20.0f, 330.0f, 20.0f, 330.0f);
    auto* pageUI = r->gameObject().AddComponent<UIShopPage>();
    eng::RectTransform* band = eng::CreateUiObject(w, "PageName", r);
    band->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{520.0f, 96.0f}, eng::Vec2{0.0f, 80.0f});
    auto* bandImage = band->gameObject().AddComponent<eng::UiImage>();
    bandImage->sprite = eng::IconFactory::RoundedPanel();
    bandImage->type = eng::UiImage::Type::Sliced;
    bandImage->raycastTarget = false;
    pageUI->pageImage = bandImage;
    pageUI->pageName = MakeLabel(w, band, "Label", 52.0f, eng::Vec2{500.0f, 96.0f});
    return pageUI;
}

// The page object shows page `index` of the catalogue: its place in the strip, name, colour and picture (its
// flag, or without one a band of the page's colour).
void ShowPage(UIShopPage& pageUI, const UIShop::ShopPage& page, size_t index) {
    auto* pageRect = pageUI.gameObject().GetComponent<eng::RectTransform>();
    const float width = pageRect ? pageRect->rect().width : 0.0f;
    pageUI.pagePosition = -(width * static_cast<float>(index)) - 50.0f * static_cast<float>(index);
    pageUI.pageColor = page.pageColor;
    if (eng::Text* t = pageUI.pageName.get()) t->text = page.pageName;
    if (eng::UiImage* img = pageUI.pageImage.get()) {
        if (!page.pageFlag.empty())
            img->sprite = UIShopItem::SpriteFor(page.pageFlag);
        else
            img->color = page.pageColor;
    }
}

// Slots the page's template lacks, built in a grid of `gridColumns` up to `count`.
void AddGridSlots(eng::World& w, UIShopPage& pageUI, size_t count, eng::Vec2 slotSize, int gridColumns) {
    auto* pageRect = pageUI.gameObject().GetComponent<eng::RectTransform>();
    const int columns = std::max(1, gridColumns);
    for (size_t j = pageUI.slots.size(); j < count; ++j) {
        UIShopSlot* slot = UIShopSlot::CreateSlot(w, pageRect, slotSize);
        const int col = static_cast<int>(j) % columns, row = static_cast<int>(j) / columns;
        auto* r = slot->gameObject().GetComponent<eng::RectTransform>();
        r->anchorMin = r->anchorMax = eng::Vec2{0.5f, 1.0f};
        r->anchoredPosition =
            eng::Vec2{(static_cast<float>(col) - (columns - 1) * 0.5f) * (slotSize.x + 24.0f),
                      -(slotSize.y * 0.5f + 10.0f) - row * (slotSize.y + 24.0f)};
        pageUI.slots.emplace_back(slot);
    }
}

}  // namespace

void UIShop::OnEnable() {
    if (!openCategoryOnEnable || !shopFullyLoaded) return;
    Haptic(&eng::Haptics::Medium);
    ChangeCategory(currentCategory, true);
}

// ---------------------------------------------------------------------------------------------------------
// Building

// One page object per page of the category, each slot showing the page's item copy of its index; slots
// without an item stay inactive.
void UIShop::CreatePages(int index) {
    ShopCategory& category = categories[static_cast<size_t>(index)];
    eng::RectTransform* strip = pagesRect.get();
    if (!strip) strip = gameObject().GetComponent<eng::RectTransform>();
    eng::World& w = world();
    for (size_t p = 0; p < category.pages.size(); ++p) {
        ShopPage& page = category.pages[p];
        if (page.pageUI) continue;
        UIShopPage* pageUI = NewPage(w, strip, pagePrefab, page.pageName);
        page.pageUI = pageUI;
        ShowPage(*pageUI, page, p);
        AddGridSlots(w, *pageUI, page.items.size(), slotSize, gridColumns);
        for (size_t j = 0; j < pageUI->slots.size(); ++j) {
            UIShopSlot* slot = pageUI->slots[j].get();
            std::shared_ptr<UIShopItem> item = j < page.stock.size() ? page.stock[j] : nullptr;
            if (!slot) {
                if (item) page.stock[j] = nullptr;  // a template's missing slot: its item is not offered
                continue;
            }
            if (!item) {
                slot->gameObject().SetActive(false);
                continue;
            }
            slot->InitalizeSlot(std::move(item), this, pageUI);
        }
        pageUI->gameObject().SetActive(false);
    }
}

void UIShop::BuildScreen() {
    if (screenBuilt_) return;
    screenBuilt_ = true;
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    if (!root) return;  // no canvas: the model works without a screen
    eng::World& w = world();
    BuildHeader(w, root);
    BuildTabs(w, root);
    BuildPaging(w, root);
    BuildBuyArea(w, root);
}

// The backdrop, the category's title and the exit button.
void UIShop::BuildHeader(eng::World& w, eng::RectTransform* root) {
    const eng::Vec2 top{0.5f, 1.0f};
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
}

// One tab per category; a disabled one reads "Soon" and cannot be pressed.
void UIShop::BuildTabs(eng::World& w, eng::RectTransform* root) {
    if (!shopTabHolder) {
        shopTabHolder = eng::CreateUiObject(w, "Tabs", root);
        shopTabHolder->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{1040.0f, 120.0f}, eng::Vec2{0.0f, -340.0f});
    }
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
}

// The strip the pages sit in, and the arrows to the neighbouring pages.
void UIShop::BuildPaging(eng::World& w, eng::RectTransform* root) {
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
}

// The buy area (buy button with the price, the two video buttons), its answers and the custom button.
void UIShop::BuildBuyArea(eng::World& w, eng::RectTransform* root) {
    const eng::Vec2 bottom{0.5f, 0.0f};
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

// ---------------------------------------------------------------------------------------------------------
// Categories, pages and previews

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

// ---------------------------------------------------------------------------------------------------------
// Marker, custom button and the buy area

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
    if (eng::Text* t = priceText.get())
        t->color = affordable ? eng::Color::White() : eng::Color{0.80f, 0.82f, 0.86f, 1.0f};
    for (eng::UiImage* icon : buy->gameObject().GetComponentsInChildren<eng::UiImage>(true))
        if (icon->gameObject().name() == "Icon") icon->color.a = affordable ? 1.0f : 0.55f;
}

void UIShop::AnswerRefusedBuy() {
    // Only the price is answered here: a shop busy with a purchase, or a page with nothing to buy, says
    // nothing.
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
    if (UIPerfectButton* coinsVideo = watchADButton.get();
        coinsVideo && coinsVideo->gameObject().activeInHierarchy())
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
