/*
 * Applies each switch of the settings panel the moment it is flipped and stores haptics and blood
 * when the panel is closed. InitializeSettings loads the values, pushes them to the services that
 * use them and then sets the switches to match; from there on a switch reaches its setter through
 * the subscriptions made in Awake. The privacy and support buttons share one notice line, and
 * Update follows a support page launch until its result is known.
 */
#include "ui/UISettings.h"

#include "ads/VokketKit.h"
#include "characters/Character.h"
#include "core/AudioHandler.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/UiTweens.h"

namespace {
// Without a current haptic service the value is not applied to anything; `hapticOn` still holds it
// for saving.
void ApplyHaptics(bool on) {
    if (eng::Haptics* h = eng::Haptics::Current()) h->enabled = on;
}
}  // namespace

void UISettings::Awake() {
    UIScreen::Awake();
    if (eng::Toggle* t = musicToggle.get()) t->onValueChanged.Subscribe(this, &UISettings::SetMusic);
    if (eng::Toggle* t = soundToggle.get()) t->onValueChanged.Subscribe(this, &UISettings::SetSound);
    if (eng::Toggle* t = hapticToggle.get()) t->onValueChanged.Subscribe(this, &UISettings::SetHaptic);
    if (eng::Toggle* t = bloodToggle.get()) t->onValueChanged.Subscribe(this, &UISettings::SetBlood);
    if (eng::Button* b = closeButton.get()) b->onClick.Subscribe(this, &UISettings::Close);
    if (eng::Button* b = policyButton.get()) b->onClick.Subscribe(this, &UISettings::Policy);
    if (eng::Button* b = supportButton.get()) b->onClick.Subscribe(this, &UISettings::Support);
}

void UISettings::InitializeSettings() {
    // Only a stored 1 reads as on; any other number means off.
    hapticOn = eng::Prefs::GetInt(kHapticKey, 1) == 1;
    bloodOn = eng::Prefs::GetInt(kBloodKey, 0) == 1;
    if (eng::RectTransform* extra = extraButton.get()) extra->gameObject().SetActive(false);
    musicOn = AudioHandler::musicOn();
    soundsOn = AudioHandler::soundsOn;
    ApplyHaptics(hapticOn);
    Character::useBlood = bloodOn;
    // Silently: the switches show the values, they do not set them again.
    if (eng::Toggle* t = musicToggle.get()) t->SetIsOn(musicOn, false);
    if (eng::Toggle* t = soundToggle.get()) t->SetIsOn(soundsOn, false);
    if (eng::Toggle* t = hapticToggle.get()) t->SetIsOn(hapticOn, false);
    if (eng::Toggle* t = bloodToggle.get()) t->SetIsOn(bloodOn, false);
}

// Replaces the base's Show instead of calling it: the fade takes 0.1 s here, not kFadeTime, and
// the panel pops up with it. The guard and the reset of `hiding_` must stay in step with the base,
// or a Show during a fade-out would be ignored.
void UISettings::Show() {
    if (gameObject().activeSelf() && !hiding_) return;
    fadeTween_.Kill();
    hiding_ = false;
    gameObject().SetActive(true);
    if (eng::CanvasGroup* g = group()) {
        g->interactable = true;
        g->blocksRaycasts = blocksRaycasts_;
        g->alpha = 0.0f;
        fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, 0.1f);
    }
    if (eng::RectTransform* p = panel.get()) {
        panelTween_.Kill();
        p->transform().SetLocalScale(eng::Vec3{0.0f});
        // OutBack runs a little past full size before settling at 1.
        panelTween_ = ui_tweens::ScaleTo(p->transform(), 1.0f, 0.4f).SetEase(eng::Ease::OutBack);
    }
    HideNotice();  // an answer belongs to the visit it was given in
}

void UISettings::SetSound(bool on) {
    soundsOn = on;
    AudioHandler::SetSoundsOn(on);  // mutes (or unmutes) what is already sounding, too
}

void UISettings::SetMusic(bool on) {
    musicOn = on;
    AudioHandler::SetMusicOn(on);
}

void UISettings::SetHaptic(bool on) {
    hapticOn = on;
    ApplyHaptics(on);
}

void UISettings::SetBlood(bool on) {
    bloodOn = on;
    Character::useBlood = on;
}

void UISettings::Policy() {
    const bool saved = Core::Advertisement::VokketKit::Shared().WithdrawConsent();
    ShowNotice(saved ? kConsentWithdrawnText : kConsentNotSavedText);
}

void UISettings::Support() {
    using Outcome = Core::Advertisement::BrowserOpener::Outcome;
    auto& kit = Core::Advertisement::VokketKit::Shared();
    const Outcome outcome = kit.ShowSupport("");
    // Set on every press, so a failed attempt also ends the watch on an earlier launch, whose
    // result would otherwise replace the new answer.
    watchingSupport_ = outcome == Outcome::Opened;
    if (outcome == Outcome::Opened)
        ShowNotice(kSupportOpenedText);
    else if (kit.supportAddress().empty())
        ShowNotice(kNoSupportPageText);
    else
        ShowNotice(SupportFailedText(kit.supportAddress()));
}

std::string UISettings::SupportFailedText(const std::string& address) {
    std::string shown = address;
    // rfind with position 0 matches only at the very start, so the same characters further inside
    // the address are kept.
    for (const char* scheme : {"https://", "http://"})
        if (shown.rfind(scheme, 0) == 0) shown.erase(0, std::char_traits<char>::length(scheme));
    return "No browser could be opened:\nvisit " + shown;
}

void UISettings::Update() {
    if (!watchingSupport_) return;
    using Launch = Core::Advertisement::BrowserOpener::Launch;
    auto& kit = Core::Advertisement::VokketKit::Shared();
    const Launch launch = kit.browser().LastLaunch();
    // The result is not known yet; ask again next frame.
    if (launch == Launch::Running) return;
    // Cleared before answering, so one launch is answered once. Any result other than Failed
    // leaves the earlier notice as it is.
    watchingSupport_ = false;
    if (launch == Launch::Failed) ShowNotice(SupportFailedText(kit.supportAddress()));
}

void UISettings::ShowNotice(const std::string& text) {
    eng::Text* label = noticeLabel.get();
    if (!label) return;
    label->text = text;
    label->gameObject().SetActive(true);
    // Drops the timer of the notice before. With one notice at 0 s and another at 3 s, the second
    // stays until 7 s instead of vanishing at 4 s.
    noticeCall_.Kill();
    noticeCall_ = ui_tweens::Delay(*this, kNoticeSeconds, [this] { HideNotice(); });
}

void UISettings::HideNotice() {
    noticeCall_.Kill();
    if (eng::Text* label = noticeLabel.get()) label->gameObject().SetActive(false);
}

void UISettings::Close() {
    // Hide only starts the fade; the values saved below come from the members, so they do not
    // depend on when it ends.
    Hide();
    if (AudioHandler::instance) AudioHandler::instance->SaveAudioSettings();
    eng::Prefs::SetInt(kHapticKey, hapticOn ? 1 : 0);
    eng::Prefs::SetInt(kBloodKey, bloodOn ? 1 : 0);
}
