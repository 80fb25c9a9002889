#include "ui/UIInput.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kFade = 0.3f;
}

void UIInput::Awake() {
    UIScreen::Awake();
    if (eng::CanvasGroup* g = joystickCanvas.get()) {
        g->alpha = 0.0f;
        g->gameObject().SetActive(false);
    }
    isHidden = true;
}

void UIInput::MoveJoystick(eng::Vec2 direction) {
    eng::CanvasGroup* g = joystickCanvas.get();
    if (isHidden && g) {
        groupFade_.Kill();
        g->gameObject().SetActive(true);
        groupFade_ = ui_tweens::FadeGroup(*g, 1.0f, kFade);
        // Under the finger: the pointer in the main canvas, as the joystick's anchored position.
        if (auto* rect = g->GetComponent<eng::RectTransform>(); rect && UIManager::instance)
            if (eng::Input* input = eng::Input::Current())
                rect->anchoredPosition = UIManager::instance->ScreenToCanvasPoint(input->pointerPosition());
        isHidden = false;
    }
    if (direction == eng::Vec2{0.0f}) return;
    _joystickTween.Kill();
    if (eng::RectTransform* knob = joystick.get()) knob->anchoredPosition = direction * kKnobRange;
}

void UIInput::FadeJoystick() {
    if (isHidden) return;
    isHidden = true;
    _joystickTween.Kill();
    if (eng::RectTransform* knob = joystick.get())
        _joystickTween = ui_tweens::MoveAnchored(*knob, eng::Vec2{0.0f}, kFade);
    if (eng::CanvasGroup* g = joystickCanvas.get()) {
        groupFade_.Kill();
        eng::GameObject* go = &g->gameObject();
        groupFade_ = ui_tweens::FadeGroup(*g, 0.0f, kFade).OnComplete([go] { go->SetActive(false); });
    }
}
