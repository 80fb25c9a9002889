#pragma once
// The roulette: the chest room's parting prize. A lucky box waits to be tapped; it bursts in a flash into a
// vertical strip of prize slots that runs down and stops on the prize, which is credited when the player
// closes its panel.
//
// The prize is drawn once, when the roulette opens: the weighted draw of Treasure::Draw over `treasures`,
// leaving out the `bannedTreasures` names and every prize that could not be credited now (a gun when every
// gun is owned). With nothing to draw the roulette does not show at all and its close runs at once, so it
// never shows or gives an empty prize. The amount is Treasure::RollCount. A treasure pays by its name:
// "Gold Coins" in coins, "Gems" in gems, "Gun" a gun of the skin shop not owned yet. onDrop reports the
// prize's name when it is given.
//
// The strip: `spinElements` slots of kSlotHeight pass the window over `spinTime` (easing out); whenever it
// has run one slot further, the slot that left at the bottom comes back at the top with the next prize
// picture, and the one that will stop in the middle is painted with the prize ("Win Slot"). Everything runs
// on real time (Update's unscaled frame time), so the strip keeps its pace under any game time scale.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "engine/assets/AssetRef.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "levels/Treasure.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
class UiImage;
}  // namespace eng
class UIShop;

class UIRoulette : public UIScreen {
public:
    enum class RouletteWindow { Ready = 0, LuckyBox = 1, Roulette = 2, Treasure = 3 };

    static constexpr float kSlotHeight = 140.0f;
    static constexpr int kSlots = 5;
    // The slot list's index that sits in the middle of the window.
    static constexpr int kMiddle = 2;
    static constexpr int kGunCategory = 0;

    std::vector<eng::AssetRef<Treasure>> treasures;
    std::string bannedTreasures;
    float spinTime = 7.0f;
    int spinElements = 50;
    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;
    // Raised with the prize's name when it is given.
    eng::Event<const std::string&> onDrop;

    eng::WeakRef<eng::RectTransform> luckyBox, strip, treasureFrame, flash;
    eng::WeakRef<eng::Button> tapToOpen, closeButton;
    std::vector<eng::WeakRef<eng::UiImage>> slots;
    eng::WeakRef<eng::UiImage> treasureIcon;
    eng::WeakRef<eng::Text> treasureName, treasureDescription;

    RouletteWindow window = RouletteWindow::Ready;
    float lastSpin = 0.0f;
    int lastItem = 0;
    std::shared_ptr<const Treasure> treasureWin;
    int treasureValue = 0;

    // Opens the roulette after the chest room; `onClose` runs when it closes. False (and `onClose` is not
    // kept) when there is no roulette in the scene or nothing to win.
    static bool OpenAfterChestRoom(std::function<void()> onClose);

    // Draws the prize and shows the lucky box; false (nothing shown) when no prize can be won.
    bool Open();
    void SpinRoulete(float time, int elements);
    void ShowTreasure();
    // Credits the prize, reports it on onDrop and closes.
    void GiveTreasure();

    bool CanCredit(const Treasure& t) const;
    // How far the strip has run (slot heights times the slots passed).
    float stripRun() const { return run_; }
    // The picture the middle slot shows now.
    std::string MiddleIcon() const;

    void Awake() override;
    void Update() override;

private:
    ICurrency* Wallet() const;
    UIShop* Shop() const;
    void BuildScreen();
    void SetRandom();
    void PaintSlot(int listIndex, const Treasure& t, bool win);
    void PlaceSlots();
    void StepStrip();
    void Credit();

    eng::WeakRef<eng::RectTransform> marker_;
    std::vector<std::string> slotIcons_;
    int steps_ = 0;
    float run_ = 0.0f, runTo_ = 0.0f, runTime_ = 0.0f, runClock_ = 0.0f;
    bool running_ = false;
    bool given_ = false;
    bool opening_ = false;
    std::string creditedItem_;
    std::function<void()> onClose_;
    std::vector<eng::TweenHandle> tweens_;
};
