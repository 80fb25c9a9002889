// The skin shop's screen: the widgets it builds where the scene leaves them unset (tabs, page objects with
// their grids of slots, arrows, the buy area, the shop-button marker) and the screen operations that keep
// them in step with the catalogue model: categories, pages, previews, the buy area's buttons and input.
// The pages of a category sit side by side in a strip inside a masked scroll view; a drag moves the strip
// and the release snaps it to a page (a step of more than kSwipeThreshold units turns the page), page dots
// and arrows follow the page. The turning preview of the chosen item stands between the tabs and the pages.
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
#include "engine/ui/Mask.h"
#include "engine/ui/Toggle.h"
#include "ui/MetaTweens.h"
#include "ui/UIManager.h"
#include "ui/UIParticleBurst.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewStage.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIScrollSwipe.h"
#include "ui/UIScrollView.h"
#include "ui/UIShop.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"
#include "ui/UIShopTab.h"
#include "ui/UIStart.h"

namespace {

// The pulse is passed as a member pointer, so the check for a current Haptics object sits here
// once and callers need none; without one the call does nothing.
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
    // A label lies over its button or panel, so it must not take the taps meant for what is under
    // it.
    t->raycastTarget = false;
    t->text = text;
    return t;
}

// Builds a sliced panel with a button, an optional icon at the left and a label. The label is left
// out only when there is an icon and no text, as on the arrows and the exit button. A button with
// neither still gets an empty label, which is what the tabs need: BuildTabs looks that label up
// and hands it to the tab.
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
        // The icon scales with the button's height: at 150 high it is a square of 105, set 75 in
        // from the left edge.
        icon->SetFixed(eng::Vec2{0.0f, 0.5f}, eng::Vec2{size.y * 0.7f}, eng::Vec2{size.y * 0.5f, 0.0f});
        auto* i = icon->gameObject().AddComponent<eng::UiImage>();
        i->sprite = UIShopItem::SpriteFor(iconName);
        i->raycastTarget = false;
        i->preserveAspect = true;
    }
    if (!text.empty() || iconName.empty()) {
        // The font is half the height but at most 56, so a height of 110 gives 55 and a height of
        // 150 gives 56. With an icon the label gives up 1.1 heights of width and moves right by
        // 0.4: a 560 by 150 button has a label 395 wide, shifted by 60.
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
    // Nothing plays on creation, because UpdateButtons decides by the balance whether the buy
    // button or the video buttons should draw the eye.
    p->playOnAwake = false;
    p->button = b;
    p->buttonText = b->GetComponentInChildren<eng::Text>(true);
    return p;
}

// A category's name as the player reads it on tabs and headers (the name itself keys the saved data).
std::string Title(std::string name) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. The change is made byte by byte, so it suits plain ASCII names.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

// Accepts null and then returns null, so the result of an unset reference can be passed straight
// in.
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
    // Full height of the strip, one viewport wide (LayoutStrip sets the width and the place).
    r->anchorMin = eng::Vec2{0.0f, 0.0f};
    r->anchorMax = eng::Vec2{0.0f, 1.0f};
    // With the anchors and the pivot on the left edge, anchoredPosition.x is the page's left edge
    // measured from the strip's left edge, which is how LayoutStrip places it.
    r->pivot = eng::Vec2{0.0f, 0.5f};
    // The anchors coincide in x, so 1000 is a real width; they span the parent in y, so 0 there
    // means the same height as the strip.
    r->sizeDelta = eng::Vec2{1000.0f, 0.0f};
    auto* pageUI = r->gameObject().AddComponent<UIShopPage>();
    eng::RectTransform* band = eng::CreateUiObject(w, "PageName", r);
    band->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{520.0f, 72.0f}, eng::Vec2{0.0f, -38.0f});
    auto* bandImage = band->gameObject().AddComponent<eng::UiImage>();
    bandImage->sprite = eng::IconFactory::RoundedPanel();
    bandImage->type = eng::UiImage::Type::Sliced;
    bandImage->raycastTarget = false;
    pageUI->pageImage = bandImage;
    pageUI->pageName = MakeLabel(w, band, "Label", 46.0f, eng::Vec2{500.0f, 72.0f});
    return pageUI;
}

// The page object shows page `index` of the catalogue: its place in the strip, name, colour and picture (its
// flag, or without one a band of the page's colour).
void ShowPage(UIShopPage& pageUI, const UIShop::ShopPage& page, size_t index) {
    auto* pageRect = pageUI.gameObject().GetComponent<eng::RectTransform>();
    const float width = pageRect ? pageRect->rect().width : 0.0f;
    // pagePosition is the x the strip must take to bring this page into view, hence negative: with
    // a width of 1000, page 2 gets -2000 less two gaps. LayoutStrip works it out again from the
    // viewport's width once the category is shown.
    pageUI.pagePosition = -(width * static_cast<float>(index)) - UIShop::kPageGap * static_cast<float>(index);
    pageUI.pageColor = page.pageColor;
    if (eng::Text* t = pageUI.pageName.get()) t->text = page.pageName;
    // A flag replaces the sprite and leaves the tint alone, so the page's colour does not stain
    // the picture; the colour is applied only to the plain band.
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
    // At least one column, since the column and row below are found by dividing by this number.
    const int columns = std::max(1, gridColumns);
    // Counting starts after the slots the template already has, so those keep their places and
    // only the remainder is built. A template with more slots than needed loses none here;
    // CreatePages turns the spare ones off.
    for (size_t j = pageUI.slots.size(); j < count; ++j) {
        UIShopSlot* slot = UIShopSlot::CreateSlot(w, pageRect, slotSize);
        const int col = static_cast<int>(j) % columns, row = static_cast<int>(j) / columns;
        auto* r = slot->gameObject().GetComponent<eng::RectTransform>();
        r->anchorMin = r->anchorMax = eng::Vec2{0.5f, 1.0f};
        // Columns are centred on the page and rows go down from its top, with 24 between slots and
        // 86 left for the name band. With 3 columns and slots of 200 by 220, slot 3 is column 0 of
        // row 1 and gets x = -224, y = -440.
        r->anchoredPosition =
            eng::Vec2{(static_cast<float>(col) - (columns - 1) * 0.5f) * (slotSize.x + 24.0f),
                      -(slotSize.y * 0.5f + 86.0f) - row * (slotSize.y + 24.0f)};
        pageUI.slots.emplace_back(slot);
    }
}

}  // namespace

