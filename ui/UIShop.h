#pragma once
// The skin shop: the catalogue of weapons, characters and wear, what the player owns and wears, every way of
// obtaining an item, and the (interim) shop screen that lists a category's pages to buy and select.
//
// Model. `categories` hold pages, pages hold catalogue items in slot order; category 0 is the weapons (what
// the gunner fires, the chest room's best prize, the skin gift's second skin), category 1 the characters
// (the idle stage shows the selected one). PreloadAllCategories makes each category's item copies
// (ShopCatalogueModel.h: the catalogue, the copies and the rules on them, without widgets) and builds its
// page objects with a slot per item, then restores ownership, page price indexes, video counts and the
// selection from the four "ShopData…_<categoryName>" keys (ShopSaveCodec.h: their texts). A saved selection
// that names no item of the category (a changed catalogue, a corrupt value) falls back to the category's
// `selectedByDefault` item, which is then owned, so the gunner always has a gun and the idle stage a
// character. The shop writes its keys on every selection change, video count and SaveData(), and commits the
// store itself.
//
// Money. Buy() takes the page's price without looking at the balance (the buy button is only pressable when
// the balance covers it: UpdateButtons); the wallet clamps at 0. A price out of reach greys the buy button
// (its panel, price and coin), and a press on it then answers on screen: the button shakes and "NOT ENOUGH
// COINS" shows over the buy area for a moment, while the coins-for-video button keeps calling for attention.
//
// Screen (UIShopScreen.cpp). A UI module found through UIManager; its object is active while the shop is
// open. Code builds whatever the template leaves unset: a tab per category (UIShopTab; a disabled category's
// reads "Soon"), the turning 3D preview of the chosen item (UIPreviewsHandler on a UIPreviewStage), the
// category's pages side by side in a strip inside a masked scroll view (UIScrollView) that the finger swipes
// and that snaps to a page, the page dots and arrows, the buy area with the price, the two video buttons,
// the custom button of a video item, the buy effect and an exit button. The category's title has a row of
// its own under the top corners, where the wallet's coin panel and the exit button stand, so a long balance
// or title never covers the other. The buy area follows the page at once (UpdateButtons); the custom button
// fades in and out in its place.
//
// Lifetime: one shop per game scene; the item copies live with the catalogue, their slots as long as the
// page objects. Every reference is weak. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shooting/ISkin.h"
#include "shooting/ISkinShop.h"
#include "ui/ShopCatalogueModel.h"
#include "ui/ShopSaveCodec.h"
#include "ui/UIScreen.h"
#include "ui/UIShopItem.h"

class UIShopSlot;
class UIShopPage;
class UIShopCatalogue;
class UIPreviewsHandler;
class UIPreviewStage;
class UIPerfectButton;
class UIParticleBurst;
class UIScrollView;
class UIShopTab;
namespace eng {
class Toggle;
}

class UIShop : public UIScreen, public ISkinShop {
public:
    using ShopPage = shop_model::Page;
    using ShopCategory = shop_model::Category;
    using LevelItemProgressInfo = shop_model::LevelItemProgress;

    // ---- catalogue and state (editor data and run time) ----
    bool shareCategoriesSelectedItem = false;
    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    std::vector<ShopCategory> categories;
    // Where `categories` come from when the scene leaves them empty (assets/shop/catalogue).
    eng::AssetRef<UIShopCatalogue> catalogue;
    bool shopFullyLoaded = false;
    int currentPage = 0;
    int currentCategory = 0;
    bool isItemBoughtBeforeExit = false;
    std::shared_ptr<UIShopItem> sharedSelectedItem;
    bool isInteractable = true;
    // The chosen skin and its category index.
    eng::Event<ISkin*, int> onItemSelected;
    bool isRunning = false;
    eng::WeakRef<UIShopSlot> lastPreviewItem;

