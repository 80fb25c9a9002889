#pragma once
// A CPU-side RGBA8 image: textures, font atlases, sprites and read-back frames all use it. Rows run from the
// top of the picture down. `version` grows with every change so the renderer knows when to upload again.
// Plain data; not thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct Image {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    uint64_t version = 0;
    // Texture sampling hints for the renderer.
    bool filterLinear = true;
    bool repeat = false;

    Image() = default;
    Image(int w, int h, Color fill = Color::Clear());
    bool empty() const { return width <= 0 || height <= 0; }
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    void Fill(const Color& c);
    void MarkChanged() { ++version; }
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace eng
