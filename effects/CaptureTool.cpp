/*
 * Reads a render target's pixels back into a fresh image, and can render a camera into a temporary
 * target to get them.
 */
#include "effects/CaptureTool.h"

#include <algorithm>
#include <memory>

#include "engine/render/Camera.h"

eng::ImagePtr CaptureTool::RenderTextureToTexture2D(const eng::RenderTexture& rTex) {
    const int w = std::max(rTex.width, 1), h = std::max(rTex.height, 1);
    auto out = std::make_shared<eng::Image>(w, h, eng::Color::Clear());
    const eng::Image* src = rTex.image.get();
    // The size checks keep the copied pixel array in step with the new image's width and height;
    // on a mismatch the image stays clear.
    if (rTex.renderCount > 0 && src && src->width == w && src->height == h &&
        src->rgba.size() == out->rgba.size())
        out->rgba = src->rgba;
    out->MarkChanged();
    return out;
}

eng::ImagePtr CaptureTool::RenderCamera(eng::Camera& camera, int width, int height, bool* rendered) {
    auto target = std::make_shared<eng::RenderTexture>(std::max(width, 1), std::max(height, 1));
    target->readBack = true;
    eng::RenderTexturePtr previous = camera.targetTexture;
    // The target is swapped only around Render, so the camera's own one must go back before
    // returning.
    camera.targetTexture = target;
    camera.Render();
    camera.targetTexture = std::move(previous);
    if (rendered) *rendered = target->renderCount > 0;
    return RenderTextureToTexture2D(*target);
}