void UIShop::OnEnable() {
    UIScreen::OnEnable();  // the "shown" report every screen makes
    // An enable that comes before the shop has finished loading opens nothing. Otherwise the
    // category that was current last time is opened again, with firstOpen set so that the tab
    // sound stays silent.
    if (!openCategoryOnEnable || !shopFullyLoaded) return;
    Haptic(&eng::Haptics::Medium);
    ChangeCategory(currentCategory, true);
}

// ---------------------------------------------------------------------------------------------------------
// Building

// One page object per page of the category, each slot showing the page's item copy of its index; slots
// without an item stay inactive.
void UIShop::CreatePages(int index) {
    // The index is not checked here, so the caller must pass an existing category. BuildScreen
    // should have run before, because it sets pagesRect; without that the pages are parented to
    // the shop's own rectangle.
    ShopCategory& category = categories[static_cast<size_t>(index)];
    eng::RectTransform* strip = pagesRect.get();
    if (!strip) strip = gameObject().GetComponent<eng::RectTransform>();
    eng::World& w = world();
    for (size_t p = 0; p < category.pages.size(); ++p) {
        ShopPage& page = category.pages[p];
        // A page that already has its object is skipped, so calling this again for the same
        // category builds only what is absent.
        if (page.pageUI) continue;
        UIShopPage* pageUI = NewPage(w, strip, pagePrefab, page.pageName);
        page.pageUI = pageUI;
        ShowPage(*pageUI, page, p);
        AddGridSlots(w, *pageUI, page.items.size(), slotSize, gridColumns);
        for (size_t j = 0; j < pageUI->slots.size(); ++j) {
            UIShopSlot* slot = pageUI->slots[j].get();
            // The page may have more slots than stock, for example when its template brings a
            // fixed grid; the extra slots get a null item and are switched off below.
            std::shared_ptr<UIShopItem> item = j < page.stock.size() ? page.stock[j] : nullptr;
            if (!slot) {
                if (item) page.stock[j] = nullptr;  // a template's missing slot: its item is not offered
                continue;
            }
            if (!item) {
                slot->gameObject().SetActive(false);
                continue;
            }
            // item is this loop's own shared pointer, so moving it away leaves the one in
            // page.stock in place.
            slot->InitalizeSlot(std::move(item), this, pageUI);
        }
        // Pages wait inactive until ChangeCategory turns on those of the chosen category; that
        // enable is also what starts their pop-in.
        pageUI->gameObject().SetActive(false);
    }
}

// The categories must be filled in before this runs, because the number of tabs and of page dots
// is taken from them.
void UIShop::BuildScreen() {
    // One pass only: the steps below subscribe to clicks and drags even on widgets the scene
    // supplies, so a second pass would make one click act twice.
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
        // With a page template set, the title stays where the scene has it. Here it gets its own
        // place, and bestFit lets the size drop from 72 to 40 for a long name.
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

// One tab per category; a disabled one reads "Soon", cannot be pressed and keeps its normal look.
void UIShop::BuildTabs(eng::World& w, eng::RectTransform* root) {
    if (!shopTabHolder) {
        shopTabHolder = eng::CreateUiObject(w, "Tabs", root);
        shopTabHolder->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{1040.0f, 120.0f}, eng::Vec2{0.0f, -340.0f});
    }
    // Tabs share 1000 units evenly, with 16 of each share left as a gap. Four categories give a
    // pitch of 250, tabs 234 wide and centres at -375, -125, 125 and 375. The lower bound of 1
    // avoids a division by zero when there are no categories.
    const float tabWidth = 1000.0f / std::max<float>(1.0f, static_cast<float>(categories.size()));
    const eng::Vec2 size{tabWidth - 16.0f, 110.0f};
    for (size_t i = 0; i < categories.size(); ++i) {
        const ShopCategory& c = categories[i];
        const float x = (static_cast<float>(i) - (categories.size() - 1) * 0.5f) * tabWidth;
        eng::RectTransform* holder = eng::CreateUiObject(w, "ShopTab " + c.categoryName, shopTabHolder.get());
        holder->SetFixed(eng::Vec2{0.5f}, size, eng::Vec2{x, 0.0f});
        auto* tab = holder->gameObject().AddComponent<UIShopTab>();
        eng::Button* button = MakeButton(w, holder, "Tab " + c.categoryName, eng::Vec2{0.5f}, size,
                                         eng::Vec2{0.0f}, eng::Color{0.30f, 0.36f, 0.55f, 1.0f}, "");
        // The highlight is a second panel of the same size with its own darker label, so the title
        // exists twice and both labels go into tabTitles.
        eng::RectTransform* active = eng::CreateUiObject(w, "Active", holder);
        active->SetFixed(eng::Vec2{0.5f}, size, eng::Vec2{0.0f});
        auto* activeImage = active->gameObject().AddComponent<eng::UiImage>();
        activeImage->sprite = eng::IconFactory::RoundedPanel();
        activeImage->type = eng::UiImage::Type::Sliced;
        activeImage->color = eng::Color{1.0f, 0.75f, 0.20f, 1.0f};
        eng::Text* activeTitle = MakeLabel(w, active, "Label", 44.0f, eng::Vec2{size.x - 20.0f, size.y});
        activeTitle->color = eng::Color{0.16f, 0.12f, 0.05f, 1.0f};
        tab->button = button;
        tab->activeTab = &active->gameObject();
        tab->tabTitles = {LabelOf(button), activeTitle};
        if (eng::Text* label = LabelOf(button)) label->fontSize = 44.0f;  // "CHARACTERS" on one line
        // Disabled categories get an entry too, because ChangeCategory uses a position in shopTabs
        // directly as an index into categories. Skipping one here would shift the highlight for
        // every tab after it.
        shopTabs.emplace_back(tab);
        if (c.disabled) {
            tab->LoadTab("Soon", nullptr);
            button->interactable = false;
            tab->SetTab(false);
            continue;
        }
        // Copied into the callback by value, so each tab keeps its own category after the loop has
        // moved on.
        const int index = static_cast<int>(i);
        tab->LoadTab(Title(c.categoryName), [this, index] { ChangeCategory(index, false); });
        tab->SetTab(false);
        // This list holds only the tabs that can be pressed, with tabCategories_ giving the
        // category at the same position. SetInteractive walks it to switch tabs back on, so a
        // disabled tab must stay out or it would become pressable after the first purchase.
        tabs.emplace_back(button);
        tabCategories_.push_back(index);
    }
}

