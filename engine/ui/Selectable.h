#pragma once
// Widgets the player presses: the shared base (interactable state and colour tint) and the button.
//
// A Selectable is pressed between its pointer-down and pointer-up; while pressed (or disabled) its target
// graphic is tinted, fading over fadeDuration of real time so that slow motion does not slow the interface.
// A Button raises onClick when a press that began on it is released on it and it is interactable (its own
// flag and every CanvasGroup above it). It also shrinks to pressScale while held and springs back, by scaling
// its Transform (the rest scale is taken when a press begins). Handlers may destroy the button. Fields are
// plain data. Main thread only.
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
    bool pressed_ = false;
    bool tintInitialised_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    float pressScale = 0.95f;
    float pressAnimationDuration = 0.08f;  // seconds of real time, each way

    void OnPointerClick(const PointerEventData& e) override;
    void Update() override;

  protected:
    void OnPressChanged(bool pressed) override;

  private:
    float scale_ = 1.0f;  // current press factor
    Vec3 restScale_{1.0f};
};

}  // namespace eng
