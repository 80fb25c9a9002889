/*
 * Keeps the pressed state of a widget and turns it into a tint and, for buttons, a scale. Pointer
 * events only set the state and call OnPressChanged; Update then moves the visuals towards the
 * goal that state implies. Whether the widget is interactable is worked out afresh at each use, so
 * a change shows on the next Update without any notification.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"

namespace eng {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    OnPressChanged(true);
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Tests the accepted press, not interactability, so a widget switched off while held still
    // gets its matching OnPressChanged(false).
    if (!pressed_) return;
    pressed_ = false;
    OnPressChanged(false);
}

void Selectable::OnDisable() {
    if (pressed_) {
        pressed_ = false;
        OnPressChanged(false);
    }
    // Applied at once, since a fade only advances through Update.
    ApplyTint(true);
}

void Selectable::ApplyTint(bool instant) {
    Graphic* g = Target();
    if (!g || transition != Transition::ColorTint) return;
    // Disabled wins over pressed.
    const Color goal = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    if (instant || fadeDuration <= 0.0f) {
        g->stateTint = goal;
        return;
    }
    // Covers a share of the remaining distance each frame: with a fade of 0.1 s and a frame of
    // 0.02 s, a channel going from 1 to 0.78 first reaches 0.956.
    const float t = std::clamp(world().time().unscaledDeltaTime() / fadeDuration, 0.0f, 1.0f);
    g->stateTint = Color::Lerp(g->stateTint, goal, t);
    // Land exactly on the goal rather than creep towards it for ever.
    if (std::abs(g->stateTint.r - goal.r) + std::abs(g->stateTint.g - goal.g) +
            std::abs(g->stateTint.b - goal.b) + std::abs(g->stateTint.a - goal.a) <
        0.004f)
        g->stateTint = goal;
}

void Selectable::Update() {
    // The first update sets the colour outright, so a widget does not fade in from its graphic's
    // initial tint.
    ApplyTint(!tintInitialised_);
    tintInitialised_ = true;
}

void Button::OnPointerClick(const PointerEventData&) {
    // Checked again, as the widget may have been switched off since the press.
    if (!IsInteractable()) return;
    onClick.Raise();
}

void Button::OnPressChanged(bool pressed) {
    // Read only at full size: during the spring back the transform still carries the press factor,
    // and taking that as the rest scale would leave the button smaller after each quick press.
    if (pressed && scale_ >= 1.0f) restScale_ = transform().localScale();
}

void Button::Update() {
    Selectable::Update();
    const float goal = pressed() ? pressScale : 1.0f;
    // At the goal the transform is left alone, so other code can scale a resting button.
    if (scale_ == goal) return;
    const float span = std::max(1e-4f, std::abs(1.0f - pressScale));
    // Constant speed: with pressScale 0.95, a duration of 0.08 s and frames of 0.016 s, each step
    // is 0.01 and the shrink takes five frames.
    const float step = pressAnimationDuration > 0
                           ? span * world().time().unscaledDeltaTime() / pressAnimationDuration
                           : span;
    scale_ = scale_ < goal ? std::min(goal, scale_ + step) : std::max(goal, scale_ - step);
    transform().SetLocalScale(restScale_ * scale_);
}

}  // namespace eng
