/*
 * Builds whole-image sprites, converts pixel rectangles to texture coordinates and intersects clip
 * rectangles.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

namespace eng {

std::shared_ptr<Sprite> Sprite::FromImage(ImagePtr image, std::string name, Vec4 border) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size must be read before the pointer is moved from below; a null image leaves it at
    // zero.
    if (image) {
        s->width = image->width;
        s->height = image->height;
    }
    s->image = std::move(image);
    s->border = border;
    return s;
}

Vec2 Sprite::uvMin() const {
    if (!image || image->empty()) return {0, 0};
    return {static_cast<float>(x) / static_cast<float>(image->width),
            static_cast<float>(y) / static_cast<float>(image->height)};
}

Vec2 Sprite::uvMax() const {
    // Without pixels the pair spans 0 to 1, which also avoids dividing by zero.
    if (!image || image->empty()) return {1, 1};
    return {static_cast<float>(x + width) / static_cast<float>(image->width),
            static_cast<float>(y + height) / static_cast<float>(image->height)};
}

}  // namespace eng

namespace eng {

ClipRectF ClipRectF::Intersect(const ClipRectF& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    // Disjoint inputs give zero size, not a negative one: spans 0 to 10 and 20 to 25 yield width 0
    // at 20.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace eng
