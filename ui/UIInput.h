#pragma once
// The on-screen joystick drawn under the finger while it steers: shown at the pointer on the first move,
// knob offset by direction × 50, faded out (knob back to the centre) when the finger lifts. Real time.
// Main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class CanvasGroup;
class RectTransform;
}  // namespace eng

class UIInput : public UIScreen {
public:
    eng::WeakRef<eng::RectTransform> joystick;
    eng::WeakRef<eng::CanvasGroup> joystickCanvas;
    bool isHidden = true;
    eng::TweenHandle _joystickTween;

    static constexpr float kKnobRange = 50.0f;

    void MoveJoystick(eng::Vec2 direction);
    void FadeJoystick();

    void Awake() override;

private:
    eng::TweenHandle groupFade_;
};
