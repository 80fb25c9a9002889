#pragma once
// UIPopups (global namespace), the effects overlay: a coin pick-up counter, confetti and smiles, a button
// that slides in from the screen edge, and a zoom-and-white-flash transition. Not to be confused with
// Core::UIPopups, the popup manager. The confetti and the smiles are bursts drawn on the canvas
// (UIParticleBurst), so they show over the win screen, whose main camera is off. Main thread only.
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIParticleBurst.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class CanvasGroup;
class RectTransform;
class Slider;
class UiImage;
}  // namespace eng

class UIPopups : public UIScreen {
public:
    eng::WeakRef<eng::CanvasGroup> coinsPickup;
    eng::WeakRef<eng::UiImage> feverModePopup;
    eng::WeakRef<eng::CanvasGroup> feverModeGroup;
    eng::WeakRef<eng::Slider> feverModeSlider;
    eng::WeakRef<UIParticleBurst> confetti;
    eng::WeakRef<UIParticleBurst> smiles;
    eng::WeakRef<eng::RectTransform> scaleTransition;
    eng::WeakRef<eng::UiImage> whiteFade;
    eng::WeakRef<eng::Button> popupButton;
    bool popupShowed = false;
    const eng::Vec2 transitionMinScale{0.4f, 0.4f};
    const eng::Vec2 transitionMaxScale{3.0f, 3.0f};
    int lastCoins = 0;

    void PopupButton(std::function<void()> clickEvent);
    void HidePopupButton();
    void ExplodeConfetti(float delay, const std::string& soundClip);
    void ExplodeSmiles(float delay, const std::string& soundClip);
    void ScaleTransition();
    void CoinPickup(int coins);

private:
    void Explode(UIParticleBurst* burst, bool heavy, float delay, const std::string& soundClip);
    eng::ScopedConnection clickConnection_;
    eng::TweenHandle coinsFade_, coinsFadeOut_, coinsPunch_;
};
