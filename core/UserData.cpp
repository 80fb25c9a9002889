/*
 * Keeps the wallet's amounts in memory between a load in Awake and the write-back in each save
 * pass. AddMoneys and RemoveMoneys both go through Change, which adjusts one amount and then
 * raises the events. Nothing here moves stage money into the balances.
 */
#include "core/UserData.h"

#include <algorithm>

#include "core/User.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/store/Prefs.h"
#include "engine/store/SavedInt.h"

void UserData::Awake() {
    Singleton::Awake();
    if (User::instance)
        User::instance->onApplicationSaved.Subscribe(lifetime(), [this] { SaveValues(); });
    else
        eng::log::Warning("UserData: there is no game state hub in the scene; the wallet will not be saved");
    LoadValues();
}

void UserData::LoadValues() {
    moneys = eng::Prefs::GetInt(kMoneysKey, 0);
    secondoryMoneys = eng::Prefs::GetInt(kSecondoryMoneysKey, 0);
    nickname = eng::Prefs::GetString(kNicknameKey, kDefaultNickname);
}

void UserData::SaveValues() {
    eng::Prefs::SetInt(kMoneysKey, moneys);
    eng::Prefs::SetInt(kSecondoryMoneysKey, secondoryMoneys);
    eng::Prefs::SetString(kNicknameKey, nickname);
}

// With getStageMoneys the result is the balance plus the stage amount, not the stage amount alone:
// 100 saved and 20 earned read as 120. The sum saturates at the int range.
int UserData::GetMoneys(bool getStageMoneys, MoneyType moneyType) {
    switch (moneyType) {
        case MoneyType::MainCurrency:
            return eng::AddSaturated(moneys, getStageMoneys ? currentStageMoneys : 0);
        case MoneyType::SecondoryCurrency:
            return eng::AddSaturated(secondoryMoneys, getStageMoneys ? currentStageSecondoryMoneys : 0);
    }
    return 0;
}

void UserData::AddMoneys(int value, bool countStageMoneys, MoneyType moneyType, float animateTime) {
    Change(value, countStageMoneys, moneyType, animateTime);
}

void UserData::RemoveMoneys(int value, bool countStageMoneys, MoneyType moneyType, float animateTime) {
    // Widened before the negation, because negating the smallest int would overflow in 32 bits.
    Change(-static_cast<int64_t>(value), countStageMoneys, moneyType, animateTime);
}

// Unlike GetMoneys, the flag here selects one amount: countStageMoneys changes the stage amount
// and leaves the balance alone.
void UserData::Change(int64_t delta, bool countStageMoneys, MoneyType moneyType, float animateTime) {
    if (eng::Haptics* haptics = eng::Haptics::Current()) haptics->Light();
    // The balances are saved values: a sum beyond the int range stays at its end instead of wrapping.
    auto add = [delta](int& amount) { amount = eng::AddSaturated(amount, delta); };
    switch (moneyType) {
        case MoneyType::MainCurrency: add(countStageMoneys ? currentStageMoneys : moneys); break;
        case MoneyType::SecondoryCurrency:
            add(countStageMoneys ? currentStageSecondoryMoneys : secondoryMoneys);
            break;
    }
    // Removing more than is held empties the balance without refusing the call: 30 minus 50 gives
    // -20, stored as 0. A caller that must not overspend has to compare with GetMoneys first.
    moneys = std::max(moneys, 0);
    currentStageMoneys = std::max(currentStageMoneys, 0);
    onWalletChanged.Raise(moneyType);
    if (animateTime > 0.0f) onMoneysChanged.Raise(moneyType, animateTime);
}
