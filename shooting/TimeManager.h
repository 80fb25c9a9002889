#pragma once
// The one place that changes the game's time scale: pause and resume, the bullet time's slow motion and the
// return to normal speed.
//
// The state is class-wide, so the operations work before (and between) scenes; the change notification goes
// to the current scene's instance only. An animated change runs on real time, so it keeps its pace while the
// game clock is slowed, and it can be completed early: it jumps to its end value and runs its completion
// step.
//
// A restart sets a changed scale back to 1 (the hub's class-wide onPreRestart, before its onRestart): the
// first change away from normal subscribes that reset, once per process, so the hub below never names the
// time scale.
#include <functional>

#include "core/Singleton.h"
#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

class TimeManager : public Core::Singleton<TimeManager> {
public:
    // The scale is, or is heading, away from normal.
    static bool isTimeScaleChanged;
    // The scale to restore after a pause.
    static float previousTimeScale;
    // The running animated change, or none.
    static eng::TweenHandle SlowmotionTween;

    // Raised with the new target scale on every change.
    eng::Event<float> onTimeScaleChanged;

    // Instant change.
    static void SetTimescale(float timeScale);
    // Animated change over `duration` seconds of real time, shaped by a curve or an ease.
    static void PlaySlowmotion(float endValue, float duration, const eng::AnimationCurve& curve,
                               std::function<void()> onComplete = nullptr);
    static void PlaySlowmotion(float endValue, float duration, eng::Ease ease,
                               std::function<void()> onComplete = nullptr);

    static float CurrentScale();

private:
    static void Animate(float endValue, float duration, std::function<void(eng::TweenHandle&)> shape,
                        std::function<void()> onComplete);
    static void Notify(float value);
    static void SetEngineScale(float value);
    // Makes sure the hub's restart resets a changed scale (subscribes once per process).
    static void ResetOnRestart();
};
