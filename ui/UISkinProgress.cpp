/*
 * Keeps the skin meter's value and moves its displays towards it. InitializeProgress sets the
 * start, the step and the skin, and has to run before ProgressNext so that the completion event
 * carries the right skin. ProgressNext changes and saves the value first, then lets the fill, the
 * slider or both catch up. Either display may be missing; the percentage text follows whichever
 * moves.
 */
#include "ui/UISkinProgress.h"

#include <cmath>

#include "core/AudioHandler.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/tween/Tween.h"
#include "ui/UIManager.h"

void UISkinProgress::ShowPercent(float value) {
    if (eng::Text* t = itemProgress.get())
        t->text = std::to_string(static_cast<int>(value * 100.0f + 1e-3f)) + "%";  // 0.53 shows 53 %, not 52
}

// A missing start falls back to the saved value, 0 if none was saved; a missing step keeps the
// current progressValue. The skin is kept as a raw pointer and handed out on completion, so it
// must outlive the running step.
void UISkinProgress::InitializeProgress(std::optional<float> startProgress,
                                        std::optional<float> progressPerMove, ISkin* skin,
                                        std::optional<float> skinScale) {
    const float start = startProgress ? *startProgress : eng::Prefs::GetFloat(kProgressKey, 0.0f);
    if (progressPerMove) progressValue = *progressPerMove;
    itemProgressValue = start;
    // A step still running would go on writing its own values over the new start.
    fillTween_.Kill();
    sliderTween_.Kill();
    if (eng::UiImage* fill = itemFill.get()) fill->fillAmount = start;
    if (eng::Slider* slider = itemSliderFill.get()) slider->SetValue(start, false);
    if (eng::UiImage* icon = itemIcon.get()) {
        icon->sprite = skin ? skin->GetProgressIcon() : nullptr;
        icon->transform().SetLocalScale(eng::Vec3{skinScale ? *skinScale : 1.0f});
    }
    currentSkin = skin;
    ShowPercent(start);
}

void UISkinProgress::ProgressNext(float time, bool speedBased) {
    // The sum is not capped: 0.9 + 0.2 is kept and saved as 1.1, while the tweens below stop at 1.
    itemProgressValue += progressValue;
    eng::Prefs::SetFloat(kProgressKey, itemProgressValue);
    const float target = itemProgressValue;
    // The callbacks hold weak references, because the meter or a display may be destroyed while a
    // tween runs.
    eng::WeakRef<UISkinProgress> self(this);
    // The first display that moves reports the completion when it arrives; with none, it is reported now.
    bool completionPlaced = false;
    auto onArrive = [self] {
        if (self && self->itemProgressValue >= 1.0f) self->onProgressComplete.Raise(self->currentSkin);
    };
    // Shared by both displays, so with a fill and a slider it runs for each of them on every
    // update.
    auto onStep = [self](float shown) {
        if (!self) return;
        self->ShowPercent(shown);
        UIManager::ContinuousTaptic(0.1f, [] {
            if (AudioHandler::instance) AudioHandler::instance->PlayClip("UI_skin_progress");
        });
    };
    if (eng::UiImage* fill = itemFill.get()) {
        eng::WeakRef<eng::UiImage> f(fill);
        fillTween_ = eng::Tween::To([f] { return f ? f->fillAmount : 0.0f; },
                                    [f, onStep](float v) {
                                        if (!f) return;
                                        f->fillAmount = v;
                                        onStep(v);
                                    },
                                    std::min(target, 1.0f), time)
                         .SetEase(eng::Ease::Linear)
                         .SetSpeedBased(speedBased)
                         .SetUpdate(eng::UpdateType::Real)
                         .SetLink(*this)
                         .OnComplete(onArrive);
        completionPlaced = true;
    }
    if (eng::Slider* slider = itemSliderFill.get()) {
        eng::WeakRef<eng::Slider> s(slider);
        auto tween = eng::Tween::To([s] { return s ? s->value : 0.0f; },
                                    [s, onStep](float v) {
                                        if (!s) return;
                                        s->SetValue(v, false);
                                        onStep(v);
                                    },
                                    std::min(target, 1.0f), time)
                         .SetEase(eng::Ease::Linear)
                         .SetSpeedBased(speedBased)
                         .SetUpdate(eng::UpdateType::Real)
                         .SetLink(*this);
        // With a fill present the slider stays silent on arrival; otherwise the completion would
        // be raised twice.
        if (!completionPlaced) tween.OnComplete(onArrive);
        sliderTween_ = tween;
        completionPlaced = true;
    }
    if (!completionPlaced) {
        ShowPercent(target);
        onArrive();
    }
}
