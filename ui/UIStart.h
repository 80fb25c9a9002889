#pragma once
// The start screen, shown while the level waits for the first touch: the player's name, the level number
// and a pulsing play prompt. When it first becomes active it marks the shop-kiosk levels on the stage path
// (UIStagesProgress) with a 15 × 15 point and a label at each one still ahead. Main thread only.
#include <string>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng

class UIStart : public UIScreen {
public:
    eng::WeakRef<eng::Text> nameField;
    eng::WeakRef<eng::Text> levelText;
    eng::WeakRef<eng::RectTransform> playButton;
    // Opens the settings panel.
    eng::WeakRef<eng::Button> settingsButton;

    static constexpr float kKioskPointSize = 15.0f;

    void SetUsername(const std::string& username);
    // Sizes the kiosk points of the current league and labels those not yet passed.
    void MarkKioskLevels();

    void Awake() override;
    void Start() override;

private:
    eng::TweenHandle pulse_;
};
