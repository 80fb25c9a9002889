/*
 * Flips two independent switches, one from a key polled in Update and one from a button. Hiding
 * goes through the CanvasGroup of each screen and leaves the objects active, so this screen can
 * hide itself and still hear the key that brings everything back. The grayscale switch looks up
 * what it needs on use and keeps it for the next press.
 */
#include "ui/UIDebug.h"

#include "core/User.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "shooting/CameraManager.h"
#include "ui/UIGame.h"
#include "ui/UIManager.h"
#include "ui/UIStart.h"

namespace {
// Alpha alone would leave an unseen screen catching touches, so input and raycasts go with it. A
// missing screen, or one without a CanvasGroup, is left alone.
void SetVisible(UIScreen* screen, bool visible) {
    if (!screen) return;
    if (auto* g = screen->GetComponent<eng::CanvasGroup>()) {
        g->alpha = visible ? 1.0f : 0.0f;
        g->interactable = visible;
        g->blocksRaycasts = visible;
    }
}
}  // namespace

void UIDebug::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = grayscaleButton.get()) b->onClick.Subscribe(this, &UIDebug::SetGrayscale);
}

void UIDebug::Update() {
    eng::Input* input = eng::Input::Current();
    if (input && input->GetKeyDown(eng::kDebugKey)) HideUI();
}

void UIDebug::HideUI() {
    if (!User::instance || !User::instance->gameIsRunning()) return;
    UIHiden = !UIHiden;
    SetVisible(UIManager::GetModule<UIGame>(), !UIHiden);
    SetVisible(this, !UIHiden);
    SetVisible(UIManager::GetModule<UIStart>(), !UIHiden);
}

void UIDebug::SetGrayscale() {
    if (!mainCamera) {
        eng::Camera* cam = CameraManager::instance ? CameraManager::instance->mainCamera.get() : nullptr;
        mainCamera = cam ? cam : eng::Camera::main();
    }
    if (!mainListener)
        if (eng::Camera* cam = mainCamera.get()) mainListener = cam->GetComponent<eng::AudioListener>();
    grayscaleEnabled = !grayscaleEnabled;
    // The camera and its listener take the opposite state of the group, so one side is on while
    // the other is off.
    if (eng::Camera* cam = mainCamera.get()) cam->SetEnabled(!grayscaleEnabled);
    if (eng::AudioListener* listener = mainListener.get()) listener->SetEnabled(!grayscaleEnabled);
    if (eng::GameObject* group = BlackAndWhiteGroup.get()) group->SetActive(grayscaleEnabled);
}
