#pragma once
// The settings panel: music, sounds, haptics and blood switches. Music and sounds live in the sound service
// (which saves them); haptics ("haptic", 1 when absent) and blood ("blood", 0 when absent) are saved here,
// when the panel closes, and applied to the haptic service and Character::useBlood when set and at start.
//
// The privacy button withdraws the analytics consent and the support button opens the support page in the
// browser; each answers on the panel's notice line for kNoticeSeconds of real time: consent withdrawn (or
// withdrawn only until the game closes, when it could not be saved), support page opened, or that no
// browser could be opened, with the address to visit instead. An opener that starts but then finds no
// browser is caught while the panel is up and answered the same way. Main thread only.
#include <string>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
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
    // The line that answers the privacy and support buttons (hidden until one is pressed).
    eng::WeakRef<eng::Text> noticeLabel;

    static constexpr const char* kHapticKey = "haptic";
    static constexpr const char* kBloodKey = "blood";

    static constexpr float kNoticeSeconds = 4.0f;
    static constexpr const char* kConsentWithdrawnText =
        "Privacy consent withdrawn:\nno more reports are sent";
    static constexpr const char* kConsentNotSavedText =
        "Consent withdrawn until the game\ncloses: it could not be saved";
    static constexpr const char* kSupportOpenedText = "Support page opened\nin your browser";
    static constexpr const char* kNoSupportPageText = "No support page is set up";
    // No browser could be opened: where the support page is ("https://" left off).
    static std::string SupportFailedText(const std::string& address);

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
    void Update() override;

    // Shows `text` on the notice line for kNoticeSeconds of real time.
    void ShowNotice(const std::string& text);
    void HideNotice();

private:
    eng::TweenHandle panelTween_;
    eng::TweenHandle noticeCall_;
    // The support page's opener is watched until it ends.
    bool watchingSupport_ = false;
};
