#pragma once
// Copies what a camera last rendered into a render target out to a new CPU-side picture (RGBA8, rows
// top-down, like every engine image), and renders a camera into a fresh target once. Nothing here changes
// which target any camera draws to once it returns: the camera's own target is put back after the render.
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"

namespace eng {
class Camera;
}

class CaptureTool {
public:
    // A new picture of rTex's size holding its last read-back pixels; a clear picture of that size when the
    // target was never rendered into (no graphics context) or was not read back.
    static eng::ImagePtr RenderTextureToTexture2D(const eng::RenderTexture& rTex);

    // Renders `camera` once into a new width × height target and copies it out (see above); the camera's
    // previous target is restored. `rendered` tells whether anything was drawn.
    static eng::ImagePtr RenderCamera(eng::Camera& camera, int width, int height, bool* rendered = nullptr);
};