// The turning preview, the strip the pages sit in (a masked scroll view), the page dots and the arrows to the
// neighbouring pages.
void UIShop::BuildPaging(eng::World& w, eng::RectTransform* root) {
    if (!previewStage) {
        // A lit disc with slowly turning rays behind the preview, so a dark gun stands out.
        eng::RectTransform* back = eng::CreateUiObject(w, "PreviewBack", root);
        back->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{420.0f}, eng::Vec2{0.0f, -635.0f});
        auto* disc = back->gameObject().AddComponent<eng::UiImage>();
        disc->sprite = eng::IconFactory::RoundedPanel();
        disc->type = eng::UiImage::Type::Sliced;
        disc->color = eng::Color{0.36f, 0.46f, 0.78f, 0.35f};
        disc->raycastTarget = false;
        eng::RectTransform* raysRect = eng::CreateUiObject(w, "Rays", back);
        raysRect->SetFixed(eng::Vec2{0.5f}, eng::Vec2{440.0f});
        auto* rays = raysRect->gameObject().AddComponent<eng::UiImage>();
        rays->sprite = eng::IconFactory::Get("star");
        rays->color = eng::Color{1.0f, 1.0f, 1.0f, 0.10f};
        rays->raycastTarget = false;
        eng::RectTransform* picture = eng::CreateUiObject(w, "Preview", root);
        picture->SetFixed(eng::Vec2{0.5f, 1.0f}, eng::Vec2{800.0f, 435.0f}, eng::Vec2{0.0f, -632.5f});
        auto* handler = picture->gameObject().AddComponent<UIPreviewsHandler>();
        // A handler the scene supplies wins over the one just added, and the stage below is given
        // whichever the shop really uses, so that Previews and the stage work on the same object.
        if (!previewsHandler) previewsHandler = handler;
        if (!handler->previewRays) handler->previewRays = &raysRect->transform();
        auto* stage = picture->gameObject().AddComponent<UIPreviewStage>();
        stage->handler = previewsHandler;
        previewStage = stage;
    }
    if (!pagesRect) {
        eng::RectTransform* view = eng::CreateUiObject(w, "PagesView", root);
        view->StretchToParent(20.0f, 480.0f, 20.0f, 860.0f);
        // The pages before and after the current one lie outside the view, and the mask cuts them
        // off.
        view->gameObject().AddComponent<eng::RectMask2D>();
        // The view's own picture takes the drags that start between the slots.
        auto* catcher = view->gameObject().AddComponent<eng::UiImage>();
        catcher->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};
        eng::RectTransform* strip = eng::CreateUiObject(w, "Pages", view);
        // Anchored at the view's left edge, the strip shows page 0 at x = 0 and moves to negative
        // x for later pages. pagePosition, the drag handlers and the glide all count on this.
        strip->anchorMin = eng::Vec2{0.0f, 0.0f};
        strip->anchorMax = eng::Vec2{0.0f, 1.0f};
        strip->pivot = eng::Vec2{0.0f, 0.5f};
        strip->sizeDelta = eng::Vec2{1000.0f, 0.0f};
        strip->anchoredPosition = eng::Vec2{0.0f};
        // SwipePage and ChangeCategory use this group to switch taps on the slots off and on
        // again.
        strip->gameObject().AddComponent<eng::CanvasGroup>();
        pagesRect = strip;
        auto* sv = view->gameObject().AddComponent<UIScrollView>();
        sv->content = strip;
        sv->viewport = view;
        sv->horizontal = true;
        sv->vertical = false;
        scroll = sv;
    }
    // Outside the block above on purpose: a scroll view supplied by the scene needs the same three
    // handlers.
    if (UIScrollView* sv = scroll.get()) {
        sv->onBeginDrag.Subscribe(lifetime(), [this] { OnFingerStartDrag(); });
        sv->onDragStep.Subscribe(lifetime(), [this] { OnFingerDrag(); });
        sv->onEndDrag.Subscribe(lifetime(), [this] { OnFingerRelease(); });
    }
    if (toggles.empty()) {
        size_t most = 0;
        // One row of dots serves all categories, so it is as long as the category with the most
        // pages; LoadToggles then shows as many as the current one needs. Three dots stand at -48,
        // 0 and 48.
        for (const ShopCategory& c : categories) most = std::max(most, c.pages.size());
        eng::RectTransform* row = eng::CreateUiObject(w, "PageDots", root);
        row->SetFixed(eng::Vec2{0.5f, 0.0f}, eng::Vec2{600.0f, 40.0f}, eng::Vec2{0.0f, 445.0f});
        for (size_t i = 0; i < most; ++i) {
            eng::RectTransform* dot = eng::CreateUiObject(w, "Dot " + std::to_string(i), row);
            dot->SetFixed(eng::Vec2{0.5f}, eng::Vec2{30.0f},
                          eng::Vec2{(static_cast<float>(i) - (most - 1) * 0.5f) * 48.0f, 0.0f});
            auto* back = dot->gameObject().AddComponent<eng::UiImage>();
            back->sprite = eng::IconFactory::RoundedPanel();
            back->type = eng::UiImage::Type::Sliced;
            back->color = eng::Color{1.0f, 1.0f, 1.0f, 0.30f};
            back->raycastTarget = false;
            eng::RectTransform* mark = eng::CreateUiObject(w, "On", dot);
            mark->SetFixed(eng::Vec2{0.5f}, eng::Vec2{30.0f});
            auto* on = mark->gameObject().AddComponent<eng::UiImage>();
            on->sprite = eng::IconFactory::RoundedPanel();
            on->type = eng::UiImage::Type::Sliced;
            on->color = eng::Color{1.0f, 0.75f, 0.20f, 1.0f};
            on->raycastTarget = false;
            auto* toggle = dot->gameObject().AddComponent<eng::Toggle>();
            toggle->graphic = on;
            // The dots only report the page and cannot be pressed; LoadToggles and SwipePage set
            // them.
            toggle->interactable = false;
            toggle->SetIsOn(false, false);
            toggles.emplace_back(toggle);
        }
    }
    if (!leftPageArrow) {
        leftPageArrow =
            MakeButton(w, root, "LeftArrow", eng::Vec2{0.5f}, eng::Vec2{110.0f}, eng::Vec2{-470.0f, -210.0f},
                       eng::Color{0.3f, 0.36f, 0.55f, 1.0f}, "", "arrow_left");
        rightPageArrow =
            MakeButton(w, root, "RightArrow", eng::Vec2{0.5f}, eng::Vec2{110.0f}, eng::Vec2{470.0f, -210.0f},
                       eng::Color{0.3f, 0.36f, 0.55f, 1.0f}, "", "arrow_right");
    }
    leftPageArrow->onClick.Subscribe(lifetime(), [this] { PreviousPage(); });
    // The right arrow is built only together with the left one, so a scene that sets just the left
    // leaves this reference empty.
    if (rightPageArrow) rightPageArrow->onClick.Subscribe(lifetime(), [this] { NextPage(); });
}

