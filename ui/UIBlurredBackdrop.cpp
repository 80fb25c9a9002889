/*
 * Renders the camera's view into a small image, blurs it and shows it through a UI image. Capture
 * runs on every enable and can be called again for a fresh picture; shown_ turns true only once
 * all steps have succeeded.
 */
#include "ui/UIBlurredBackdrop.h"

#include <algorithm>

#include "effects/CaptureTool.h"
#include "effects/ParallelGaussianBlur.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiImage.h"
#include "shooting/CameraManager.h"

void UIBlurredBackdrop::OnEnable() {
    Capture();
}

void UIBlurredBackdrop::Capture() {
    shown_ = false;
    eng::UiImage* target = image ? image.get() : GetComponent<eng::UiImage>();
    if (!target) return;
    // Hidden first, so each early return below leaves no stale picture visible.
    target->SetEnabled(false);
    eng::Camera* cam = nullptr;
    if (CameraManager* cm = CameraManager::instance) cam = cm->mainCamera.get();
    if (!cam) cam = eng::Camera::main();
    if (!blurOn || !cam) return;
    // A downscale below 1 counts as 1, and each side stays at least 8 pixels: 1920 at downscale 4
    // gives 480.
    const int scale = std::max(downscale, 1);
    const int w = std::max(eng::Screen::width() / scale, 8), h = std::max(eng::Screen::height() / scale, 8);
    bool rendered = false;
    eng::ImagePtr picture = CaptureTool::RenderCamera(*cam, w, h, &rendered);
    if (!rendered) return;
    picture->name = "Blurred level";
    picture->filterLinear = true;
    ParallelGaussianBlur::GaussianBlur(*picture, sigma);
    target->sprite = eng::Sprite::FromImage(picture, picture->name);
    target->color = eng::Color::White();
    target->SetEnabled(true);
    shown_ = true;
}
