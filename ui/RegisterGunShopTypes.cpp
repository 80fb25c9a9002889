/*
 * Binds text names to C++ types and their members so that template data can create and fill them.
 * RegisterShop calls this as its last step, so registering the shop types brings these in too.
 */
#include "ui/RegisterGunShopTypes.h"

#include "core/Upgrade.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "ui/ScreenRegistration.h"
#include "ui/UIGameShop.h"
#include "ui/UIGameShopSlot.h"
#include "ui/UIOfflineEarnings.h"
#include "ui/UpgradesUI.h"

void RegisterGunShopTypes(eng::TypeRegistry& r) {
    // Both nested data types are registered ahead of the screen that has slotsData among its
    // fields.
    r.Record<UIGameShop::ItemData>("UIGameShop.ItemData")
        .Field("shopItem", &UIGameShop::ItemData::shopItem)
        .Field("price", &UIGameShop::ItemData::price);
    r.Record<UIGameShop::SlotsData>("UIGameShop.SlotsData").Field("slots", &UIGameShop::SlotsData::slots);
    RegisterScreen<UIGameShop>(r, "UIGameShop")
        .Field("shopCategory", &UIGameShop::shopCategory)
        .Field("increasePriceEveryLoop", &UIGameShop::increasePriceEveryLoop)
        .Field("slotsData", &UIGameShop::slotsData);
    r.Component<UIGameShopSlot>("UIGameShopSlot");
    // The data key is `upgrades` while the member is upgradeAssets, so a search for one does not
    // find the other.
    RegisterScreen<UpgradesUI>(r, "UpgradesUI").Field("upgrades", &UpgradesUI::upgradeAssets);
    r.Component<UIUpgradeSlot>("UIUpgradeSlot");
    RegisterScreen<UIOfflineEarnings>(r, "UIOfflineEarnings")
        .Field("offlineUpgrade", &UIOfflineEarnings::offlineUpgrade);
}
