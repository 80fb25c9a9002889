#pragma once
// Widgets the player presses: the shared base (interactable state and colour tint) and the button.
//
// A Selectable is pressed between its pointer-down and pointer-up; while pressed (or disabled) its target
// graphic is tinted, fading over fadeDuration of real time so that slow motion does not slow the interface.
// A Button raises onClick when a press that began on it is released on it and it is interactable (its own
// flag and every CanvasGroup above it).
//
// Where a press comes from: a press counts for a widget only if it began on the widget while the widget was
// on screen (active, its canvas groups not faded to nothing, its rectangle not shrunk to nothing) and
// interactable, and had been so for at least the canvas's pressableAfterShown seconds of real time
// (UiSystem). A finger already down when a screen appears, or landing on a button in the instant it
// appears under it, never clicks it; nor does a press on a button that becomes interactable only later.
// The canvas asks AcceptsPress when the press begins. A deliberate press on a button in view that is not
// interactable (AcceptsRefusedPress), released on it, raises onRefusedClick instead of onClick, so a
// greyed-out control can say why nothing happens. It also shrinks to pressScale while held and springs back,
// by scaling its Transform (the rest scale is taken when a press begins). Handlers may destroy the button.
// Fields are plain data. Main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    WeakRef<Graphic> targetGraphic;  // none: the object's own graphic
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

    // Own flag and the canvas groups above.
    bool IsInteractable() const;
    // Active, not faded out by its canvas groups and with a rectangle on screen (as last laid out).
    bool IsOnScreen() const;
    // A press beginning now may click it: interactable and on screen, for long enough (see above).
    bool AcceptsPress() const;
    // A press beginning now is a deliberate press on it while it is not interactable: on screen for long
    // enough, its own flag or a canvas group saying no.
    bool AcceptsRefusedPress() const;
    // The release of a press it took as refused (AcceptsRefusedPress) lands on it.
    virtual void OnRefusedClick() {}
    bool pressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

protected:
    virtual void OnPressChanged(bool /*pressed*/) {}
    Graphic* Target() const;

private:
    void ApplyTint(bool instant);
    // Real time since which it has been on screen (and on screen and interactable) without a break;
    // negative: not so now.
    void TrackShown();
    bool InViewFor(double since) const;
    double shownSince_ = -1.0;
    double usableSince_ = -1.0;
    bool pressed_ = false;
    bool tintInitialised_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    // A deliberate press on the button while it was not interactable (see Selectable).
    Event<> onRefusedClick;
    float pressScale = 0.95f;
    float pressAnimationDuration = 0.08f;  // seconds of real time, each way

    void OnPointerClick(const PointerEventData& e) override;
    void OnRefusedClick() override;
    void Update() override;

protected:
    void OnPressChanged(bool pressed) override;

private:
    float scale_ = 1.0f;  // current press factor
    Vec3 restScale_{1.0f};
};

}  // namespace eng
