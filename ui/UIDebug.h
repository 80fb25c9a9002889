#pragma once
// The debug screen (shown only with Settings::isDebug): the key Q hides and shows the interface while a
// level runs; a grayscale switch turns the main camera off and shows a black-and-white group. The camera and
// its listener live in the game scene, outside the interface template: unless data names them, the switch
// takes the scene's main camera (and the listener on it) the first time it is used. Main thread.
#include "engine/scene/Object.h"
#include "ui/UIScreen.h"

namespace eng {
class AudioListener;
class Button;
class Camera;
class GameObject;
}  // namespace eng

class UIDebug : public UIScreen {
public:
    eng::WeakRef<eng::Camera> mainCamera;
    eng::WeakRef<eng::AudioListener> mainListener;
    eng::WeakRef<eng::GameObject> BlackAndWhiteGroup;
    eng::WeakRef<eng::Button> grayscaleButton;
    bool UIHiden = false;
    bool grayscaleEnabled = false;

    void HideUI();
    void SetGrayscale();

    void Awake() override;
    void Update() override;
};