    // ---- screen (editor references; the interim screen builds what is missing) ----
    bool openCategoryOnEnable = true;
    eng::WeakRef<UIPreviewsHandler> previewsHandler;
    eng::WeakRef<eng::Text> lockedText;
    // "NOT ENOUGH COINS", shown for a moment when the greyed buy button is pressed.
    eng::WeakRef<eng::Text> notEnoughText;
    eng::WeakRef<eng::Text> priceText;
    eng::WeakRef<eng::Text> categoryText;
    eng::WeakRef<eng::RectTransform> shopButtonMarker;
    eng::AssetRef<eng::Template> pagePrefab;
    eng::WeakRef<eng::RectTransform> shopTabHolder;
    eng::WeakRef<eng::RectTransform> pagesRect;
    eng::WeakRef<eng::CanvasGroup> buttonGroup;
    eng::WeakRef<UIPerfectButton> buyButton;
    eng::WeakRef<UIPerfectButton> watchADButton;
    eng::WeakRef<UIPerfectButton> videoSkinButton;
    eng::WeakRef<eng::Button> customEventButton;
    eng::WeakRef<eng::Button> exitButton;
    eng::WeakRef<eng::Button> leftPageArrow;
    eng::WeakRef<eng::Button> rightPageArrow;
    std::vector<eng::WeakRef<eng::Button>> tabs;     // the buttons of the enabled categories' tabs
    std::vector<eng::WeakRef<UIShopTab>> shopTabs;   // every category's tab, in category order
    eng::WeakRef<UIScrollView> scroll;               // the view the strip of pages is dragged in
    std::vector<eng::WeakRef<eng::Toggle>> toggles;  // the page dots
    eng::WeakRef<UIParticleBurst> selectEffect;      // the burst over a slot that was just bought
    eng::WeakRef<UIPreviewStage> previewStage;       // the picture of the turning preview
    int swipe = -1;
    float xTemp = 0.0f;
    static constexpr float kSwipeThreshold = 10.0f;
    static constexpr float kSwipeDuration = 0.2f;
    static constexpr float kPageGap = 50.0f;
    eng::WeakRef<UIShopSlot> currentPreviewSlot;
    eng::WeakRef<UIShopSlot> currentVideoPreviewSlot;
    // Slot size and columns of the grid of code-built pages.
    eng::Vec2 slotSize{230.0f, 230.0f};
    int gridColumns = 3;

    // Coins granted by GetMoneysForADVideo.
    static constexpr int kVideoMoneys = 200;
    static constexpr int kVideosForSwitchedLevelItem = 2;

    // ---- loading and saving ----
    void PreloadAllCategories(int currentStageID);
    void LoadCategory(int index, const std::string& unlockedItems, int currentStageID);
    void ImportShopData(const std::string& data, int category);
    void UpdateLevelItemsToVideo(int category, int currentLevel);
    void ImportPagesPrices(int category);
    void ImportVideosWatched(int category);
    std::string ExportShopData(int category) const;
    std::string ExportSkinsWatchedVideos(int category) const;
    std::string ExportPagesPrices(int category) const;
    // Writes the four keys of every loaded category and commits the store.
    void SaveData();
    static std::string ShopDataKey(const std::string& categoryName) {
        return shop_codec::OwnedKey(categoryName);
    }
    static std::string SelectedKey(const std::string& categoryName) {
        return shop_codec::SelectedKey(categoryName);
    }
    static std::string PricesKey(const std::string& categoryName) {
        return shop_codec::PricesKey(categoryName);
    }
    static std::string VideosKey(const std::string& categoryName) {
        return shop_codec::VideosKey(categoryName);
    }

    // ---- selection ----
    void SelectItem(UIShopSlot* slot);
    void SelectItem(const std::string& itemName);
    // The category's selected slot (null: none).
    UIShopSlot* GetSelectedItem(int category) const;
    // ISkinShop: onItemSelected, and the item of GetSelectedItem.
    eng::Event<ISkin*, int>& itemSelectedEvent() override { return onItemSelected; }
    ISkin* GetSelectedSkin(int category) const override;

    // ---- obtaining items ----
    void Buy() { Buy(true, true); }
    void Buy(bool getMoneys, bool changePrice);
    void GetSkinForADVideo();
    void GetMoneysForADVideo();
    void WatchItemVideo(UIShopSlot* slot);
    void PassWatchedVideo(UIShopSlot* slot);
    void BuyInstant(UIShopSlot* slot, bool select, const std::string& eventType);
    void BuyInstant(const std::string& itemName, bool select, const std::string& eventType);
    void BuyInstantRandom(bool select, int category, const std::string& eventType);
    void UnlockAll();
    void LockItem(const std::string& itemName);

    // ---- level items ----
    UIShopSlot* GetFirstLockedLevelItem() const;
    std::optional<LevelItemProgressInfo> GetProgressInfoForCurrentLockedItem(int currentStageID) const;

