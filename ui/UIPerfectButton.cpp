/*
 * Runs a button's attention animation as one looping sequence. PlayAnimation remembers the current
 * scale and builds the sequence; StopAnimation kills it and puts flare, flash and scale back.
 * isPlaying ties the two together: a second start must not record a scale that is in mid-bounce as
 * the resting one.
 */
#include "ui/UIPerfectButton.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "ui/MetaTweens.h"

namespace {

constexpr float kFlareRestX = -50.0f;

}  // namespace

void UIPerfectButton::Awake() {
    if (!button) button = GetComponentInChildren<eng::Button>(true);
    if (playOnAwake) PlayAnimation(true);
}

void UIPerfectButton::OnDestroy() {
    sequence.Kill();
}

bool UIPerfectButton::interactable() const {
    const eng::Button* b = button.get();
    return b && b->interactable;
}

void UIPerfectButton::PlayAnimation(bool enableInteractable) {
    if (enableInteractable)
        if (eng::Button* b = button.get()) b->interactable = true;
    if (isPlaying) return;
    isPlaying = true;
    if (eng::UiImage* f = flare.get()) f->gameObject().SetActive(true);
    lastScale = transform().localScale();

    sequence = eng::Tween::Sequence();
    auto* rect = GetComponent<eng::RectTransform>();
    if (eng::UiImage* f = flare.get())
        if (auto* flareRect = f->gameObject().GetComponent<eng::RectTransform>()) {
            // The flare travels from its current x to 50 units past the button's width: for a
            // width of 400 it ends at 450.
            const float width = rect ? rect->sizeDelta.x : 0.0f;
            eng::WeakRef<eng::RectTransform> fr(flareRect);
            sequence.Insert(0.0f, eng::Tween::To([fr] { return fr ? fr->anchoredPosition.x : 0.0f; },
                                                 [fr](float x) {
                                                     if (fr) fr->anchoredPosition.x = x;
                                                 },
                                                 width + 50.0f, blinkDuration));
        }
    // Two yoyo loops take the flash to flashFade and back, so with the defaults it runs from 0.2 s
    // to 0.6 s.
    if (eng::UiImage* fl = flash.get())
        sequence.Insert(flashStartTime,
                        meta_tweens::Fade(fl, flashFade, flashDuration).SetLoops(2, eng::LoopType::Yoyo));
    sequence.Insert(scaleStartTime,
                    eng::DoPunchScale(transform(), lastScale * scale, scaleDuration, 3, 1.0f));
    // The pause follows the longest part. With the defaults the bounce ends at 0.25 + 1.0 = 1.25
    // s, so the cycle repeats after 2.25 s.
    sequence.AppendInterval(delay);
    sequence.SetLoops(-1, eng::LoopType::Restart).SetUpdate(eng::UpdateType::Real).SetLink(*this);
}

void UIPerfectButton::StopAnimation(bool disableInteractable) {
    if (disableInteractable)
        if (eng::Button* b = button.get()) b->interactable = false;
    if (!isPlaying) return;
    isPlaying = false;
    // Killed before the values are reset, or the running tweens could overwrite them.
    sequence.Kill();
    if (eng::UiImage* fl = flash.get()) fl->color.a = 0.0f;
    if (eng::UiImage* f = flare.get())
        if (auto* r = f->gameObject().GetComponent<eng::RectTransform>()) r->anchoredPosition.x = kFlareRestX;
    transform().SetLocalScale(lastScale);
}

void UIPerfectButton::Restart() {
    // The stop has to come first, because PlayAnimation ignores a button that is already playing.
    StopAnimation(true);
    PlayAnimation(true);
}
