/*
 * Keeps the currency labels in step with the wallet. Start writes the amounts directly, the
 * wallet's change event counts to them, and FlyMoneys asks for a count one second after sending
 * its coins. These requests meet in UpdateMoneyText, where tempMoneys holds the last amount asked
 * for, so a later request for the same amount has no effect.
 */
#include "ui/UIMoneys.h"

#include "core/UserData.h"
#include "engine/scene/GameObject.h"
#include "ui/UIEffects.h"
#include "ui/UIShopItem.h"
#include "ui/UiTweens.h"

ICurrency* UIMoneys::Wallet() const {
    return currencyInterface ? currencyInterface : UserData::instance;
}

void UIMoneys::Awake() {
    UIScreen::Awake();
    for (auto& entry : moneyTypes) entry.tempMoneys = -1;
    if (UserData::instance)
        UserData::instance->onMoneysChanged.Subscribe(
            lifetime(), [this](MoneyType type, float time) { UpdateMoneyText(true, type, time); });
}

void UIMoneys::Start() {
    for (auto& entry : moneyTypes) UpdateMoneyText(false, entry.type, 0.0f);
}

UIMoneys::UIMoneyType* UIMoneys::Entry(MoneyType moneyType) {
    for (auto& entry : moneyTypes)
        if (entry.type == moneyType) return &entry;
    return nullptr;
}

void UIMoneys::UpdateMoneyText(bool counter, MoneyType moneyType, float counterTime, int value) {
    UIMoneyType* entry = Entry(moneyType);
    if (!entry) return;
    // Since −1 means "read the wallet", it cannot be passed as an amount to show. Without a wallet
    // the amount is 0.
    if (value == -1) {
        ICurrency* wallet = Wallet();
        value = wallet ? wallet->GetMoneys(false, moneyType) : 0;
    }
    if (value == entry->tempMoneys) return;
    eng::Text* text = entry->text.get();
    if (text) {
        // Counting needs a known starting amount, so while tempMoneys is still −1 the number is
        // written directly.
        if (counter && UIEffects::instance && entry->tempMoneys >= 0)
            UIEffects::instance->TextCounter(text, static_cast<float>(entry->tempMoneys),
                                             static_cast<float>(value), counterTime);
        else
            text->text = std::to_string(value);
    }
    // Stored when the count starts, not when it ends: while 100 is counting to 150, a second
    // request for 150 stops at the comparison above.
    entry->tempMoneys = value;
}

void UIMoneys::FlyMoneys(eng::Text* fromText, int count, MoneyType moneyType) {
    if (fromText && UIEffects::instance)
        UIEffects::instance->TextCounter(fromText, static_cast<float>(count), 0.0f, 0.3f);
    FlyMoneys(fromText ? fromText->gameObject().GetComponent<eng::RectTransform>() : nullptr, count,
              moneyType);
}

void UIMoneys::FlyMoneys(eng::RectTransform* fromRect, int count, MoneyType moneyType) {
    UIMoneyType* entry = Entry(moneyType);
    if (!entry) return;
    if (UIEffects::instance) {
        eng::UiImage* icon = entry->icon.get();
        UIEffects::instance->FlyCoins(
            fromRect, icon ? icon->gameObject().GetComponent<eng::RectTransform>() : nullptr, count, 1.0f,
            UIShopItem::SpriteFor(entry->sprite), 0.1f, std::nullopt, 0.0f, 0.0f);
    }
    ui_tweens::Delay(*this, 1.0f, [this, moneyType] { UpdateMoneyText(true, moneyType, 1.0f); });
}
