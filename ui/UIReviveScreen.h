#pragma once
// The revive offer: a draining six-second counter, a revive button (a rewarded video) and a no-thanks
// label that becomes usable after 3 s. Without a network connection, or after a revive already succeeded
// in this level, it invokes onReviveFailed at once and shows nothing. After 7 s without an answer it closes
// as a game over. All timing on real time. Main thread only.
//
// The game does not open it: a failed level goes straight to the failure screen (GameManager), because a
// revive would have to stand the gunner up, reset the area and give back a bullet, which the level does not
// do yet. The screen stays complete and tested, ready to be placed before the failure screen.
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class Text;
class UiImage;
}  // namespace eng
class UIPerfectButton;

class UIReviveScreen : public UIScreen {
public:
    eng::WeakRef<eng::UiImage> blackout;
    eng::WeakRef<eng::UiImage> counterProgressLine;
    eng::WeakRef<eng::UiImage> counterProgressCenter;
    eng::WeakRef<eng::Text> header;
    eng::WeakRef<eng::Text> noThanks;
    eng::WeakRef<UIPerfectButton> reviveButton;
    std::function<void()> onReviveFailed;
    bool reviveSucceded = false;
    int revivesCount = 0;
    eng::TweenHandle closeTween;

    static constexpr const char* kRevivePlacement = "revive_screen";

    void Show() override;
    void ShowReviveScreen();
    void Revive_Watch();
    void CloseReviveScreen(bool gameOver);
    bool isReviveReady() const;

    void Awake() override;

private:
    eng::Button* NoThanksButton() const;
    eng::Button* ReviveButtonControl() const;
    eng::Vec3 centerScale_{1.0f};
    bool centerScaleTaken_ = false;
};
