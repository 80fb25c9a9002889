#pragma once
// The head-up display of a level: the level number, the bullets left in the turn, one slot per area of the
// stage (filled once passed), the replay banner with its skip, and the drawing-length slider.
//
// Every animation here runs on real time, so the display keeps its pace during bullet time. Bullet images
// and sub-stage fills shrink to nothing and are then deactivated, or are activated and grow to full size,
// over kPopTime. The replay banner leaves (fading out over kPopTime) when the replayed turn ends, when the
// player skips it, or at the latest when the next area starts. Main thread only.
#include <set>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class GameObject;
class Slider;
class Text;
class UiImage;
}  // namespace eng

class UIGame : public UIScreen {
public:
    struct SubstageSlot {
        eng::WeakRef<eng::UiImage> subStageFill;  // shown once the area is passed
        eng::WeakRef<eng::UiImage> subStageMain;  // the slot itself
    };

    eng::WeakRef<eng::Text> levelText;
    eng::WeakRef<eng::Slider> drawLenghtSlider;
    float sliderDampRefValue = 0.0f;
    std::vector<eng::WeakRef<eng::UiImage>> bullets;
    std::vector<SubstageSlot> subStages;
    eng::WeakRef<eng::CanvasGroup> replay;
    eng::WeakRef<eng::UiImage> replayPoint;
    // The banner's skip button (ReplaySkip).
    eng::WeakRef<eng::Button> replaySkipButton;
    // Opens the pause menu while the level runs.
    eng::WeakRef<eng::Button> pauseButton;

    static constexpr float kPopTime = 0.35f;

    // Shows the first `count` bullet images (clamped to 0 … their number) and hides the rest.
    void SetBulletsCount(int count);
    // Hides the slots past `maxSubtagesCount`; fills the first `substageCount` (clamped to the slots).
    void SetSubstagePassed(int substageCount, int maxSubtagesCount);
    void ShowReplay();
    void HideReplay();
    bool isReplayShown() const;
    // Bound to the replay banner: ends the player's area turn at once and destroys the bullet in flight.
    void ReplaySkip();
    // Moves the slider towards `value` by critically damped smoothing (smoothing time `smooth`, game frame
    // time), after setting its maximum to `maxValue`.
    void UpdateLenghtSlider(float value, float maxValue, float smooth);
    void ResetSlider(float time);

    void Awake() override;
    void Start() override;

private:
    void PopImage(eng::UiImage* image, bool show, bool fromZero);
    eng::TweenHandle replayFade_, replayBlink_, sliderReset_;
    bool replayHiding_ = false;
    // Images whose shrink is running: still active, already counted as hidden.
    std::set<const eng::GameObject*> goingOut_;
};
