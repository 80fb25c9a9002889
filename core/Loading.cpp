/*
 * Runs the start scene's load as a coroutine that begins in Start, moves the slider frame by frame
 * and finally releases the loaded scene; the support button and the consent test go through
 * replaceable hooks.
 */
#include "core/Loading.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

namespace {
// Progress of a prepared scene that waits for activation.
constexpr float kPreparedProgress = 0.9f;
}  // namespace

std::function<bool()> Loading::kitConsentSettled;
std::function<void(const std::string&)> Loading::kitOpenSupport;

// The hook of this loading bar wins over the class-wide one.
bool Loading::ConsentSettled() const {
    if (consentSettled) return consentSettled();
    if (kitConsentSettled) return kitConsentSettled();
    return true;
}

void Loading::Awake() {
    if (eng::Button* b = supportButton.get()) b->onClick.Subscribe(this, &Loading::ShowSupport);
}

void Loading::Start() {
    StartRoutine(LoadRoutine());
}

eng::Routine Loading::LoadRoutine() {
    eng::Engine* engine = world().engine();
    if (!engine) {
        eng::log::Error("Loading: the start scene runs outside an engine; the game scene is not loaded");
        co_return;
    }
    operation_ = engine->scenes().LoadSceneAsync(sceneToLoad);
    if (!operation_) {
        eng::log::Error("Loading: scene {} cannot be loaded; the loading bar stays where it is", sceneToLoad);
        co_return;
    }
    // Set before the first wait, so that a quick load cannot activate the scene ahead of the bar.
    operation_->allowSceneActivation = false;
    t_ = 0.0f;
    while (true) {
        // Tested before the step, so a full bar stays up for a frame before activation.
        if (t_ >= 1.0f) {
            operation_->allowSceneActivation = true;
            co_return;
        }
        // A progress of 0.45 gives a target of 0.5.
        const float target = operation_->progress() / kPreparedProgress;
        if (t_ < target) t_ = std::min(t_ + world().time().deltaTime(), target);
        // Unsettled consent only slows the bar; it does not stop the load from finishing.
        if (t_ > 0.5f && !ConsentSettled()) co_await eng::NextFrame();
        if (eng::Slider* bar = loadingBar.get()) bar->SetValue(t_);
        co_await eng::NextFrame();
    }
}

void Loading::ShowSupport() {
    if (openSupport) {
        openSupport("");
        return;
    }
    if (kitOpenSupport) {
        kitOpenSupport("");
        return;
    }
    eng::log::Info("Loading: the support page was asked for, but no publisher kit is connected");
}
