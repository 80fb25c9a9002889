#pragma once
// The win screen: the header, the kills, the level's earnings counted up, the skin meter, the done button
// and the bonus video that triples the earnings.
//
// Show lays out a timeline (real time): with a locked skin in progress, the meter grows in at 0.1 s and
// advances at 0.3 s; if that completes the skin, the money panel never appears and the skin gift opens when
// the meter fills (closing it restarts). Otherwise the money panel grows in at x + 0.3 s, the count runs at
// x + 0.4 s and the done group grows in at x + 0.65 s (x = 0.35 with a meter, 0 without).
//
// The bonus adds twice the level's earnings to the level's amount and to the balance itself, and saves,
// so a player who watched the video keeps the coins after the reload (the stage had credited the base
// earnings to the balance already). A bonus video that fails leaves the screen as it was, done button usable.
// When done hands over to a screen that follows the win (the chest room, the money gift, the rate-us panel,
// or the skin gift when the meter fills), the win screen hides: it does not show again under the follower's
// fade-out.
// Main thread only.
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
class UiImage;
}  // namespace eng
class ISkin;
class UIPerfectButton;
class UISkinProgress;

class UIFinish : public UIScreen {
public:
    eng::WeakRef<UISkinProgress> skinProgress;
    eng::WeakRef<eng::Text> headerText;
    eng::WeakRef<eng::UiImage> headerImage;
    eng::WeakRef<eng::RectTransform> moneysPanel;
    eng::WeakRef<eng::Text> killsText;
    eng::WeakRef<eng::Text> moneysText;
    eng::WeakRef<eng::RectTransform> killsGroup;
    eng::WeakRef<eng::Button> doneButton;
    eng::WeakRef<eng::CanvasGroup> doneButtonGroup;
    eng::WeakRef<UIPerfectButton> bonusMultiplierButton;
    eng::WeakRef<eng::Text> bonusButtonText;
    eng::WeakRef<eng::CanvasGroup> noThanksGroup;
    eng::WeakRef<eng::Text> noThanksText;
    // The line under the header ("COMPLETED!"); hidden when the header says so itself (the tutorial's).
    eng::WeakRef<eng::Text> subHeaderText;

    static constexpr const char* kBonusPlacement = "bonus_level_multiplier";
    static constexpr const char* kCountClip = "UI_count_money";
    static constexpr float kCountTime = 0.35f;

    void Show() override;
    void ShowSkin(ISkin* skin);
    void WatchADForBonus();
    void Complete();

    // The number the money text shows now.
    int shownMoneys() const { return shownMoneys_; }

    void Awake() override;

private:
    void Bonus();
    void CountMoneys(int from, int to);
    void SetMoneysText(int value);
    int shownMoneys_ = 0;
    bool leaving_ = false;
    eng::SequenceHandle timeline_;
    eng::TweenHandle count_;
};