// The buy area (buy button with the price, the two video buttons), its answers and the custom button.
void UIShop::BuildBuyArea(eng::World& w, eng::RectTransform* root) {
    const eng::Vec2 bottom{0.5f, 0.0f};
    // The scene supplies either the whole area or none of it: when the group is set, its buttons
    // are not built here, and each use below checks for a missing one.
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
        // Takes the same place as the coin video button; UpdateButtons keeps exactly one of the
        // two active, depending on the page's buttonsType.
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
        // The message stays active and is hidden by its zero alpha; AnswerRefusedBuy raises it and
        // lets it fade out again.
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
        // Hidden by alpha as well, until UpdateButtons meets a page of the Hidden type and fades
        // it in.
        lockedText->color.a = 0.0f;
    }
    if (!customEventButton) {
        customEventButton =
            MakeButton(w, root, "CustomButton", bottom, eng::Vec2{600.0f, 150.0f}, eng::Vec2{0.0f, 250.0f},
                       eng::Color{0.95f, 0.60f, 0.15f, 1.0f}, "WATCH", "video");
        // HideCustomButton fades this group. A button from the scene that has no group is hidden
        // at once instead.
        customEventButton->gameObject().AddComponent<eng::CanvasGroup>();
    }
    // Must agree with customButtonShown_ being false at the start, since RequestCustomButton
    // activates the button only on that change.
    customEventButton->gameObject().SetActive(false);
    if (!selectEffect) {
        eng::RectTransform* burst = eng::CreateUiObject(w, "BuyEffect", root);
        burst->SetFixed(eng::Vec2{0.5f}, eng::Vec2{10.0f});
        auto* b = burst->gameObject().AddComponent<UIParticleBurst>();
        b->icon = "star";
        b->count = 24;
        b->minSpeed = 500.0f;
        b->maxSpeed = 900.0f;
        b->spreadDegrees = 70.0f;
        selectEffect = b;
    }
}

// The marker sits on the start screen's shop button: a badge in its top right corner telling the player that
// a page of the shop is within the balance.
void UIShop::BuildShopButtonMarker() {
    UIStart* start = UIManager::GetModule<UIStart>();
    eng::Button* entry = start ? start->shopButton.get() : nullptr;
    auto* entryRect = entry ? entry->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    // Without a start screen or its shop button no marker is made, and EnableShopButtonMarker then
    // returns early each time.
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
    // Kept in step with the inactive badge: EnableShopButtonMarker does nothing when the wanted
    // state equals this flag, so a stale true would swallow the first request to show it.
    markerOn_ = false;
}

// ---------------------------------------------------------------------------------------------------------
// Categories, pages and previews

void UIShop::OpenCategory(int id) {
    // The shop is activated first, so that the pages ChangeCategory turns on become active within
    // the hierarchy and not under an inactive parent.
    gameObject().SetActive(true);
    Haptic(&eng::Haptics::Medium);
    ChangeCategory(id, true);
}

// Shows a category from its first page: dots, tabs, page objects, strip, buttons, arrows, title
// and preview are all brought in line with it. The call is dropped while isRunning is set or when
// the index is out of range, and then nothing has changed. firstOpen only holds back the tab
// sound.
void UIShop::ChangeCategory(int categoryIndex, bool firstOpen) {
    if (isRunning) return;
    if (categoryIndex < 0 || static_cast<size_t>(categoryIndex) >= categories.size()) return;
    // Set before the rest, because the calls below read the current category from the shop and
    // take no argument for it.
    currentCategory = categoryIndex;
    LoadToggles();
    for (size_t t = 0; t < shopTabs.size(); ++t)
        if (UIShopTab* tab = shopTabs[t].get(); tab && !categories[t].disabled)
            tab->SetTab(static_cast<int>(t) == categoryIndex);
    if (!firstOpen && AudioHandler::instance) AudioHandler::instance->PlayClip("UI_shop_category");
    Haptic(&eng::Haptics::Light);
    // All pages of the category go active together, not just the first, since they sit side by
    // side and the neighbours must be there when the strip is dragged.
    for (size_t c = 0; c < categories.size(); ++c)
        for (ShopPage& page : categories[c].pages)
            if (UIShopPage* ui = page.pageUI.get())
                ui->gameObject().SetActive(static_cast<int>(c) == categoryIndex);
    currentPage = 0;
    // A glide left over from the previous category would go on writing the strip's x, so it is
    // ended before x is put back to 0.
    stripGlide_.Kill();
    if (UIScrollView* sv = scroll.get()) sv->StopMovement();
    if (eng::RectTransform* strip = pagesRect.get()) {
        strip->anchoredPosition.x = 0.0f;
        // SwipePage gives taps back only when its glide completes. The glide may just have been
        // ended early, so they are switched on here, or the slots would stay deaf.
        if (auto* g = strip->GetComponent<eng::CanvasGroup>()) g->blocksRaycasts = true;
    }
    // Makes LayoutStrip do its work even if the same category is opened again at the same width,
    // where it would otherwise return early.
    laidOutCategory_ = -1;
    LayoutStrip();
    // Both updates need currentPage at its new value of 0: the price shown belongs to the page,
    // and so does the choice of arrows.
    UpdateButtons();
    UpdatePageArrows();
    const ShopCategory& category = categories[static_cast<size_t>(categoryIndex)];
    if (eng::Text* t = categoryText.get()) t->text = Title(category.categoryName);
    if (!shareCategoriesSelectedItem) Previews(category.selectedSlot.get());
    // Seeing any category counts as having answered the marker's call, so the badge on the start
    // screen goes away.
    EnableShopButtonMarker(false);
    for (size_t c = 0; c < categories.size(); ++c)
        if (eng::RectTransform* bg = categories[c].categoryBackground.get())
            bg->gameObject().SetActive(static_cast<int>(c) == categoryIndex);
}

// Called when a category opens, so the first dot is the one lit. Three pages and a row of five
// dots leave dots 0 to 2 visible; a category with a single page shows no dots at all.
void UIShop::LoadToggles() {
    ShopCategory* c = GetActualCategory();
    const size_t pages = c ? c->pages.size() : 0;
    for (size_t i = 0; i < toggles.size(); ++i) {
        eng::Toggle* dot = toggles[i].get();
        if (!dot) continue;
        dot->gameObject().SetActive(pages >= 2 && i < pages);
        dot->SetIsOn(pages >= 2 && i == 0, false);
    }
}

