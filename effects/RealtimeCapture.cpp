/*
 * Moves the capture camera to the asked pose, switches its object on for a single CaptureTool
 * render, then switches it off again.
 */
#include "effects/RealtimeCapture.h"

#include "effects/CaptureTool.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

eng::ImagePtr RealtimeCapture::CaptureTexture(const eng::Vec3& cameraPosition,
                                              const eng::Quat& cameraRotation, int height, int width) {
    // Cleared up front, so a call that returns null does not leave the previous capture's result
    // standing.
    lastCaptureRendered = false;
    eng::Camera* cam = captureCamera.get();
    if (!cam) {
        eng::log::Warning("RealtimeCapture '{}': no capture camera; nothing captured", name());
        return nullptr;
    }
    cam->gameObject().SetActive(true);
    cam->transform().SetPositionAndRotation(cameraPosition, cameraRotation);
    // Width goes first here, the reverse of this method's own parameters.
    eng::ImagePtr picture = CaptureTool::RenderCamera(*cam, width, height, &lastCaptureRendered);
    cam->gameObject().SetActive(false);
    return picture;
}
