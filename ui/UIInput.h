#pragma once
// The on-screen joystick drawn under the finger while it steers: shown at the pointer on the first move,
// knob offset by direction × 50, faded out (knob back to the centre) when the finger lifts. Real time.
// Images that data leaves without a picture get the joystick's own, drawn once and shared: the base (a
// dark translucent disc, a white rim and four chevrons for the steering directions) and the knob (a white
// disc with a soft shadow and a grip ring). Main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Sprite.h"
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
    static constexpr int kPictureSize = 256;
    static eng::SpritePtr BasePicture();
    static eng::SpritePtr KnobPicture();

    void MoveJoystick(eng::Vec2 direction);
    void FadeJoystick();

    void Awake() override;

private:
    eng::TweenHandle groupFade_;
};
