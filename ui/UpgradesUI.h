#pragma once
// The upgrades screen: three upgrades bought level by level for coins (the kill reward, the level bonus and
// the offline-earnings rate), or one level for a rewarded video on the upgrades drawn for video when the
// screen starts. The start screen's "UPGRADES" button opens it; its close button goes back.
//
// Each slot shows the upgrade's name, what it gives now, its next level and, on its button, the price
// ("MAX" at the top level; a video face on a video upgrade, whose attention animations start one after
// another, 1 s apart). A coin button is usable when the balance covers the price. Levels are read from
// "<upgrade name> grade" when the screen is created (clamped into range) and written on each purchase and
// in the hub's save pass; the game reads them in play (Upgrade::SavedValue). Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "core/Upgrade.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng
class UIPerfectButton;

class UIUpgradeSlot : public eng::Component {
public:
    eng::WeakRef<eng::RectTransform> notifications;
    eng::WeakRef<UIPerfectButton> perfectButton;
    eng::WeakRef<eng::RectTransform> normalGroup;
    eng::WeakRef<eng::RectTransform> adGroup;
    eng::WeakRef<eng::Text> upgradeValue;
    eng::WeakRef<eng::Text> levelText;
    eng::WeakRef<eng::Text> titleText;
    eng::WeakRef<eng::Text> effectText;

    eng::Button* button() const;
    static UIUpgradeSlot* Create(eng::World& world, eng::RectTransform* parent, eng::Vec2 size, float y);
};

class UpgradesUI : public UIScreen {
public:
    static constexpr const char* kUpgradesPlacement = "Upgrades";

    // The upgrades in slot order; the third is the offline-earnings rate.
    std::vector<eng::AssetRef<Upgrade>> upgradeAssets;
    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    std::vector<eng::WeakRef<UIUpgradeSlot>> slots;
    eng::WeakRef<eng::Button> closeButton;
    // The button on the start screen that opens this screen (made when the data sets none).
    eng::WeakRef<eng::Button> openButton;
    std::vector<int> randomVideoUpgrades;
    // The upgrade, its index and whether it came from a video.
    eng::Event<const Upgrade&, int, bool> onUpgradePurchase;
    float runButtonDelay = 0.0f;
    std::array<eng::TweenHandle, 3> runButtonDelayTween;
    int WatchADUpgradeIndex = -1;

    // Run-time copies of the assets, with their levels.
    std::vector<Upgrade> upgrades;

    void PurchaseUpgrade(int i);
    void GetUpgradeAD(int upgradeIndex);
    void GetUpgradeADCallback(bool success);
    void UpdateUpgradesAvailability();
    void UpdateUpgradeAvailability(int i);
    bool isUpgradeAvailable(int upgradeIndex) const;
    int GetAvailableUpgradesCount() const;
    void AddRandomVideoUpgrade();
    bool IsVideoUpgrade(int i) const;
    // Writes the level of each upgrade to its key.
    void SaveLevels() const;
    // What upgrade i gives at its current level, as the player reads it ("+10 COINS PER KILL").
    std::string EffectText(int i) const;

    void Show() override;
    void Awake() override;

private:
    ICurrency* Wallet() const;
    int Balance() const;
    void LoadUpgrades();
    void BuildScreen();
    void AddOpenButton();
    bool started_ = false;
};
