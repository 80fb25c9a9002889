#include "shooting/TimeManager.h"

#include "core/User.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tween.h"

bool TimeManager::isTimeScaleChanged = false;
float TimeManager::previousTimeScale = 1.0f;
eng::TweenHandle TimeManager::SlowmotionTween;

float TimeManager::CurrentScale() {
    eng::Engine* e = eng::Engine::TryCurrent();
    return e ? e->time().timeScale() : 1.0f;
}

void TimeManager::SetEngineScale(float value) {
    if (eng::Engine* e = eng::Engine::TryCurrent()) e->time().SetTimeScale(value);
}

void TimeManager::Notify(float value) {
    if (instance) instance->onTimeScaleChanged.Raise(value);
}

void TimeManager::ResetOnRestart() {
    // Class-wide on both ends: the connection lasts as long as the process.
    static const eng::Connection reset = User::onPreRestart.Subscribe([] {
        if (isTimeScaleChanged) SetTimescale(1.0f);
    });
}

void TimeManager::SetTimescale(float timeScale) {
    // A running slow motion is completed first, so the scale to restore after a pause is the one the slow
    // motion was heading for, not a value caught halfway through it.
    if (isTimeScaleChanged && SlowmotionTween.IsActive()) SlowmotionTween.Complete();
    SlowmotionTween = {};
    previousTimeScale = CurrentScale();
    isTimeScaleChanged = timeScale != 1.0f;
    if (isTimeScaleChanged) ResetOnRestart();
    SetEngineScale(timeScale);
    Notify(timeScale);
}

void TimeManager::PlaySlowmotion(float endValue, float duration, const eng::AnimationCurve& curve,
                                 std::function<void()> onComplete) {
    previousTimeScale = CurrentScale();
    Animate(
        endValue, duration, [&curve](eng::TweenHandle& t) { t.SetEase(curve); }, std::move(onComplete));
}

void TimeManager::PlaySlowmotion(float endValue, float duration, eng::Ease ease,
                                 std::function<void()> onComplete) {
    previousTimeScale = endValue;
    Animate(
        endValue, duration, [ease](eng::TweenHandle& t) { t.SetEase(ease); }, std::move(onComplete));
}

void TimeManager::Animate(float endValue, float duration, std::function<void(eng::TweenHandle&)> shape,
                          std::function<void()> onComplete) {
    SetEngineScale(1.0f);
    isTimeScaleChanged = true;
    ResetOnRestart();
    Notify(endValue);
    // Completing the older change sets the scale to its end value: a change started while another runs
    // begins from there.
    if (SlowmotionTween.IsActive()) SlowmotionTween.Complete();
    SlowmotionTween = {};
    if (duration <= 0.0f) {
        SetEngineScale(endValue);
        return;
    }
    eng::TweenHandle t =
        eng::Tween::To([] { return CurrentScale(); }, [](float v) { SetEngineScale(v); }, endValue, duration);
    if (!t.IsActive()) {
        // No tween engine in this process: the change happens at once.
        SetEngineScale(endValue);
        if (CurrentScale() == 1.0f) isTimeScaleChanged = false;
        if (onComplete) onComplete();
        return;
    }
    shape(t);
    t.SetIgnoreTimeScale(true).OnComplete([done = std::move(onComplete)] {
        if (CurrentScale() == 1.0f) isTimeScaleChanged = false;
        if (done) done();
    });
    SlowmotionTween = t;
}
