#pragma once
// The fortune wheel: the start screen's daily spin. A wheel of prizes is spun once for free each calendar
// day and once more for a rewarded video; each prize is credited when it is shown.
//
// A spin first draws its prize (the weighted draw of reward_widgets::Draw over `treasures`, leaving out the
// `banned` names and every prize that could not be credited now), and only then hides its buttons: with
// nothing to win it does not spin and the way out stays. The wheel turns to a random angle inside the prize's
// `angle` range plus `spinsCount` full turns over `spinDuration` (real time, easing out), with a light pulse
// every 70 degrees and the pointer kicked by each peg it passes, critically damped back to rest. The prize
// panel shows what was credited: "Gold" prizes add `count` coins, "Ruby" prizes `count` gems, "Character" a
// character of the skin shop not owned yet ("NEW CHARACTER UNLOCKED"); the panel closes by itself after 4.5 s
// (coins, gems) or 3.5 s. After the first spin the video spin and the no-thanks come back; after the second
// the wheel closes. The day of the last free spin is saved in "UIFortuneWheel_lastFreeSpinDay" (days since
// 1970-01-01 UTC). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "core/ICurrency.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
class UiImage;
}  // namespace eng
class UIShop;

class UIFortuneWheel : public UIScreen {
public:
    struct WheelTreasure {
        std::string treasureName;
        float chance = 1.0f;
        // Lowest and highest wheel angle (degrees) at which this prize's sector stops under the pointer.
        eng::Vec2 angle{0.0f, 0.0f};
        std::string icon;  // icon-sheet name
        int count = 0;
    };

    static constexpr const char* kLastFreeSpinDayKey = "UIFortuneWheel_lastFreeSpinDay";
    static constexpr const char* kSpinPlacement = "fortune_wheel";
    static constexpr float kPulseEvery = 70.0f;
    static constexpr float kPegKick = 20.0f;
    static constexpr float kPointerLimit = 40.0f;
    static constexpr float kPointerRelax = 90.0f;
    static constexpr float kPointerSmoothing = 0.1f;
    // The shop category whose items a "Character" prize unlocks.
    static constexpr int kCharacterCategory = 2;

    std::vector<WheelTreasure> treasures;
    int spinsCount = 5;
    float spinDuration = 5.0f;
    std::string banned;
    // Wheel angles (degrees) of the pegs between the sectors; empty: one between every two prizes.
    std::vector<float> pegAngles;
    // The wallet; null: UserData::instance.
    ICurrency* currencyInterface = nullptr;

    eng::WeakRef<eng::RectTransform> wheel, arrow, rays, treasureRect, treasureRays;
    eng::WeakRef<eng::Button> spinButton, freeSpinButton, noThanksButton, openButton;
    eng::WeakRef<eng::UiImage> treasureIcon;
    eng::WeakRef<eng::Text> treasureText;

    int spinsComplete = 0;
    float rotationDamp = 0.0f;

    // Opens with the free spin on offer; OpenWheel opens with the spin button and spins at once.
    void OpenWheelNotInstant();
    void OpenWheel();
    // Draws a prize and spins towards it; false (nothing changes) when no prize can be won.
    bool SpinWheel();
    void GiveTreasure(int winTreasure);
    void CloseTreasure();
    void CloseWheel();

    // Whether today's free spin is still there (and the wheel has a prize to give).
    bool FreeSpinAvailable() const;
    // Whether prize i could be credited now (a wallet for coins and gems, a character left to unlock...).
    bool CanCredit(const WheelTreasure& t) const;
    // The prize of the running or last spin (-1: none), and whether the wheel is turning.
    int lastPrize() const { return prize_; }
    bool spinning() const { return spinning_; }
    float wheelAngle() const { return angle_; }
    float pointerAngle() const { return pointer_; }
    bool treasureShown() const { return treasureShown_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    ICurrency* Wallet() const;
    UIShop* Shop() const;
    void BuildScreen();
    void AddOpenButton();
    void RefreshOpenButton();
    void ShowOpening(bool freeSpin);
    void Credit(const WheelTreasure& t);
    void SetWheelAngle(float degrees);
    void ShowNoThanks(float delay);
    static int Today();

    int prize_ = -1;
    bool spinning_ = false;
    bool treasureShown_ = false;
    bool freeSpin_ = false;
    float angle_ = 0.0f;
    float spinFrom_ = 0.0f, spinTo_ = 0.0f, spinTime_ = 0.0f;
    float lastPulseAngle_ = 0.0f;
    float pointer_ = 0.0f, pointerTarget_ = 0.0f;
    std::string creditedItem_;
    eng::TweenHandle closeTreasureTween_, noThanksTween_, spinAfterOpen_;
    std::vector<eng::TweenHandle> loops_;
};