// Gives each page the viewport's width and its place in the strip, and recomputes pagePosition,
// the value SwipePage glides to. It runs every frame from LateUpdate, so the usual case is the
// early return with width and category unchanged.
void UIShop::LayoutStrip() {
    ShopCategory* c = GetActualCategory();
    eng::RectTransform* strip = pagesRect.get();
    if (!c || !strip) return;
    eng::Transform* viewT = strip->transform().parent();
    const auto* view = viewT ? viewT->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    float width = view ? view->rect().width : 0.0f;
    if (width <= 1.0f) width = 1000.0f;  // not laid out yet: the reference width until the first layout
    if (width == laidOutWidth_ && laidOutCategory_ == currentCategory) return;
    laidOutWidth_ = width;
    laidOutCategory_ = currentCategory;
    const size_t n = c->pages.size();
    for (size_t i = 0; i < n; ++i) {
        UIShopPage* ui = c->pages[i].pageUI.get();
        if (!ui) continue;
        auto* r = ui->gameObject().GetComponent<eng::RectTransform>();
        const float x = (width + kPageGap) * static_cast<float>(i);
        // Pages made from a template keep the size and place they have; for them only pagePosition
        // is worked out.
        if (r && !pagePrefab) {
            r->sizeDelta.x = width;
            r->anchoredPosition = eng::Vec2{x, 0.0f};
        }
        ui->pagePosition = -x;
    }
    // Three pages of 1000 make a strip of 3000 plus two gaps. The test for n > 0 also keeps the
    // unsigned n - 1 from wrapping round in an empty category.
    strip->sizeDelta.x = n > 0 ? width * static_cast<float>(n) + kPageGap * static_cast<float>(n - 1) : width;
    // After a change of width the strip is lined up with the current page again, but not while a
    // glide or a finger is moving it, as that would make it jump.
    if (!stripGlide_.IsActive() && !(scroll && scroll->dragging()))
        if (ShopPage* page = GetActualPage())
            if (UIShopPage* ui = page->pageUI.get()) strip->anchoredPosition.x = ui->pagePosition;
}

// Checked each frame because the view gets its real width only at the first layout and may change
// size later.
void UIShop::LateUpdate() {
    if (shopFullyLoaded) LayoutStrip();
}

void UIShop::ExitShop() {
    Haptic(&eng::Haptics::Light);
    // The shop is switched off and not destroyed, so currentCategory survives and OnEnable can
    // open the same category next time.
    gameObject().SetActive(false);
    isItemBoughtBeforeExit = false;
}

float UIShop::StripX() const {
    const eng::RectTransform* strip = pagesRect.get();
    return strip ? strip->anchoredPosition.x : 0.0f;
}

// xTemp holds the strip's x as of the last drag event; this gives the first step something to be
// measured against.
void UIShop::OnFingerStartDrag() {
    if (isInteractable) xTemp = StripX();
}

// Decides at each step whether letting go now would turn the page, and stores the page in swipe,
// or -1 for none. The step is measured from the previous one, not from where the drag began, so a
// quick flick at the end turns the page while a long slow drag does not.
void UIShop::OnFingerDrag() {
    if (isRunning || !isInteractable || pagesAnimating()) return;
    ShopCategory* c = GetActualCategory();
    const int pages = c ? static_cast<int>(c->pages.size()) : 0;
    const float x = StripX();
    swipe = -1;
    // The strip moves left, towards smaller x, to reach later pages. A step beyond the threshold
    // at the first or last page leaves swipe at -1, so there is no turning past the ends.
    if (x < xTemp - kSwipeThreshold && currentPage + 1 < pages)
        swipe = currentPage + 1;
    else if (x > xTemp + kSwipeThreshold && currentPage > 0)
        swipe = currentPage - 1;
    // Updated at every step, which is what makes the comparison above a measure of speed.
    xTemp = x;
}

// A flick recorded by OnFingerDrag wins; otherwise NearestPage picks the page from the strip's
// position, which is usually not on a page exactly. Both ways end in SwipePage, so a strip let go
// between pages is always brought to rest on one.
void UIShop::OnFingerRelease() {
    if (isRunning || !isInteractable || pagesAnimating()) return;
    ShopCategory* c = GetActualCategory();
    if (!c) return;
    if (swipe != -1) {
        SwipePage(swipe);
        return;
    }
    // The scroll view must not go on moving the strip while its position is read and the glide is
    // set up.
    if (UIScrollView* sv = scroll.get()) sv->StopMovement();
    std::vector<float> positions;
    // A page without an object still gets an entry, so that positions and pages keep the same
    // indices.
    for (const ShopPage& page : c->pages) positions.push_back(page.pageUI ? page.pageUI->pagePosition : 0.0f);
    if (const int nearest = NearestPage(positions, StripX()); nearest >= 0) SwipePage(nearest);
}

// Turns to a page by gliding the strip to its pagePosition. currentPage and the buy area change at
// once, not when the glide ends, so the price already belongs to the page that is coming in. An
// index outside the category is ignored.
void UIShop::SwipePage(int pageID) {
    ShopCategory* c = GetActualCategory();
    if (!c || pageID < 0 || static_cast<size_t>(pageID) >= c->pages.size()) return;
    if (static_cast<size_t>(pageID) < toggles.size())
        if (eng::Toggle* dot = toggles[static_cast<size_t>(pageID)].get()) {
            // The dots are not linked to each other, so all are cleared before the new one is lit.
            for (auto& other : toggles)
                if (eng::Toggle* t = other.get()) t->SetIsOn(false, false);
            dot->SetIsOn(true, false);
        }
    if (UIScrollView* sv = scroll.get()) sv->StopMovement();
    const UIShopPage* target = c->pages[static_cast<size_t>(pageID)].pageUI.get();
    if (eng::RectTransform* strip = pagesRect.get(); strip && target) {
        stripGlide_.Kill();
        // The completion callback can come after the shop is gone, so it holds a weak reference
        // and not a plain this.
        eng::WeakRef<UIShop> self(this);
        // Slots on the move take no taps: a tap lands on the page the player sees settle.
        auto* strips = strip->GetComponent<eng::CanvasGroup>();
        if (strips) strips->blocksRaycasts = false;
        // The glide starts from the strip's present x, so after a drag it carries on from where
        // the finger left it.
        stripGlide_ = eng::Tween::To([strip] { return strip->anchoredPosition.x; },
                                     [strip](float x) { strip->anchoredPosition.x = x; },
                                     target->pagePosition, kSwipeDuration)
                          .SetEase(eng::Ease::OutQuad)
                          .SetIgnoreTimeScale()
                          .SetLink(strip->gameObject())
                          .OnComplete([self, strips] {
                              if (!self) return;
                              if (strips) strips->blocksRaycasts = true;
                              self->UpdatePageArrows();
                          });
    }
    currentPage = pageID;
    // Must follow the change of currentPage, from which the price and the slots to buy are taken.
    UpdateButtons();
    // Both arrows step aside while the strip glides.
    FadeArrow(leftPageArrow.get(), false);
    FadeArrow(rightPageArrow.get(), false);
    // Cleared so that the next release does not repeat this page turn.
    swipe = -1;
    // Without a strip or a page object there is no glide and so no completion callback; the arrows
    // hidden just above are then brought back here.
    if (!stripGlide_.IsActive()) UpdatePageArrows();
}

