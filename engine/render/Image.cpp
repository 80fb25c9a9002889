/*
 * Stores pixels as bytes while callers work in float colours: writes are clamped and rounded to
 * 0..255, reads divide by 255, and a write outside the picture changes neither the pixels nor the
 * version.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Clamping first keeps the cast in range: 1.7 gives 255, and 0.5 gives 127.5, which lround takes
// up to 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // Widened before multiplying, so a large picture's byte count can't overflow int.
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    Fill(fill);
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

void Image::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    rgba[i] = ToByte(c.r);
    rgba[i + 1] = ToByte(c.g);
    rgba[i + 2] = ToByte(c.b);
    rgba[i + 3] = ToByte(c.a);
    ++version;
}

void Image::Fill(const Color& c) {
    const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        std::copy(px, px + 4, rgba.begin() + static_cast<long>(i));
    ++version;
}

}  // namespace eng
