#pragma once
// A sprite: a rectangle of an image with an optional 9-slice border, and the small value types the canvas
// shares (rectangles, the nine text/child alignments).
//
// Sprites are immutable once built and shared by pointer; the image they cut from may be shared by many
// sprites (an icon sheet, a font atlas). Main thread only.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace eng {

// An axis-aligned rectangle in canvas units: (x, y) is the minimum corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

// A screen rectangle in pixels (top-left origin), with intersection for nested clips.
struct ClipRectF {
    float x = 0, y = 0, width = 0, height = 0;
    ClipRectF Intersect(const ClipRectF& o) const;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// Nine-way alignment, upper row first (the order the editor lists them in).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// 0 = left, 0.5 = centre, 1 = right.
inline float AnchorX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
// 0 = top, 0.5 = middle, 1 = bottom (measured downwards).
inline float AnchorYDown(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

struct Sprite {
    std::string name;
    ImagePtr image;
    // The sprite's pixels inside the image (top-left origin, like the image rows).
    int x = 0, y = 0, width = 0, height = 0;
    // 9-slice border in pixels: left, bottom, right, top (the corners keep their size when the image
    // stretches).
    Vec4 border{0.0f};
    // Pixels per canvas unit at reference resolution (1: a 128-pixel sprite spans 128 canvas units).
    float pixelsPerUnit = 1.0f;

    // A sprite covering the whole image.
    static std::shared_ptr<Sprite> FromImage(ImagePtr image, std::string name = {}, Vec4 border = Vec4{0.0f});
    // Texture coordinates of the sprite's corners (u right, v down, as the image rows run).
    Vec2 uvMin() const;
    Vec2 uvMax() const;
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
