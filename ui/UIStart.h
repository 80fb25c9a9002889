#pragma once
// The start screen, shown while the level waits for the first touch: the player's name, the level number
// and a pulsing play prompt. When it first becomes active it marks the shop-kiosk levels on the stage path
// (UIStagesProgress) with a 15 × 15 point and a label at each one still ahead. A tap anywhere on the screen
// (playControl, a full-screen button under the prompt, and the prompt's own button) starts the level through
// the idle stage (IdleStage::TransitionToStage); without an idle stage in the scene the tap is logged and
// does nothing. Main thread only.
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
    // The full-screen control that starts the level.
    eng::WeakRef<eng::Button> playControl;
    // Opens the settings panel.
    eng::WeakRef<eng::Button> settingsButton;
    // Opens the skin shop on its first category.
    eng::WeakRef<eng::Button> shopButton;

    // A kiosk level's point on the stage path stands out: one and a half times the path's 50-unit points
    // (the design's 15 belongs to its own, smaller canvas units and would shrink the point to a dot here).
    static constexpr float kKioskPointSize = 75.0f;

    void SetUsername(const std::string& username);
    // Sizes the kiosk points of the current league and labels those not yet passed.
    void MarkKioskLevels();
    // The play control: the idle stage runs the level.
    void Play();

    void Awake() override;
    void Start() override;

private:
    eng::TweenHandle pulse_;
};