void UIShop::NextPage() {
    ShopCategory* c = GetActualCategory();
    if (!isInteractable || isRunning || !c || currentPage + 1 >= static_cast<int>(c->pages.size())) return;
    // SwipePage resets swipe to -1. A press on an arrow puts the old value back, so it does not
    // disturb what a drag has recorded.
    const int keep = swipe;
    SwipePage(currentPage + 1);
    swipe = keep;
}

void UIShop::PreviousPage() {
    if (!isInteractable || isRunning || currentPage <= 0) return;
    const int keep = swipe;
    SwipePage(currentPage - 1);
    swipe = keep;
}

// Fades all images under the arrow over 0.25 s and switches its text at once. Input changes at
// once too: an arrow fading out can no longer be pressed, and one fading in can be pressed only if
// the shop accepts input.
void UIShop::FadeArrow(eng::Button* arrow, bool in) {
    if (!arrow) return;
    for (auto* img : arrow->gameObject().GetComponentsInChildren<eng::UiImage>(true)) {
        // An earlier fade is ended first, otherwise a fade in and a fade out could work on the
        // same image together.
        eng::Tween::Kill(img);
        meta_tweens::Fade(img, in ? 1.0f : 0.0f, 0.25f);
    }
    if (eng::Text* t = arrow->GetComponentInChildren<eng::Text>(true)) t->color.a = in ? 1.0f : 0.0f;
    arrow->interactable = in && isInteractable;
}

// An arrow shows only when there is a page on its side. With three pages, page 0 has the right
// arrow, page 1 both and page 2 the left; with one page or none, neither shows.
void UIShop::UpdatePageArrows() {
    ShopCategory* c = GetActualCategory();
    const int pages = c ? static_cast<int>(c->pages.size()) : 0;
    FadeArrow(leftPageArrow.get(), currentPage > 0);
    FadeArrow(rightPageArrow.get(), currentPage < pages - 1);
}

// Puts a slot's item on the preview, in the way its skin type needs. A null slot or an item
// without a preview template changes nothing, so the last preview stays up.
void UIShop::Previews(UIShopSlot* slot) {
    if (!slot || !slot->item || !slot->item->skinPreview) return;
    UIPreviewsHandler* p = previewsHandler.get();
    // Recorded before the handler is checked, so the shop knows the chosen slot even when there is
    // no handler to draw it.
    currentPreviewSlot = slot;
    if (!p) return;
    switch (slot->item->GetSkinType()) {
        case ISkinType::item: p->SetItemPreview(slot->item.get()); break;
        // If something other than the character is on show, ShowSelectedCharacter first brings the
        // character back with its selected pieces, and the piece being looked at is put on after
        // that.
        case ISkinType::wear:
            // A wear piece is shown on the selected character.
            if (!p->previewWearTarget || !p->currentPreview ||
                p->currentPreview.get() != p->previewWearTarget.get())
                ShowSelectedCharacter();
            // No character yet (the shop is still loading its categories): the pieces go on once one is.
            if (p->previewWearTarget) p->SetWearPreview(slot->item.get(), currentCategory);
            break;
        case ISkinType::character:
            p->SetCharacterPreview(slot->item.get());
            p->SendMessageToPreview(ISkinType::character, "emotion", true);
            // The pieces are put on whatever character is showing, so after a change of character
            // the selected ones have to be put on again.
            UpdateWearPreviews();
            break;
    }
}

// Takes the first category whose selected slot holds a character with a preview template. When
// none does, the preview is left as it is and previewWearTarget may still be empty, which is why
// Previews checks it again afterwards.
void UIShop::ShowSelectedCharacter() {
    UIPreviewsHandler* p = previewsHandler.get();
    if (!p) return;
    for (const ShopCategory& c : categories)
        if (UIShopSlot* s = c.selectedSlot.get();
            s && s->item && s->item->skinType == ISkinType::character && s->item->skinPreview) {
            p->SetCharacterPreview(s->item.get());
            UpdateWearPreviews();
            return;
        }
}

// Puts on the selected wear piece of each category, passing the category's index along just as
// Previews does for the piece being looked at.
void UIShop::UpdateWearPreviews() {
    UIPreviewsHandler* p = previewsHandler.get();
    if (!p || !p->previewWearTarget) return;  // the pieces are put on a character preview only
    for (size_t c = 0; c < categories.size(); ++c)
        if (UIShopSlot* s = categories[c].selectedSlot.get();
            s && s->item && s->item->skinType == ISkinType::wear)
            p->SetWearPreview(s->item.get(), static_cast<int>(c));
}

void UIShop::VideoPreviewSelect(UIShopSlot* slot) {
    if (!slot) return;
    // Read before the call below, which may unselect this very slot and would make a second tap
    // look like a first one.
    const bool wasSelected = slot->selected;
    UnselectCurrentVideoPreview();
    // A second tap on the same slot takes the offer back: the slot has just been unselected, and
    // the custom button goes too.
    if (wasSelected) {
        HideCustomButton();
        return;
    }
    currentVideoPreviewSlot = slot;
    slot->Select(false);
    // The button may be pressed much later, when the slot could be gone; the weak reference then
    // makes the press do nothing.
    eng::WeakRef<UIShopSlot> target(slot);
    RequestCustomButton([this, target] {
        if (target) WatchItemVideo(target.get());
    });
    Previews(slot);
}

// Ends the video offer on a slot and shows the item previewed before it again. The custom button
// is left to the caller, because VideoPreviewSelect may want it straight away for another slot.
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
    // Returning when nothing changes means repeated calls do not restart the pulse.
    if (!marker || markerOn_ == active) return;
    markerOn_ = active;
    // The pulse loops without end, so it has to be stopped by hand before the badge is hidden or a
    // new pulse begins.
    eng::Tween::Kill(&marker->transform());
    marker->gameObject().SetActive(active);
    if (active)
        meta_tweens::Scale(&marker->transform(), 1.2f, 0.4f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
}

