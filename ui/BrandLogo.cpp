/*
 * Paints two square sprites pixel by pixel from distances to simple shapes. For each pixel a shape
 * gives a signed distance, Cover turns it into an opacity and Over blends the colour onto what is
 * already there, so shapes painted later lie on top. Each sprite is kept in a function static and
 * returned as it is by later calls.
 */
#include "ui/BrandLogo.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"

namespace {
using eng::Color;
using eng::Vec2;

// Distance from p to the segment ab.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    // The projection is clamped to the segment, which gives strokes round ends. The points a and b
    // must differ, or the division is by zero.
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Coverage of a shape whose signed distance is d (negative inside), anti-aliased over one pixel.
float Cover(float d) {
    // A pixel centre right on the edge gets 0.5, one half a pixel inside gets 1 and one half a
    // pixel outside gets 0.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Colours are not premultiplied, so the mix is divided by the resulting alpha: white at coverage
// 0.5 over clear stays pure white with alpha 0.5. The early return avoids dividing by zero when
// both are transparent.
Color Over(const Color& dst, const Color& src, float coverage) {
    const float a = src.a * coverage;
    const float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return Color::Clear();
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA};
}
}  // namespace

eng::SpritePtr BrandLogo::Sprite() {
    static eng::SpritePtr sprite;
    if (sprite) return sprite;
    auto image = std::make_shared<eng::Image>(kSize, kSize);
    image->name = "slowshot_logo";
    const Color outline{0.09f, 0.11f, 0.18f, 1.0f};
    const Color disc{0.16f, 0.27f, 0.55f, 1.0f};
    const Color yellow{1.0f, 0.78f, 0.16f, 1.0f};
    const Color white = Color::White();
    const Vec2 c{kSize * 0.5f, kSize * 0.5f};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Sampled at the pixel's centre, which keeps the drawing symmetrical about c.
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float r = glm::length(p - c);
            Color px = Color::Clear();
            px = Over(px, outline, Cover(r - 122.0f));  // outer rim
            // Covers the rim colour up to radius 112, leaving a band 10 pixels wide.
            px = Over(px, disc, Cover(r - 112.0f));
            // A band 6 to either side of radius 78, so from 72 to 84.
            px = Over(px, white, Cover(std::abs(r - 78.0f) - 6.0f));  // crosshair ring
            // Crosshair ticks, broken in the middle where the bullet flies.
            for (Vec2 d : {Vec2{0, -1}, Vec2{0, 1}, Vec2{-1, 0}, Vec2{1, 0}})
                px = Over(px, white, Cover(SegmentDistance(p, c + d * 56.0f, c + d * 100.0f) - 5.0f));
            // Speed streaks behind the bullet (it flies to the upper right).
            const Vec2 dir = glm::normalize(Vec2{1.0f, -0.55f});
            // dir turned by a right angle; it spaces the three streaks 20 pixels apart.
            const Vec2 side{-dir.y, dir.x};
            for (int i = -1; i <= 1; ++i) {
                // The middle streak starts 96 behind the centre, the outer two 78; all end at 30.
                const Vec2 a = c - dir * (96.0f - std::abs(i) * 18.0f) + side * (i * 20.0f);
                const Vec2 b = c - dir * 30.0f + side * (i * 20.0f);
                px = Over(px, Color{1.0f, 1.0f, 1.0f, 0.75f}, Cover(SegmentDistance(p, a, b) - 4.0f));
            }
            // The bullet: a capsule with a rounded nose, outlined.
            const float body = SegmentDistance(p, c - dir * 26.0f, c + dir * 30.0f) - 17.0f;
            // The same capsule grown by 6 goes down first, so the yellow body leaves an outline
            // around itself.
            px = Over(px, outline, Cover(body - 6.0f));
            px = Over(px, yellow, Cover(body));
            // The highlight sits 7 to one side with a radius of 4, reaching 11 of the body's 17,
            // so it stays within the yellow.
            px = Over(
                px, Color{1.0f, 0.93f, 0.6f, 1.0f},
                Cover(SegmentDistance(p, c - dir * 16.0f + side * -7.0f, c + dir * 22.0f + side * -7.0f) -
                      4.0f));
            image->SetPixel(x, y, px);
        }
    }
    image->MarkChanged();
    sprite = eng::Sprite::FromImage(image, "slowshot_logo");
    return sprite;
}

// A white square with a round transparent hole in the middle, the inverse of a disc.
eng::SpritePtr BrandLogo::Iris() {
    static eng::SpritePtr sprite;
    if (sprite) return sprite;
    auto image = std::make_shared<eng::Image>(kSize, kSize);
    image->name = "slowshot_iris";
    const Vec2 c{kSize * 0.5f, kSize * 0.5f};
    // 128 * 0.65 gives a radius of 83.2 pixels.
    const float hole = kSize * 0.5f * kIrisHole;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float r = glm::length(Vec2{x + 0.5f, y + 0.5f} - c);
            // The distance is negated, so alpha is 0 at the centre, 0.5 at the hole's edge and 1
            // out to the corners.
            image->SetPixel(x, y, Color{1.0f, 1.0f, 1.0f, Cover(hole - r)});
        }
    image->MarkChanged();
    sprite = eng::Sprite::FromImage(image, "slowshot_iris");
    return sprite;
}
