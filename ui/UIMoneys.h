#pragma once
// The wallet display: the amount of each currency, counted up or down when it changes, and coins flying
// into it.
//
// When created it subscribes to the wallet's onMoneysChanged (UserData), so every animated change of the
// balance counts the label to the new amount. `tempMoneys` is the amount shown (−1 at creation, so the first
// update always writes); an update with the amount already shown does nothing, so a count in progress is
// not restarted. Counting runs on real time. Main thread only.
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UIScreen.h"

class UIMoneys : public UIScreen {
public:
    struct UIMoneyType {
        MoneyType type = MoneyType::MainCurrency;
        std::string currencyName;
        std::string sprite = "coin";
        eng::WeakRef<eng::Text> text;
        eng::WeakRef<eng::UiImage> icon;
        int tempMoneys = -1;
    };

    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    std::vector<UIMoneyType> moneyTypes;

    // Shows the amount of `moneyType`: `value` −1 reads the wallet. With `counter` the label counts from the
    // amount shown to the new one over `counterTime` seconds of real time.
    void UpdateMoneyText(bool counter, MoneyType moneyType, float counterTime, int value = -1);
    // Coins fly from a label (which counts down to 0 over 0.3 s) or a rectangle to the currency's icon; after
    // 1 s the display counts to the wallet's amount over 1 s.
    void FlyMoneys(eng::Text* fromText, int count, MoneyType moneyType);
    void FlyMoneys(eng::RectTransform* fromRect, int count, MoneyType moneyType);

    UIMoneyType* Entry(MoneyType moneyType);

    void Awake() override;
    void Start() override;

private:
    ICurrency* Wallet() const;
};
