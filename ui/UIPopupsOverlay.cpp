/*
 * Drives the overlay's short effects, each method starting tweens and returning at once. The popup
 * button is a two-state machine on popupShowed: PopupButton slides it in and binds one click, and
 * HidePopupButton, called by that click or from outside, unbinds it and slides it out. Both bursts
 * go through Explode, which calls itself again after a delay. CoinPickup keeps its running total
 * in lastCoins and reads its three tween handles to tell whether that total still counts.
 */
#include "ui/UIPopupsOverlay.h"

#include <string>

#include "core/AudioHandler.h"
#include "engine/platform/Haptics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UiTweens.h"

void UIPopups::PopupButton(std::function<void()> clickEvent) {
    eng::Button* button = popupButton.get();
    // While the button is showing, a second call is ignored and its click event is dropped, not
    // queued.
    if (popupShowed || !button) return;
    popupShowed = true;
    // Every earlier listener goes: only this click event is bound.
    clickConnection_ = button->onClick.Subscribe([this, clickEvent = std::move(clickEvent)] {
        // popupShowed is still true while the event runs, so a PopupButton call made from inside
        // it returns at the guard.
        if (clickEvent) clickEvent();
        HidePopupButton();
    });
    button->gameObject().SetActive(true);
    button->interactable = true;
    auto* rect = button->GetComponent<eng::RectTransform>();
    if (!rect) return;
    // A slide-out may still be running, and its end would deactivate the button just shown.
    eng::Tween::Kill(rect);
    ui_tweens::MoveAnchoredX(*rect, -50.0f, 0.5f).SetEase(eng::Ease::OutBack);
}

void UIPopups::HidePopupButton() {
    eng::Button* button = popupButton.get();
    if (!popupShowed || !button) return;
    popupShowed = false;
    clickConnection_ = {};
    auto* rect = button->GetComponent<eng::RectTransform>();
    // Clicks stop at once, though the button stays visible for the half second of its slide.
    button->interactable = false;
    if (!rect) {
        button->gameObject().SetActive(false);
        return;
    }
    eng::Tween::Kill(rect);
    eng::GameObject* go = &button->gameObject();
    ui_tweens::MoveAnchoredX(*rect, 100.0f, 0.5f).OnComplete([go] { go->SetActive(false); });
}

void UIPopups::Explode(UIParticleBurst* burst, bool heavy, float delay, const std::string& soundClip) {
    // The delayed call comes back with delay 0 and so takes the path below. The burst is held
    // weakly over the wait: if it is gone by then, the sound and the haptic pulse still play.
    if (delay != 0.0f) {
        eng::WeakRef<UIParticleBurst> b(burst);
        ui_tweens::Delay(*this, delay,
                         [this, b, heavy, soundClip] { Explode(b.get(), heavy, 0.0f, soundClip); });
        return;
    }
    if (!soundClip.empty() && AudioHandler::instance) AudioHandler::instance->PlayClip(soundClip);
    if (burst) burst->Play();
    if (eng::Haptics* h = eng::Haptics::Current())
        h->Pulse(heavy ? eng::HapticKind::Heavy : eng::HapticKind::Medium);
}

void UIPopups::ExplodeConfetti(float delay, const std::string& soundClip) {
    Explode(confetti.get(), true, delay, soundClip);
}

void UIPopups::ExplodeSmiles(float delay, const std::string& soundClip) {
    Explode(smiles.get(), false, delay, soundClip);
}

void UIPopups::ScaleTransition() {
    if (eng::RectTransform* shape = scaleTransition.get()) {
        eng::GameObject* go = &shape->gameObject();
        go->SetActive(true);
        eng::Transform& t = shape->transform();
        eng::Tween::Kill(&t);
        // The shape shrinks from 3 to 0.4 and grows back, 0.3 s each way. The flash below also
        // lasts 0.6 s (0.25 + 0.15 + 0.2) and is fully white from 0.25 to 0.4 s, which covers the
        // turn at 0.3 s.
        t.SetLocalScale(eng::Vec3{transitionMaxScale, 0.0f});
        auto s = eng::Tween::Sequence();
        s.Append(
            ui_tweens::ScaleTo(t, eng::Vec3{transitionMinScale, 0.0f}, 0.3f).SetEase(eng::Ease::OutSine));
        s.Append(ui_tweens::ScaleTo(t, eng::Vec3{transitionMaxScale, 0.0f}, 0.3f).SetEase(eng::Ease::InSine));
        s.AppendCallback([go] { go->SetActive(false); });
        s.SetIgnoreTimeScale().SetLink(*go);
    }
    if (eng::UiImage* flash = whiteFade.get()) {
        eng::Tween::Kill(flash);
        flash->color.a = 0.0f;
        auto s = eng::Tween::Sequence();
        s.Append(ui_tweens::FadeGraphic(*flash, 1.0f, 0.25f));
        s.AppendInterval(0.15f);
        s.Append(ui_tweens::FadeGraphic(*flash, 0.0f, 0.2f));
        s.SetIgnoreTimeScale().SetLink(flash->gameObject());
    }
}

void UIPopups::CoinPickup(int coins) {
    eng::CanvasGroup* counter = coinsPickup.get();
    if (!counter) return;
    // The counter still animating from the last pick-up: the new coins add to what it shows.
    const bool animating = coinsFade_.IsActive() || coinsFadeOut_.IsActive() || coinsPunch_.IsActive();
    // With 5 coins on show, picking up 3 gives "+8"; once the counter has finished, the same 3
    // give "+3". This must be worked out before the kills below, which end the tweens it asks
    // about.
    const int value = coins + (animating ? lastCoins : 0);
    lastCoins = value;
    if (auto* label = counter->GetComponentInChildren<eng::Text>(true))
        label->text = "+" + std::to_string(value);
    coinsFade_.Kill();
    coinsFadeOut_.Kill();
    coinsPunch_.Kill();
    coinsFade_ = ui_tweens::FadeGroup(*counter, 1.0f, 0.25f, false);
    // The delay is the 0.25 s fade-in plus one second at full strength, so the counter is gone
    // after 1.5 s.
    coinsFadeOut_ = ui_tweens::FadeGroup(*counter, 0.0f, 0.25f, false).SetDelay(1.0f + 0.25f);
    // A punch cut short can leave the scale off 1, and the next one would start from there.
    counter->transform().SetLocalScale(eng::Vec3{1.0f});
    coinsPunch_ = eng::DoPunchScale(counter->transform(), eng::Vec3{0.2f}, 0.7f, 3, 0.0f);
}
