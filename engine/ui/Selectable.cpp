/*
 * Decides when a control may be pressed, tracks its pressed state and shows that state as a tint,
 * with Button adding the click event and a scale animation. Update stamps when the control came on
 * screen and became usable, and AcceptsPress compares those stamps with the settle time from the
 * UiSystem. Press changes go through OnPressChanged, in pairs, even when the control is disabled
 * mid-press.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

bool Selectable::IsOnScreen() const {
    if (!isActiveAndEnabled() || CanvasGroup::ChainAlpha(gameObject()) <= 0.0f) return false;
    const auto* rect = GetComponent<RectTransform>();
    if (!rect) return true;  // no rectangle of its own: where its graphic is, it is
    const ClipRectF bounds = rect->ScreenBounds();
    return bounds.width > 0.5f && bounds.height > 0.5f;
}

// A negative time means not shown or not usable. The small tolerance keeps rounding from refusing
// a press exactly at the limit.
bool Selectable::InViewFor(double since) const {
    const UiSystem* ui = UiSystem::Current();
    const float settle = ui ? ui->pressableAfterShown : 0.0f;
    if (settle <= 0.0f) return true;
    if (since < 0.0) return false;
    return world().time().realtimeSinceStartup() - since >= static_cast<double>(settle) - 1e-6;
}

bool Selectable::AcceptsPress() const {
    return IsInteractable() && IsOnScreen() && InViewFor(usableSince_);
}

// Uses shownSince_, since usableSince_ stays negative while the control is not interactable.
bool Selectable::AcceptsRefusedPress() const {
    return isActiveAndEnabled() && !IsInteractable() && IsOnScreen() && InViewFor(shownSince_);
}

// Each stamp is set once and kept until its condition fails, so leaving the screen restarts both
// waits.
void Selectable::TrackShown() {
    const double now = world().time().realtimeSinceStartup();
    if (!IsOnScreen()) {
        shownSince_ = usableSince_ = -1.0;
        return;
    }
    if (shownSince_ < 0.0) shownSince_ = now;
    if (!IsInteractable())
        usableSince_ = -1.0;
    else if (usableSince_ < 0.0)
        usableSince_ = now;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!AcceptsPress()) return;
    pressed_ = true;
    OnPressChanged(true);
}

void Selectable::OnPointerUp(const PointerEventData&) {
    if (!pressed_) return;
    pressed_ = false;
    OnPressChanged(false);
}

void Selectable::OnDisable() {
    shownSince_ = usableSince_ = -1.0;
    if (pressed_) {
        pressed_ = false;
        OnPressChanged(false);
    }
    ApplyTint(true);
}

void Selectable::ApplyTint(bool instant) {
    Graphic* g = Target();
    if (!g || transition != Transition::ColorTint) return;
    const Color goal = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    if (instant || fadeDuration <= 0.0f) {
        g->stateTint = goal;
        return;
    }
    // Covers a share of the remaining distance: a fade of 0.1 s at 0.02 s per frame closes 20% of
    // the gap each time.
    const float t = std::clamp(world().time().unscaledDeltaTime() / fadeDuration, 0.0f, 1.0f);
    g->stateTint = Color::Lerp(g->stateTint, goal, t);
    // Land exactly on the goal rather than creep towards it for ever.
    if (std::abs(g->stateTint.r - goal.r) + std::abs(g->stateTint.g - goal.g) +
            std::abs(g->stateTint.b - goal.b) + std::abs(g->stateTint.a - goal.a) <
        0.004f)
        g->stateTint = goal;
}

void Selectable::Update() {
    TrackShown();
    ApplyTint(!tintInitialised_);
    tintInitialised_ = true;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Raise();
}

void Button::OnRefusedClick() {
    onRefusedClick.Raise();
}

void Button::OnPressChanged(bool pressed) {
    // A press during the return animation keeps the old rest scale; reading the shrunken one would
    // make the button smaller with every quick press.
    if (pressed && scale_ >= 1.0f) restScale_ = transform().localScale();
}

void Button::Update() {
    Selectable::Update();
    const float goal = pressed() ? pressScale : 1.0f;
    if (scale_ == goal) return;
    // Speed is constant: from 1 to 0.9 in 0.1 s at 0.02 s per frame is five steps of 0.02. The min
    // and max below land exactly on the goal, which the equality test above relies on.
    const float span = std::max(1e-4f, std::abs(1.0f - pressScale));
    const float step = pressAnimationDuration > 0
                           ? span * world().time().unscaledDeltaTime() / pressAnimationDuration
                           : span;
    scale_ = scale_ < goal ? std::min(goal, scale_ + step) : std::max(goal, scale_ - step);
    transform().SetLocalScale(restScale_ * scale_);
}

}  // namespace eng