    // ---- queries ----
    UIShopSlot* GetItemSlot(const std::string& itemName) const;
    // A random active slot of `category` with an item not owned and not named in `bans`; null: none.
    UIShopSlot* GetRandomSlot(int category, const std::vector<std::string>* bans = nullptr) const;
    std::vector<UIShopSlot*> GetCategorySlots(int category, bool inactiveSlots = false) const;
    std::vector<UIShopSlot*> GetAllSlots(bool inactiveSlots = false) const;
    std::vector<UIShopSlot*> GetPageSlots(int category, int page, bool inactiveSlots = false) const;
    ShopPage* GetActualPage();
    ShopPage* GetPage(int category, int page);
    ShopCategory* GetActualCategory();
    ShopCategory* GetItemCategory(const UIShopItem& item);
    int GetItemCategoryIndex(const UIShopItem& item) const;
    int GetAvailablePages() const;
    static UIShopSlot* GetSlotByWeightPriority(const std::vector<UIShopSlot*>& slots);
    bool IsPageComplete(int category, int page, bool countVideoSlots) const;

    // ---- screen ----
    void OpenCategory(int id);
    void ChangeCategory(int categoryIndex, bool firstOpen);
    void ExitShop();
    void NextPage();
    void PreviousPage();
    void SwipePage(int pageID);
    // The strip's drag: bound to the scroll view's drag events.
    void OnFingerStartDrag();
    void OnFingerDrag();
    void OnFingerRelease();
    // Whether the strip is gliding to a page.
    bool pagesAnimating() const { return stripGlide_.IsActive(); }
    // The strip's x (0: the first page shown; page i at its pagePosition).
    float StripX() const;
    // Fades the buy area out and stops its input (true), or in and back (false; never on a Hidden page).
    void HideButtons(bool hide);
    void Previews(UIShopSlot* slot);
    void UpdateWearPreviews();
    // The selected character's preview, dressed in the selected wear (the stage of a wear piece's preview).
    void ShowSelectedCharacter();
    void VideoPreviewSelect(UIShopSlot* slot);
    void UnselectCurrentVideoPreview();
    void EnableShopButtonMarker(bool active);
    void RequestCustomButton(std::function<void()> onClick);
    void HideCustomButton();
    // Buy area: price, which buttons show, and whether buying is possible with the current balance.
    void UpdateButtons();
    // Whether the buy button shows a price the balance covers (false: greyed out).
    bool buyAffordable() const { return buyAffordable_; }
    static constexpr const char* kNotEnoughCoins = "NOT ENOUGH COINS";
    static constexpr float kNotEnoughShowTime = 1.2f;  // seconds of real time the answer stays
    void PlayBuyEffect(UIShopSlot* slot);
    void SetInteractive(bool interactive);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    ICurrency* Wallet() const;
    ShopCategory* CategoryAt(int category);
    const ShopCategory* CategoryAt(int category) const;
    UIShopSlot* SlotOf(const UIShopItem* item) const;
    int SelectedFallbackCheck(int category);
    // The screen's widgets (UIShopScreen.cpp).
    void CreatePages(int category);
    void BuildScreen();
    void BuildHeader(eng::World& w, eng::RectTransform* root);
    void BuildTabs(eng::World& w, eng::RectTransform* root);
    void BuildPaging(eng::World& w, eng::RectTransform* root);
    void BuildBuyArea(eng::World& w, eng::RectTransform* root);
    void BuildShopButtonMarker();
    void UpdatePageArrows();
    void LoadToggles();
    // Places the category's pages side by side in the strip for the viewport's width (again when it
    // changes, as on turning the device) and sizes the strip to hold them.
    void LayoutStrip();
    void FadeArrow(eng::Button* arrow, bool in);
    void FinishRandomBuy(std::vector<UIShopSlot*> candidates, bool tookMoneys, int paid);
    void HideCustomButtonNow();
    // The buy button's look for a price in reach or not, and the answer to a press on it when not.
    void ShowBuyAffordable(bool affordable);
    void AnswerRefusedBuy();
    bool buyAffordable_ = true;
    eng::TweenHandle notEnoughFade_, buyShake_, stripGlide_, areaFade_, customFade_;
    float areaTarget_ = -1.0f;
    float laidOutWidth_ = -1.0f;
    int laidOutCategory_ = -1;
    float buyRestX_ = 0.0f;
    bool markerOn_ = false;
    bool customButtonShown_ = false;
    bool screenBuilt_ = false;
    std::vector<int> tabCategories_;
    eng::Connection customConnection_;
};

// The catalogue as a data asset: categories with their pages and item keys (assets/shop/catalogue.json).
class UIShopCatalogue : public eng::DataAsset {
public:
    std::vector<UIShop::ShopCategory> categories;
};