// Shows the custom button with the given action, in place of the buy area and the locked text. If
// the button is already up, it does not pop in again and only its action is exchanged.
void UIShop::RequestCustomButton(std::function<void()> onClick) {
    eng::Button* b = customEventButton.get();
    if (!b) return;
    customFade_.Kill();
    if (!customButtonShown_) {
        customButtonShown_ = true;
        b->gameObject().SetActive(true);
        // HideCustomButton leaves the group at zero alpha, so it is restored before the button
        // grows from zero scale.
        if (auto* g = b->GetComponent<eng::CanvasGroup>()) g->alpha = 1.0f;
        b->transform().SetLocalScale(eng::Vec3{0.0f});
        eng::WeakRef<eng::Button> button(b);
        meta_tweens::Scale(&b->transform(), 1.0f, 0.35f).SetEase(eng::Ease::OutBack).OnComplete([button] {
            // Then it calls for attention: a slow pulse, back and forth.
            if (button)
                meta_tweens::Scale(&button->transform(), 1.08f, 0.5f)
                    .SetEase(eng::Ease::InOutSine)
                    .SetLoops(-1, eng::LoopType::Yoyo);
        });
    }
    // The previous action has to go before the new one is added, or a single press would run both.
    customConnection_.Disconnect();
    customConnection_ = b->onClick.Subscribe(lifetime(), std::move(onClick));
    // The custom button and the buy area are set around the same point near the bottom edge, so
    // only one of them may be up.
    HideButtons(true);
    meta_tweens::Fade(lockedText.get(), 0.0f, 0.35f);
}

// Hides the button without a fade and drops its action. It does nothing when the button is not up,
// which lets UpdateButtons call it on every refresh.
void UIShop::HideCustomButtonNow() {
    eng::Button* b = customEventButton.get();
    if (!b || !customButtonShown_) return;
    customButtonShown_ = false;
    customFade_.Kill();
    customConnection_.Disconnect();
    // Stops the pop-in or the endless pulse that follows it.
    eng::Tween::Kill(&b->transform());
    b->gameObject().SetActive(false);
}

void UIShop::HideCustomButton() {
    eng::Button* b = customEventButton.get();
    auto* group = b ? b->GetComponent<eng::CanvasGroup>() : nullptr;
    // With no group to fade or nothing on show, the button goes at once and the buy area is
    // refreshed straight away.
    if (!b || !customButtonShown_ || !group) {
        HideCustomButtonNow();
        UpdateButtons();
        return;
    }
    // The action is dropped before the fade starts, so a tap on the fading button does nothing.
    customConnection_.Disconnect();
    eng::WeakRef<UIShop> self(this);
    customFade_.Kill();
    customFade_ = meta_tweens::Fade(group, 0.0f, 0.35f).OnComplete([self] {
        if (!self) return;
        self->HideCustomButtonNow();
        if (ShopPage* page = self->GetActualPage();
            page && page->buttonsType == ShopPage::ButtonsType::Hidden)
            meta_tweens::Fade(self->lockedText.get(), 1.0f, 0.35f);
        // RequestCustomButton faded the buy area out; this refresh brings it back if the page has
        // something to sell.
        self->UpdateButtons();
    });
}

// Fades the buy area out or in. Input is switched at the start and not at the end of the fade, so
// a half-faded button cannot be pressed on its way out. Showing is refused on a Hidden page, which
// has no buy area.
void UIShop::HideButtons(bool hide) {
    eng::CanvasGroup* group = buttonGroup.get();
    if (!group) return;
    if (hide) {
        group->interactable = false;
        group->blocksRaycasts = false;
        // areaTarget_ tells which way a running fade is heading: one already going to 0 is left
        // alone, one going to 1 is replaced.
        if (group->alpha > 0.0f && !(areaFade_.IsActive() && areaTarget_ == 0.0f)) {
            areaFade_.Kill();
            areaTarget_ = 0.0f;
            areaFade_ = meta_tweens::Fade(group, 0.0f, 0.3f);
        }
        return;
    }
    const ShopPage* page = GetActualPage();
    if (page && page->buttonsType == ShopPage::ButtonsType::Hidden) return;
    group->interactable = true;
    group->blocksRaycasts = true;
    if (group->alpha < 1.0f && !(areaFade_.IsActive() && areaTarget_ == 1.0f)) {
        areaFade_.Kill();
        areaTarget_ = 1.0f;
        areaFade_ = meta_tweens::Fade(group, 1.0f, 0.35f);
    }
}

// The buy area in six steps: no custom button or video preview; a Hidden page shows its locked text only;
// the page's video button; the locked text away; the price and the area when something is left to buy;
// which buttons call for attention with the balance against the price.
void UIShop::UpdateButtons() {
    ShopCategory* c = GetActualCategory();
    ShopPage* page = GetActualPage();
    if (!c || c->pages.empty() || !page) return;
    HideCustomButtonNow();
    if (currentVideoPreviewSlot) {
        UIShopSlot* s = currentVideoPreviewSlot.get();
        // The reference is cleared before Unselect runs, so a refresh reached from there would
        // find no video preview to undo.
        currentVideoPreviewSlot = nullptr;
        s->Unselect();
        Previews(lastPreviewItem.get());
    }
    UIPerfectButton* buy = buyButton.get();
    UIPerfectButton* moneysVideo = watchADButton.get();
    UIPerfectButton* skinVideo = videoSkinButton.get();
    // The area follows the page at once (a page change must never show a stale price); HideButtons is the
    // fading kind, for the custom button's turn.
    eng::CanvasGroup* group = buttonGroup.get();
    auto showArea = [this, group](bool show) {
        if (!group) return;
        // A fade started by HideButtons would go on overwriting the alpha set here, so it is ended
        // first.
        areaFade_.Kill();
        group->alpha = show ? 1.0f : 0.0f;
        group->interactable = show;
        group->blocksRaycasts = show;
    };
    if (page->buttonsType == ShopPage::ButtonsType::Hidden) {
        if (buy) buy->StopAnimation(true);
        showArea(false);
        if (eng::Text* t = lockedText.get(); t && t->color.a < 1.0f) meta_tweens::Fade(t, 1.0f, 0.35f);
        return;
    }
    // The two video buttons share one place, so exactly one of them is turned on: coins on a
    // FreeMoneysAD page, the skin on the others that get this far.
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
    // Without a wallet the balance counts as 0, so only a price of 0 is within reach.
    const int balance = wallet ? wallet->GetMoneys(false, MoneyType::MainCurrency) : 0;
    // Buy() itself never looks at the balance: the button is what keeps the player from buying on credit.
    ShowBuyAffordable(balance >= price || !anyToBuy);
    // An equal balance is enough. With a price of 500, a balance of 300 stops the buy button and
    // plays the video buttons, while 500 does the reverse. With nothing left to buy, the buy
    // button rests whatever the balance.
    if (balance < price || !anyToBuy) {
        if (buy) buy->StopAnimation(true);
        if (moneysVideo) moneysVideo->PlayAnimation(true);
        if (skinVideo) skinVideo->PlayAnimation(true);
    } else {
        if (buy) buy->PlayAnimation(true);
        if (moneysVideo) moneysVideo->StopAnimation(false);
        if (skinVideo) skinVideo->StopAnimation(false);
    }
    // Comes last, so that nothing done above leaves a button pressable while the shop is not
    // taking input.
    if (!isInteractable) {
        SetButtonInteractable(buy ? buy->button.get() : nullptr, false);
        SetButtonInteractable(moneysVideo ? moneysVideo->button.get() : nullptr, false);
        SetButtonInteractable(skinVideo ? skinVideo->button.get() : nullptr, false);
    }
}

