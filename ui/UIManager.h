#pragma once
// The registry of the interface's screens: one per scene, on the main canvas.
//
// `modules` lists every screen of the scene (set in data, in the order the scene lists them). Code finds a
// screen by class each time it needs it — GetModule<UIGame>() — instead of keeping a pointer: the first
// listed module that is a T (or derives from it) answers, or the first whose object also has the given name.
// Null when there is no registry in the scene or no such module; callers that cannot do without the screen
// simply skip their work then.
//
// When created it also sets how long a button must have been in view before a press on it counts
// (kPressableAfterShown): a tap that lands in the instant a screen appears under the finger (the fail screen
// after a missed shot, a gift after a win) was aimed at what was there before and presses nothing.
//
// Lifetime: `instance` is set when the component is created and cleared when it is destroyed. Main thread.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "ui/UIScreen.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

class UIManager : public Core::Singleton<UIManager> {
public:
    // Seconds of real time (a reaction time): a press on a button in view for less does not count.
    static constexpr float kPressableAfterShown = 0.3f;

    // Accumulated step time of ContinuousTaptic, seconds.
    static float tapticCurrentTime;

    eng::WeakRef<eng::Canvas> mainCanvas;
    eng::WeakRef<eng::RectTransform> mainCanvasRect;
    std::vector<eng::WeakRef<UIScreen>> modules;

    template <class T>
    static T* GetModule() {
        return instance ? instance->GetModuleDirect<T>() : nullptr;
    }
    template <class T>
    static T* GetModule(const std::string& moduleName) {
        return instance ? instance->GetModuleDirect<T>(moduleName) : nullptr;
    }
    template <class T>
    T* GetModuleDirect() const {
        for (const auto& m : modules)
            if (T* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetModuleDirect(const std::string& moduleName) const {
        for (const auto& m : modules)
            if (T* t = dynamic_cast<T*>(m.get()); t && m->gameObject().name() == moduleName) return t;
        return nullptr;
    }

    // Called on every step of a running animation (a filling bar): adds the engine's fixed physics step to
    // tapticCurrentTime and, once the total passes `delay`, sends a light haptic pulse, calls `onTaptic` and
    // starts counting again from 0.
    static void ContinuousTaptic(float delay, const std::function<void()>& onTaptic = nullptr);

    // The main canvas point (its rectangle's own space, canvas units, y up) under a screen point given in
    // Input's bottom-left pixels; zero without a laid-out canvas rectangle.
    eng::Vec2 ScreenToCanvasPoint(eng::Vec2 bottomLeftScreen) const;

    void Awake() override;
};
