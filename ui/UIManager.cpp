/*
 * Completes the main canvas references when created, then offers paced haptic pulses and a
 * conversion from screen to canvas points. Awake keeps references that are already set and looks
 * on its own object for missing ones; ScreenToCanvasPoint relies on that rectangle.
 * ContinuousTaptic counts in one static total, so callers running together share a single rhythm.
 */
#include "ui/UIManager.h"

#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

float UIManager::tapticCurrentTime = 0.0f;

void UIManager::Awake() {
    Singleton::Awake();
    if (!mainCanvas) mainCanvas = GetComponent<eng::Canvas>();
    if (!mainCanvasRect) mainCanvasRect = GetComponent<eng::RectTransform>();
    if (eng::UiSystem* ui = eng::UiSystem::Current()) ui->pressableAfterShown = kPressableAfterShown;
}

void UIManager::ContinuousTaptic(float delay, const std::function<void()>& onTaptic) {
    eng::Engine* engine = eng::Engine::TryCurrent();
    if (!engine) return;
    // The physics step, not the frame time: the pulses keep one rhythm whatever the frame rate.
    tapticCurrentTime += engine->time().fixedDeltaTime();
    if (tapticCurrentTime <= delay) return;
    if (eng::Haptics* haptics = engine->GetModule<eng::Haptics>()) haptics->Light();
    if (onTaptic) onTaptic();
    tapticCurrentTime = 0.0f;
}

eng::Vec2 UIManager::ScreenToCanvasPoint(eng::Vec2 bottomLeftScreen) const {
    eng::RectTransform* rect = mainCanvasRect.get();
    if (!rect) return eng::Vec2{0.0f};
    eng::UiSystem* ui = eng::UiSystem::Current();
    const float height = ui ? ui->screenSize().y : 0.0f;
    // Flips y for ScreenToLocal: on a screen 1920 high, 100 from the bottom becomes 1820 from the
    // top.
    const eng::Vec2 topLeft{bottomLeftScreen.x, height - bottomLeftScreen.y};
    eng::Vec2 local{0.0f};
    if (!rect->ScreenToLocal(topLeft, local)) return eng::Vec2{0.0f};
    return local;
}
