/*
 * Chooses one widget at a time for the autoplay bot to press and hands its rectangle to the
 * caller's press callback. PressScreens tries the lottery, the fortune wheel and the roulette,
 * then the gun shop if the bot is shopping, then the upgrades, and stops at the first accepted
 * press; a refused press falls through to the next candidate. Only the purchase count is kept
 * between calls, so opening, buying and leaving follow from what is shown each time.
 */
#include "app/AutoplayShopper.h"

#include <limits>

#include "core/UserData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/UIFortuneWheel.h"
#include "ui/UIGameShop.h"
#include "ui/UIGameShopSlot.h"
#include "ui/UILottery.h"
#include "ui/UIManager.h"
#include "ui/UIRoulette.h"
#include "ui/UIStart.h"
#include "ui/UpgradesUI.h"

namespace app {

namespace {

// The manager's module wins, and the world is searched only when there is none. A hidden module
// gives null without a search, so callers test one pointer for both absent and hidden.
template <class T>
T* Shown(eng::World& world) {
    T* s = UIManager::GetModule<T>();
    if (!s) s = world.FindObjectOfType<T>();
    return s && s->isShown() ? s : nullptr;
}

// Null passes straight through, and callers hand the result on unchecked, so the press callback
// must accept null.
eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject().GetComponent<eng::RectTransform>() : nullptr;
}

int Balance() {
    return UserData::instance ? UserData::instance->GetMoneys(false, MoneyType::MainCurrency) : 0;
}

// The cheapest upgrade the balance covers now (-1: none).
int CheapestUpgrade(const UpgradesUI& ui) {
    int best = -1;
    int bestPrice = std::numeric_limits<int>::max();
    for (int i = 0; i < static_cast<int>(ui.upgrades.size()); ++i) {
        if (!ui.isUpgradeAvailable(i)) continue;
        const int price = ui.upgrades[static_cast<size_t>(i)].NextPrice();
        // Strictly less, so a tie keeps the lower index: available prices 300, 200, 200 give index
        // 1.
        if (price < bestPrice) {
            best = i;
            bestPrice = price;
        }
    }
    return best;
}

}  // namespace

bool AutoplayShopper::PressScreens(eng::World& w, const Press& press) {
    if (UILottery* s = Shown<UILottery>(w); s && press(RectOf(s->noThanks.get()))) return true;
    if (UIFortuneWheel* s = Shown<UIFortuneWheel>(w)) {
        if (press(RectOf(s->freeSpinButton.get()))) return true;
        if (press(RectOf(s->noThanksButton.get()))) return true;
    }
    if (UIRoulette* s = Shown<UIRoulette>(w)) {
        if (press(RectOf(s->tapToOpen.get()))) return true;
        if (press(RectOf(s->closeButton.get()))) return true;
    }
    if (shopping_ && PressGunShop(w, press)) return true;
    return PressUpgrades(w, press);
}

bool AutoplayShopper::PressGunShop(eng::World& w, const Press& press) {
    UIGameShop* shop = Shown<UIGameShop>(w);
    if (!shop) return false;
    int best = -1;
    int bestPrice = std::numeric_limits<int>::max();
    for (int s = 0; s < UIGameShop::kSlots && s < static_cast<int>(shop->shopSlots.size()); ++s) {
        if (s == UIGameShop::kVideoSlot || shop->OfferedItem(s).empty()) continue;
        const int price = shop->OfferedPrice(s);
        // Without user data the balance is 0, so no offer with a positive price passes.
        if (price <= Balance() && price < bestPrice) {
            best = s;
            bestPrice = price;
        }
    }
    if (best < 0) return false;
    UIGameShopSlot* slot = shop->shopSlots[static_cast<size_t>(best)].get();
    if (slot && press(RectOf(slot->useButton.get()))) {
        ++purchases_;
        return true;
    }
    return false;
}

bool AutoplayShopper::PressUpgrades(eng::World& w, const Press& press) {
    if (UpgradesUI* ui = Shown<UpgradesUI>(w)) {
        if (shopping_) {
            const int best = CheapestUpgrade(*ui);
            // The upgrade's index doubles as its slot's index; the lists are sized separately,
            // hence the bound check.
            if (best >= 0 && best < static_cast<int>(ui->slots.size()))
                if (UIUpgradeSlot* slot = ui->slots[static_cast<size_t>(best)].get();
                    slot && press(RectOf(slot->button()))) {
                    ++purchases_;
                    return true;
                }
        }
        // Reached when not shopping, when nothing is affordable and when the slot press was
        // refused, so the bot does not linger here.
        return press(RectOf(ui->closeButton.get()));
    }
    if (!shopping_) return false;
    // On the start screen: to the upgrades while one is affordable.
    UpgradesUI* ui = UIManager::GetModule<UpgradesUI>();
    // Without the affordability test the bot would open the upgrades, find nothing to buy, close
    // them and start over.
    if (!ui || !Shown<UIStart>(w) || CheapestUpgrade(*ui) < 0) return false;
    return press(RectOf(ui->openButton.get()));
}

}  // namespace app
