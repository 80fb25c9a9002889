/*
 * Registers the shop, the currency displays, the progress displays and the reward screens under
 * the names that template data uses. RegisterShopTypes is the one entry point; it passes the same
 * registry through four local functions, one for each of those areas, and RegisterShop in turn
 * pulls in the gun shop types. Types enter in different roles: enums as lists of words, records
 * for nested data, assets for shop items and the catalogue, components and screens for what is
 * shown. The functions keep no state of their own, so whatever they do ends up in the registry.
 */
#include "ui/RegisterShopTypes.h"

#include "effects/SkinnedWearPreview.h"
#include "engine/assets/TypeRegistry.h"
#include "shooting/ISkin.h"
#include "ui/RegisterGunShopTypes.h"
#include "ui/ScreenRegistration.h"
#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#include "ui/UICounter.h"
#include "ui/UICounterManager.h"
#include "ui/UIEffects.h"
#include "ui/UIFlyCoin.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewStage.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"
#include "ui/UIShopTab.h"
#include "ui/UISkinProgress.h"
#include "ui/UIStagesProgress.h"
#include "ui/UIToggles.h"
#include "ui/UIXP.h"

namespace {

// Registers T with the seven fields it shares with UISelectableItem and returns the binder for T's
// own fields. It is used for the base class itself and for UIShopSlot, so a field added here
// becomes available to both. T has to be UISelectableItem or derive from it, because the member
// pointers belong to that class.
template <class T>
eng::FieldBinder<T> Selectable(eng::TypeRegistry& r, const char* name) {
    // Held in a variable so that the binder for T can be returned after the shared fields are
    // chained on it.
    auto b = r.Component<T>(name);
    b.Field("clickSound", &UISelectableItem::clickSound)
        .Field("icon", &UISelectableItem::icon)
        .Field("background", &UISelectableItem::background)
        .Field("highlight", &UISelectableItem::highlight)
        .Field("selectedBack", &UISelectableItem::selectedBack)
        .Field("lockedImage", &UISelectableItem::lockedImage)
        .Field("itemNameText", &UISelectableItem::itemNameText);
    return b;
}

// Goes from data to display: first the enums, then the item, page, category and catalogue types
// that describe the stock, then the shop screen and the parts it is made of. Put a new type in the
// group it belongs to, and give an enum its word list before the type that uses it, as is done
// here.
void RegisterShop(eng::TypeRegistry& r) {
    using Page = UIShop::ShopPage;
    // Data names these values by word, so "wear" stands for ISkinType::wear and the numeric order
    // of the enumerators does not matter to it. A new enumerator needs a pair in this list before
    // data can name it.
    r.Enum<ISkinType>(
        {{"item", ISkinType::item}, {"wear", ISkinType::wear}, {"character", ISkinType::character}});
    // The words match the enumerators letter for letter, capitals included, so data says
    // `FreeSkinAD`, not `freeSkinAd`.
    r.Enum<Page::ButtonsType>({{"FreeSkinAD", Page::ButtonsType::FreeSkinAD},
                               {"FreeMoneysAD", Page::ButtonsType::FreeMoneysAD},
                               {"Hidden", Page::ButtonsType::Hidden}});
    // A shop item is registered as an asset, not as a component or a record. Its conditions come
    // as pairs of a switch and a number, such as onlyForVideo with requiredWatchedVideos and
    // onlyForPassedLevel with requiredLevelToPass. Nothing here ties the two halves together, so
    // data can set one without the other.
    r.Asset<UIShopItem>("UIShopItem")
        .Field("skinType", &UIShopItem::skinType)
        .Field("unlocked", &UIShopItem::unlocked)
        .Field("selectedByDefault", &UIShopItem::selectedByDefault)
        .Field("title", &UIShopItem::title)
        .Field("unlockedIcon", &UIShopItem::unlockedIcon)
        .Field("lockedIcon", &UIShopItem::lockedIcon)
        .Field("skinProgressIcon", &UIShopItem::skinProgressIcon)
        .Field("skinPrefab", &UIShopItem::skinPrefab)
        .Field("skinPreview", &UIShopItem::skinPreview)
        .Field("alphaMask", &UIShopItem::alphaMask)
        .Field("onlyForVideo", &UIShopItem::onlyForVideo)
        .Field("requiredWatchedVideos", &UIShopItem::requiredWatchedVideos)
        .Field("onlyForPassedLevel", &UIShopItem::onlyForPassedLevel)
        .Field("requiredLevelToPass", &UIShopItem::requiredLevelToPass)
        .Field("iconRotation", &UIShopItem::iconRotation)
        .Field("iconScale", &UIShopItem::iconScale)
        .Field("previewScale", &UIShopItem::previewScale)
        .Field("weight", &UIShopItem::weight)
        .Field("additionalData", &UIShopItem::additionalData)
        .Field("iconColor", &UIShopItem::iconColor);
    // `ShopPage` is the data of a page: its items, price and button type. It is easily confused
    // with `UIShopPage`, registered below, which is the component with the slots and the page
    // image. Both have pageName and pageColor keys.
    r.Record<Page>("ShopPage")
        .Field("items", &Page::items)
        .Field("price", &Page::price)
        .Field("currentPriceID", &Page::currentPriceID)
        .Field("pageName", &Page::pageName)
        .Field("pageFlag", &Page::pageFlag)
        .Field("pageColor", &Page::pageColor)
        .Field("buttonsType", &Page::buttonsType);
    r.Record<UIShop::ShopCategory>("ShopCategory")
        .Field("pages", &UIShop::ShopCategory::pages)
        .Field("categoryName", &UIShop::ShopCategory::categoryName)
        .Field("disabled", &UIShop::ShopCategory::disabled);
    // The catalogue is an asset whose only field is a list of categories. UIShop has a
    // `categories` key of its own beside its `catalogue` key, so data can fill either or both; the
    // binding makes no choice between them.
    r.Asset<UIShopCatalogue>("UIShopCatalogue").Field("categories", &UIShopCatalogue::categories);

    RegisterScreen<UIShop>(r, "UIShop")
        .Field("shareCategoriesSelectedItem", &UIShop::shareCategoriesSelectedItem)
        .Field("categories", &UIShop::categories)
        .Field("catalogue", &UIShop::catalogue)
        .Field("openCategoryOnEnable", &UIShop::openCategoryOnEnable)
        .Field("previewsHandler", &UIShop::previewsHandler)
        .Field("lockedText", &UIShop::lockedText)
        .Field("priceText", &UIShop::priceText)
        .Field("categoryText", &UIShop::categoryText)
        .Field("shopButtonMarker", &UIShop::shopButtonMarker)
        .Field("pagePrefab", &UIShop::pagePrefab)
        .Field("shopTabHolder", &UIShop::shopTabHolder)
        .Field("pagesRect", &UIShop::pagesRect)
        .Field("buttonGroup", &UIShop::buttonGroup)
        .Field("buyButton", &UIShop::buyButton)
        .Field("watchADButton", &UIShop::watchADButton)
        .Field("videoSkinButton", &UIShop::videoSkinButton)
        .Field("customEventButton", &UIShop::customEventButton)
        .Field("exitButton", &UIShop::exitButton)
        .Field("leftPageArrow", &UIShop::leftPageArrow)
        .Field("rightPageArrow", &UIShop::rightPageArrow)
        .Field("slotSize", &UIShop::slotSize)
        .Field("gridColumns", &UIShop::gridColumns);
    Selectable<UISelectableItem>(r, "UISelectableItem");
    // Takes the seven shared fields from Selectable and adds six for the video and level
    // requirements, thirteen keys in all. The chain works because Selectable returns the binder
    // for UIShopSlot, not one for the base class.
    Selectable<UIShopSlot>(r, "UIShopSlot")
        .Field("useLocalVideoButton", &UIShopSlot::useLocalVideoButton)
        .Field("videoFlagGroup", &UIShopSlot::videoFlagGroup)
        .Field("videosText", &UIShopSlot::videosText)
        .Field("localVideoButton", &UIShopSlot::localVideoButton)
        .Field("levelRequiredGroup", &UIShopSlot::levelRequiredGroup)
        .Field("levelRequiredText", &UIShopSlot::levelRequiredText);
    r.Component<UIShopPage>("UIShopPage")
        .Field("pageName", &UIShopPage::pageName)
        .Field("pageImage", &UIShopPage::pageImage)
        .Field("pageColor", &UIShopPage::pageColor)
        .Field("slots", &UIShopPage::slots);
    // Characters and wearable items have separate holders, previewHolder and previewWearHolder,
    // and maxWearSlots is left to data. UIPreviewStage, next, refers back to a handler through its
    // `handler` key.
    r.Component<UIPreviewsHandler>("UIPreviewsHandler")
        .Field("previewHolder", &UIPreviewsHandler::previewHolder)
        .Field("previewWearHolder", &UIPreviewsHandler::previewWearHolder)
        .Field("previewWearTarget", &UIPreviewsHandler::previewWearTarget)
        .Field("previewRays", &UIPreviewsHandler::previewRays)
        .Field("maxWearSlots", &UIPreviewsHandler::maxWearSlots);
    r.Component<UIPreviewStage>("UIPreviewStage")
        .Field("handler", &UIPreviewStage::handler)
        .Field("textureSize", &UIPreviewStage::textureSize)
        .Field("background", &UIPreviewStage::background)
        .Field("replaces", &UIPreviewStage::replaces);
    // Registered without fields: a template can name this component, but this call gives it no
    // keys to set.
    r.Component<SkinnedWearPreview>("SkinnedWearPreview");
    r.Component<UIShopTab>("UIShopTab")
        .Field("activeTab", &UIShopTab::activeTab)
        .Field("button", &UIShopTab::button);
    r.Component<UIToggles>("UIToggles")
        .Field("activeToggle", &UIToggles::activeToggle)
        .Field("notActiveToggle", &UIToggles::notActiveToggle)
        .Field("togglesNotifications", &UIToggles::togglesNotifications);
    // The gun shop types are reached only through this call within the shop's registration, so
    // removing it would also take away the upgrades and offline earnings screens.
    RegisterGunShopTypes(r);
}

// Covers the wallet display, the coin effects and the animated button. UIPerfectButton is
// registered here although it is not about currency, so templates of other screens that use it
// depend on this function too.
void RegisterCurrency(eng::TypeRegistry& r) {
    // One entry describes one currency: its type and name together with the sprite, text and icon
    // that show it. UIMoneys itself has a single key, moneyTypes, so a further currency on the
    // display is a matter of data, not of another field here.
    r.Record<UIMoneys::UIMoneyType>("UIMoneyType")
        .Field("type", &UIMoneys::UIMoneyType::type)
        .Field("currencyName", &UIMoneys::UIMoneyType::currencyName)
        .Field("sprite", &UIMoneys::UIMoneyType::sprite)
        .Field("text", &UIMoneys::UIMoneyType::text)
        .Field("icon", &UIMoneys::UIMoneyType::icon);
    RegisterScreen<UIMoneys>(r, "UIMoneys").Field("moneyTypes", &UIMoneys::moneyTypes);
    // The key `UICoin` is a field of UIEffects, not a registered type, although it reads like one;
    // the component for a flying coin is UIFlyCoin.
    r.Component<UIEffects>("UIEffects").Field("UICoin", &UIEffects::UICoin);
    r.Component<UIFlyCoin>("UIFlyCoin").Field("image", &UIFlyCoin::image);
    // Flash and scale each have a start time and a duration of their own, so data can overlap the
    // two animations or run them one after the other. With a flashStartTime of 0, a flashDuration
    // of 0.5 and a scaleStartTime of 0.5, for example, the times describe a scale that begins as
    // the flash ends.
    r.Component<UIPerfectButton>("UIPerfectButton")
        .Field("blinkDuration", &UIPerfectButton::blinkDuration)
        .Field("flashStartTime", &UIPerfectButton::flashStartTime)
        .Field("flashDuration", &UIPerfectButton::flashDuration)
        .Field("flashFade", &UIPerfectButton::flashFade)
        .Field("scaleStartTime", &UIPerfectButton::scaleStartTime)
        .Field("scaleDuration", &UIPerfectButton::scaleDuration)
        .Field("scale", &UIPerfectButton::scale)
        .Field("delay", &UIPerfectButton::delay)
        .Field("flare", &UIPerfectButton::flare)
        .Field("flash", &UIPerfectButton::flash)
        .Field("normalButton", &UIPerfectButton::normalButton)
        .Field("disabledButton", &UIPerfectButton::disabledButton)
        .Field("buttonText", &UIPerfectButton::buttonText)
        .Field("button", &UIPerfectButton::button)
        .Field("playOnAwake", &UIPerfectButton::playOnAwake);
}

// These displays are kept apart from UIProgress, which RegisterScreenTypes registers, so a project
// that uses all of them needs both entry points.
void RegisterProgress(eng::TypeRegistry& r) {
    // currentSprite and completeSprite are bound with plain Field calls here, while the members of
    // the same names on UIProgress go through a setter that looks up an icon by name. Do not
    // expect the two types to take the same text for them. The key `hightlightCurrent` has to
    // appear in data just as it is spelled here.
    RegisterScreen<UIStagesProgress>(r, "UIStagesProgress")
        .Field("levelsPointsFill", &UIStagesProgress::levelsPointsFill)
        .Field("labels", &UIStagesProgress::labels)
        .Field("levelText", &UIStagesProgress::levelText)
        .Field("layout", &UIStagesProgress::layout)
        .Field("hightlightCurrent", &UIStagesProgress::hightlightCurrent)
        .Field("stagesInLeague", &UIStagesProgress::stagesInLeague)
        .Field("currentSprite", &UIStagesProgress::currentSprite)
        .Field("completeSprite", &UIStagesProgress::completeSprite)
        .Field("currentSkin", &UIStagesProgress::currentSkin)
        .Field("nextSkin", &UIStagesProgress::nextSkin)
        .Field("stageSkins", &UIStagesProgress::stageSkins)
        .Field("currentLevelImage", &UIStagesProgress::currentLevelImage);
    // UIFinish has a `skinProgress` field, but this screen's own registration lives here, away
    // from that of the finish screen.
    RegisterScreen<UISkinProgress>(r, "UISkinProgress")
        .Field("itemIcon", &UISkinProgress::itemIcon)
        .Field("itemFill", &UISkinProgress::itemFill)
        .Field("itemSliderFill", &UISkinProgress::itemSliderFill)
        .Field("itemProgress", &UISkinProgress::itemProgress)
        .Field("progressValue", &UISkinProgress::progressValue);
    r.Component<UIXP>("UIXP")
        .Field("currentRank", &UIXP::currentRank)
        .Field("slider", &UIXP::slider)
        .Field("currentLevelText", &UIXP::currentLevelText)
        .Field("nextLevelText", &UIXP::nextLevelText)
        .Field("rankXPText", &UIXP::rankXPText);
}

// Covers keys, gifts, skins, chests and timers. The lottery, the wheel and the roulette are not
// among them; they come with RegisterScreenTypes through RegisterRewardTypes.
void RegisterRewards(eng::TypeRegistry& r) {
    RegisterScreen<UIKeys>(r, "UIKeys")
        .Field("unlockedKeysIcons", &UIKeys::unlockedKeysIcons)
        .Field("keySprite", &UIKeys::keySprite)
        .Field("keyPrefab", &UIKeys::keyPrefab)
        .Field("addKeySfx", &UIKeys::addKeySfx);
    // Keys follow the members' capitals, so `RubiesIcon` has a capital while `rubiesCountGroup`
    // and `rubiesText` do not.
    RegisterScreen<UIGift>(r, "UIGift")
        .Field("group", &UIGift::group)
        .Field("header", &UIGift::header)
        .Field("buttonCanvas", &UIGift::buttonCanvas)
        .Field("adButton", &UIGift::adButton)
        .Field("noThanks", &UIGift::noThanks)
        .Field("gift", &UIGift::gift)
        .Field("giftAnimator", &UIGift::giftAnimator)
        .Field("openGiftFX", &UIGift::openGiftFX)
        .Field("itemFX", &UIGift::itemFX)
        .Field("treasureCanvas", &UIGift::treasureCanvas)
        .Field("treasureIcon", &UIGift::treasureIcon)
        .Field("RubiesIcon", &UIGift::RubiesIcon)
        .Field("rubiesCountGroup", &UIGift::rubiesCountGroup)
        .Field("rays", &UIGift::rays)
        .Field("rubiesText", &UIGift::rubiesText)
        .Field("treasureNameText", &UIGift::treasureNameText)
        .Field("treasureTextCanvas", &UIGift::treasureTextCanvas)
        .Field("treasurePreview", &UIGift::treasurePreview)
        .Field("treasurePreviewHolder", &UIGift::treasurePreviewHolder)
        .Field("showDelay", &UIGift::showDelay);
    RegisterScreen<UIGiveSkin>(r, "UIGiveSkin")
        .Field("showDelay", &UIGiveSkin::showDelay)
        .Field("previewsHandler", &UIGiveSkin::previewsHandler)
        .Field("header", &UIGiveSkin::header)
        .Field("buttonCanvas", &UIGiveSkin::buttonCanvas)
        .Field("adButton", &UIGiveSkin::adButton)
        .Field("noThanks", &UIGiveSkin::noThanks)
        .Field("openGiftFX", &UIGiveSkin::openGiftFX)
        .Field("itemFX", &UIGiveSkin::itemFX)
        .Field("rays", &UIGiveSkin::rays)
        .Field("skinIcon", &UIGiveSkin::skinIcon)
        .Field("skinName", &UIGiveSkin::skinName);
    // The treasure type is nested in UIChest, yet UIChest binds no treasure field of its own; the
    // chestTreasures key belongs to UIChestRoom. What the chests can hold is therefore set on the
    // room, while a chest's template only carries its visuals.
    r.Record<UIChest::ChestTreasure>("ChestTreasure")
        .Field("treasureName", &UIChest::ChestTreasure::treasureName)
        .Field("icon", &UIChest::ChestTreasure::icon)
        .Field("count", &UIChest::ChestTreasure::count);
    r.Component<UIChest>("UIChest")
        .Field("openEffect", &UIChest::openEffect)
        .Field("chestPivot", &UIChest::chestPivot)
        .Field("chestAnimation", &UIChest::chestAnimation)
        .Field("spinCurve", &UIChest::spinCurve)
        .Field("hightlight", &UIChest::hightlight)
        .Field("goldIcon", &UIChest::goldIcon)
        .Field("itemUI", &UIChest::itemUI)
        .Field("goldText", &UIChest::goldText);
    RegisterScreen<UIChestRoom>(r, "UIChestRoom")
        .Field("previewsHandler", &UIChestRoom::previewsHandler)
        .Field("chestRoomGroup", &UIChestRoom::chestRoomGroup)
        .Field("choseChestGroup", &UIChestRoom::choseChestGroup)
        .Field("noThanksText", &UIChestRoom::noThanksText)
        .Field("chestsGrid", &UIChestRoom::chestsGrid)
        .Field("keysIcons", &UIChestRoom::keysIcons)
        .Field("bestTreasureIcon", &UIChestRoom::bestTreasureIcon)
        .Field("bestRubies", &UIChestRoom::bestRubies)
        .Field("GetKeyAD", &UIChestRoom::GetKeyAD)
        .Field("treasurePopupGroup", &UIChestRoom::treasurePopupGroup)
        .Field("treasurePopup", &UIChestRoom::treasurePopup)
        .Field("treasurePopupIcon", &UIChestRoom::treasurePopupIcon)
        .Field("popupRays", &UIChestRoom::popupRays)
        .Field("chestTreasures", &UIChestRoom::chestTreasures)
        .Field("chestPrefab", &UIChestRoom::chestPrefab);
    using Count = CounterData::CountType;
    // Lets data pick how a timer counts by word: "manual", for instance, gives Count::manual. Add
    // new count types to this list as well as to the enum.
    r.Enum<Count>(
        {{"realtime", Count::realtime}, {"timestamp", Count::timestamp}, {"manual", Count::manual}});
    // One record holds both what identifies a timer (name, icon, background) and its time values.
    // UICounter below repeats the timerIcon and timerBackground keys for its own members; that
    // causes no clash, as keys belong to their type.
    r.Record<CounterData>("CounterData")
        .Field("timerActivated", &CounterData::timerActivated)
        .Field("timerName", &CounterData::timerName)
        .Field("timerIcon", &CounterData::timerIcon)
        .Field("timerBackground", &CounterData::timerBackground)
        .Field("timerCountType", &CounterData::timerCountType)
        .Field("timeTotal", &CounterData::timeTotal)
        .Field("timeEstimated", &CounterData::timeEstimated)
        .Field("timeStamp", &CounterData::timeStamp);
    // The manager takes its timers as data through timersData and the object to show them with
    // through timerPrefab, so adding a timer needs no new field here.
    RegisterScreen<UICounterManager>(r, "UICounterManager")
        .Field("timersLayout", &UICounterManager::timersLayout)
        .Field("timerPrefab", &UICounterManager::timerPrefab)
        .Field("timersData", &UICounterManager::timersData)
        .Field("initializeOnStart", &UICounterManager::initializeOnStart);
    r.Component<UICounter>("UICounter")
        .Field("timerIcon", &UICounter::timerIcon)
        .Field("timerBackground", &UICounter::timerBackground)
        .Field("timerNameText", &UICounter::timerNameText)
        .Field("timerTimeText", &UICounter::timerTimeText);
}

}  // namespace

// The one function of this file visible outside it; the four it calls sit in the unnamed
// namespace. A new group of shop types needs its own call here, or its names never reach the
// registry.
void RegisterShopTypes(eng::TypeRegistry& registry) {
    RegisterShop(registry);
    RegisterCurrency(registry);
    RegisterProgress(registry);
    RegisterRewards(registry);
}
