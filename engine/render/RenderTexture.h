#pragma once
// A render target a camera draws into: colour plus depth at a fixed size. After a camera renders into it, the
// renderer reads the pixels back into `image` (rows top-down, like every Image), so game code can sample a
// captured frame on the CPU (blur, snapshots) or draw it as a texture. Plain data; the GL objects live in the
// renderer and follow this object's lifetime. Main thread only.
#include <memory>

#include "engine/render/Image.h"

namespace eng {

struct RenderTexture {
    int width = 256;
    int height = 256;
    // Filled by the renderer after each render into this target (when readBack is on); its version grows.
    ImagePtr image = std::make_shared<Image>();
    bool readBack = true;
    // How many times something was rendered into it (0: never; a null renderer leaves it at 0).
    uint64_t renderCount = 0;

    RenderTexture() = default;
    RenderTexture(int w, int h) : width(w), height(h) {}
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace eng
