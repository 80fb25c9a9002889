#pragma once
// The ears of the scene: the audio system places the device's listener at this object's pose every frame.
// The most recently enabled listener hears; with several enabled at once the system warns once. Without any
// listener the device listener stays at the origin facing +Z. Main thread only.
#include "engine/scene/Component.h"

namespace eng {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