// Recolours the buy button and stores the flag that AnswerRefusedBuy reads; it does not touch the
// button's interactable state. UpdateButtons also passes true when the page has nothing to buy, so
// that such a page does not complain about coins.
void UIShop::ShowBuyAffordable(bool affordable) {
    buyAffordable_ = affordable;
    UIPerfectButton* buy = buyButton.get();
    if (!buy) return;
    // The live green is the same as the one BuildBuyArea gives the button, so a change of colour
    // has to be made in both places.
    static const eng::Color kLive{0.25f, 0.70f, 0.30f, 1.0f}, kGrey{0.42f, 0.45f, 0.50f, 1.0f};
    if (auto* panel = buy->GetComponent<eng::UiImage>()) panel->color = affordable ? kLive : kGrey;
    if (eng::Text* t = priceText.get())
        t->color = affordable ? eng::Color::White() : eng::Color{0.80f, 0.82f, 0.86f, 1.0f};
    // The search also finds the button's own panel, so the name picks out the icon that MakeButton
    // creates as "Icon".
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
            // The resting x was taken only if no shake was running. A press in the middle of a
            // shake reuses the stored value; reading the position then would make the button creep
            // sideways.
            buyShake_.Kill();
            const float rest = buyRestX_;
            buyShake_ = eng::Tween::To([] { return 0.0f; },
                                       [rect, rest](float t) {
                                           // Three full swings of up to 24 units that die away in
                                           // a straight line. At t = 1/12 the sine is 1 and the
                                           // offset is 22; at t = 1 the factor is 0, so the button
                                           // ends on its resting place.
                                           rect->anchoredPosition.x =
                                               rest + 24.0f * std::sin(t * 6.0f * 3.14159265f) * (1.0f - t);
                                       },
                                       1.0f, 0.4f)
                            .SetEase(eng::Ease::Linear)
                            .SetIgnoreTimeScale()
                            .SetLink(rect->gameObject());
        }
    if (eng::Text* t = notEnoughText.get()) {
        // A repeated press ends the fade and starts the message again at full strength; it stays
        // for kNotEnoughShowTime and then fades over 0.35 s.
        notEnoughFade_.Kill();
        t->color.a = 1.0f;
        notEnoughFade_ = meta_tweens::Fade(t, 0.0f, 0.35f).SetDelay(kNotEnoughShowTime);
    }
    // The coin video is pointed out as a way to get the missing coins, but only if it is really on
    // show, which it is not on pages that offer the skin video.
    if (UIPerfectButton* coinsVideo = watchADButton.get();
        coinsVideo && coinsVideo->gameObject().activeInHierarchy())
        coinsVideo->Restart();
}

void UIShop::PlayBuyEffect(UIShopSlot* slot) {
    if (!slot) return;
    if (UIParticleBurst* burst = selectEffect.get()) {
        // The burst leaves from the slot's centre, wherever the strip has put it.
        auto* at = slot->GetComponent<eng::RectTransform>();
        auto* rect = burst->GetComponent<eng::RectTransform>();
        eng::Transform* parent = rect ? rect->transform().parent() : nullptr;
        auto* parentRect = parent ? parent->gameObject().GetComponent<eng::RectTransform>() : nullptr;
        // The slot's centre goes to screen coordinates and from there into those of the burst's
        // parent. The parent's centre is then taken off, because the burst is anchored there. If
        // the conversion fails, the burst plays from wherever it was last.
        eng::Vec2 local{0.0f};
        if (at && parentRect && parentRect->ScreenToLocal(at->LocalToScreen(at->rect().center()), local))
            rect->anchoredPosition = local - parentRect->rect().center();
        burst->Play();
    }
    slot->HighlightSlot(false);
    eng::Transform& t = slot->transform();
    // Real time lets the punch play even while game time is slowed or stopped.
    eng::DoPunchScale(t, eng::Vec3{0.25f}, 0.5f, 6, 1.0f).SetUpdate(eng::UpdateType::Real);
}

// Locks or unlocks the whole shop, for instance around a purchase: buttons, arrows, slots, tabs
// and dragging.
void UIShop::SetInteractive(bool interactive) {
    // Set first, because UpdateButtons at the end reads it and would otherwise switch the buttons
    // off again.
    isInteractable = interactive;
    for (UIPerfectButton* b : {buyButton.get(), watchADButton.get(), videoSkinButton.get()}) {
        if (!b) continue;
        if (interactive) continue;
        // Only the stop is handled here; on unlocking, UpdateButtons chooses which buttons play.
        b->StopAnimation(true);
    }
    SetButtonInteractable(exitButton.get(), interactive);
    SetButtonInteractable(customEventButton.get(), interactive);
    // Unlocking must not wake an arrow that has no page on its side, so the same limits apply as
    // in UpdatePageArrows.
    SetButtonInteractable(leftPageArrow.get(), interactive && currentPage > 0);
    if (ShopCategory* c = GetActualCategory())
        SetButtonInteractable(rightPageArrow.get(),
                              interactive && currentPage < static_cast<int>(c->pages.size()) - 1);
    for (UIShopSlot* s : GetAllSlots(true)) s->isInteractive = interactive;
    for (auto& t : tabs) SetButtonInteractable(t.get(), interactive);
    if (UIScrollView* sv = scroll.get()) {
        // Turning horizontal off keeps the finger from dragging the strip; any movement still
        // running is stopped as well.
        sv->horizontal = interactive;
        if (!interactive) sv->StopMovement();
    }
    // The balance or the stock may have changed while the shop was locked, so the price and the
    // buttons are worked out afresh.
    if (interactive) UpdateButtons();
}
