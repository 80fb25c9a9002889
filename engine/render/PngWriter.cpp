// The one translation unit that compiles stb_image_write (never link Debian's libstb as well).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

bool SavePng(const Image& image, const std::string& path) {
    if (image.empty() ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        log::Error("SavePng {}: the image is empty or short of pixels; no file written", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log::Error("SavePng {}: the file cannot be written; no screenshot saved", path);
        return false;
    }
    return true;
}

}  // namespace eng
