#pragma once
// The start scene's loading bar: loads the game scene asynchronously and shows the progress on a slider.
//
// The routine keeps a bar value t. Every frame, while t is behind the load (the load's progress p runs 0 to
// 0.9, 0.9 meaning "loaded, waiting for activation"), t grows by the frame's time step, but never past
// p / 0.9, so the bar cannot run ahead of the real load. Past half way, while the privacy-consent answer is
// not settled, it waits one extra frame per step. Activation of the loaded scene is held back until t >= 1
// at the start of a step, so the bar takes at least one second even when the load is instant.
//
// The consent status and the support page belong to the publisher kit, which plugs in through the two
// hooks below: per loading bar, or class-wide (the kit's start-up installs those, before any scene, so the
// shipped start scene asks the real kit). With neither, consent counts as settled and a support request is
// logged. Main thread only; the routine ends with the component (the start scene is unloaded when the game
// scene activates).
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Slider;
class Button;
class AsyncOperation;
}  // namespace eng

class Loading : public eng::Component {
public:
    // The loading bar (scene data); the routine runs without one.
    eng::WeakRef<eng::Slider> loadingBar;
    // The build index of the game scene.
    int sceneToLoad = 1;
    // The start scene's support control (scene data; optional): a click calls ShowSupport.
    eng::WeakRef<eng::Button> supportButton;

    // True once the privacy-consent status is settled. Null means settled.
    std::function<bool()> consentSettled;
    // Opens the publisher kit's support page with the given argument. Null logs the request instead.
    std::function<void(const std::string&)> openSupport;
    // Class-wide fallbacks of the two hooks for every loading bar that sets none (the kit's start-up).
    static std::function<bool()> kitConsentSettled;
    static std::function<void(const std::string&)> kitOpenSupport;

    // Bound to the support control of the start scene.
    void ShowSupport();

    // The bar value t (0 to 1) and the load being waited for (null before Start or when the load failed).
    float barValue() const { return t_; }
    const std::shared_ptr<eng::AsyncOperation>& operation() const { return operation_; }

    void Awake() override;
    void Start() override;

private:
    eng::Routine LoadRoutine();
    bool ConsentSettled() const;

    float t_ = 0.0f;
    std::shared_ptr<eng::AsyncOperation> operation_;
};
