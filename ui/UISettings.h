#pragma once
// The settings panel: music, sounds, haptics and blood switches. Music and sounds live in the sound service
// (which saves them); haptics ("haptic", 1 when absent) and blood ("blood", 0 when absent) are saved here,
// when the panel closes, and applied to the haptic service and Character::useBlood when set and at start.
// Main thread only.
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Toggle;
}  // namespace eng

class UISettings : public UIScreen {
public:
    eng::WeakRef<eng::RectTransform> panel;
    bool musicOn = true;
    bool soundsOn = true;
    bool hapticOn = true;
    bool bloodOn = false;
    eng::WeakRef<eng::Toggle> musicToggle;
    eng::WeakRef<eng::Toggle> soundToggle;
    eng::WeakRef<eng::Toggle> hapticToggle;
    eng::WeakRef<eng::Toggle> bloodToggle;
    // The extra button the panel keeps hidden.
    eng::WeakRef<eng::RectTransform> extraButton;
    eng::WeakRef<eng::Button> closeButton;
    eng::WeakRef<eng::Button> policyButton;
    eng::WeakRef<eng::Button> supportButton;

    static constexpr const char* kHapticKey = "haptic";
    static constexpr const char* kBloodKey = "blood";

    void InitializeSettings();
    void Show() override;
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetHaptic(bool on);
    void SetBlood(bool on);
    void Policy();
    void Support();
    void Close();

    void Awake() override;

private:
    eng::TweenHandle panelTween_;
};
