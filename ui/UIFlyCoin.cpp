/*
 * Starts a coin flight through UIEffects and, on a separate delayed callback, the count in the
 * wallet display, which begins 0.15 s before the 1 s flight time is over.
 */
#include "ui/UIFlyCoin.h"

#include "core/UserData.h"
#include "engine/scene/GameObject.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UiTweens.h"

void UIFlyCoin::FlyCoins(int coins) {
    UIMoneys* moneys = UIManager::GetModule<UIMoneys>();
    eng::UiImage* picture = image.get();
    // If any of these is missing, neither the flight nor the count starts. The empty test also
    // protects front() below.
    if (!moneys || moneys->moneyTypes.empty() || !picture || !UIEffects::instance) return;
    eng::UiImage* target = moneys->moneyTypes.front().icon.get();
    UIEffects::instance->FlyCoins(picture->gameObject().GetComponent<eng::RectTransform>(),
                                  target ? target->gameObject().GetComponent<eng::RectTransform>() : nullptr,
                                  coins, 1.0f, picture->sprite, 0.1f, std::nullopt, 0.0f, 0.0f);
    eng::WeakRef<UIMoneys> display(moneys);
    ui_tweens::Delay(*this, 0.85f, [display] {
        if (display) display->UpdateMoneyText(true, MoneyType::MainCurrency, 1.0f);
    });
}
