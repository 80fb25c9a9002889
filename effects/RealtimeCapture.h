#pragma once
// Pictures of the scene from any camera pose: a camera kept switched off between captures is placed, turned
// on, rendered once into a new target of the asked size and switched off again; the picture comes back as a
// new CPU-side RGBA image (CaptureTool). Headless runs without graphics get a clear picture of the right
// size. One per scene (a scene singleton). Main thread only.
#include "core/Singleton.h"
#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/scene/Object.h"

namespace eng {
class Camera;
}

class RealtimeCapture : public Core::Singleton<RealtimeCapture> {
public:
    eng::WeakRef<eng::Camera> captureCamera;

    // A new picture width wide and height high (height comes first, as the callers have always passed it);
    // null without a capture camera. `lastCaptureRendered` tells whether anything was drawn into it.
    eng::ImagePtr CaptureTexture(const eng::Vec3& cameraPosition, const eng::Quat& cameraRotation, int height,
                                 int width);
    bool lastCaptureRendered = false;
};
