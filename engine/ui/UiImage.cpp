/*
 * Turns an image element into triangles for the canvas mesh, and reports or applies the sprite's
 * natural size for layout. Populate settles the rectangle and tint once, then either emits a
 * single quad or hands both to the nine-slice or partial-fill helper, which append to the same
 * builder. Canvas y runs up while image rows run down, so every path pairs the rectangle's bottom
 * with the high v. Without a sprite, texture coordinates span 0 to 1.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

Vec2 LerpV(Vec2 a, Vec2 b, Vec2 t) {
    return a + (b - a) * t;
}

// Sprite uv at normalised rectangle position t (t.y up).
Vec2 UvAt(Vec2 uvMin, Vec2 uvMax, Vec2 t) {
    // v is interpolated backwards: t.y = 0 gives uvMax.y, the sprite's bottom row.
    return {uvMin.x + (uvMax.x - uvMin.x) * t.x, uvMax.y + (uvMin.y - uvMax.y) * t.y};
}

}  // namespace

void UiImage::Populate(UiMeshBuilder& b, const RectTransform& rt) {
    UiRect r = rt.rect();
    const Color c = finalColor();
    // Sliced images ignore preserveAspect. The size checks keep the divisions below away from
    // zero.
    if (sprite && preserveAspect && (type == Type::Simple || type == Type::Filled) && sprite->width > 0 &&
        sprite->height > 0 && r.width > 0 && r.height > 0) {
        const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        const Vec2 ctr = r.center();
        // Only the side that is too long shrinks: a square sprite in a 200 x 100 rectangle becomes
        // 100 x 100, and x moves in by 50 to keep the centre.
        if (r.width / r.height > aspect)
            r.width = r.height * aspect;
        else
            r.height = r.width / aspect;
        r.x = ctr.x - r.width * 0.5f;
        r.y = ctr.y - r.height * 0.5f;
    }
    switch (type) {
        case Type::Simple: {
            const Vec2 uv0 = sprite ? sprite->uvMin() : Vec2{0, 0};
            const Vec2 uv1 = sprite ? sprite->uvMax() : Vec2{1, 1};
            b.Quad(r.min(), r.max(), uv0, uv1, c);
            break;
        }
        case Type::Sliced: PopulateSliced(b, r, c); break;
        case Type::Filled: PopulateFilled(b, r, c); break;
    }
}

void UiImage::PopulateSliced(UiMeshBuilder& b, const UiRect& r, const Color& c) const {
    // With no border there is nothing to slice, and an empty image would give zero divisors for
    // the border's texture coordinates.
    if (!sprite || !sprite->hasBorder() || !sprite->image || sprite->image->empty()) {
        b.Quad(r.min(), r.max(), sprite ? sprite->uvMin() : Vec2{0}, sprite ? sprite->uvMax() : Vec2{1}, c);
        return;
    }
    const float ppu = std::max(1e-4f, sprite->pixelsPerUnit * pixelsPerUnitMultiplier);
    // Border in canvas units: left, bottom, right, top. Shrunk evenly when the rectangle is too small.
    Vec4 bu = sprite->border / ppu;
    // Borders of 30 + 30 across a width of 40 scale by 40/60 to about 20 each, so opposite corners
    // meet instead of overlapping.
    const float sx = bu.x + bu.z > r.width && bu.x + bu.z > 0 ? r.width / (bu.x + bu.z) : 1.0f;
    const float sy = bu.y + bu.w > r.height && bu.y + bu.w > 0 ? r.height / (bu.y + bu.w) : 1.0f;
    bu.x *= sx;
    bu.z *= sx;
    bu.y *= sy;
    bu.w *= sy;
    const float iw = static_cast<float>(sprite->image->width), ih = static_cast<float>(sprite->image->height);
    const Vec2 uv0 = sprite->uvMin(), uv1 = sprite->uvMax();
    const float xs[4] = {r.xMin(), r.xMin() + bu.x, r.xMax() - bu.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bu.y, r.yMax() - bu.w, r.yMax()};
    // Uses the unshrunk border in pixels, so squeezed corners still show their whole artwork.
    const float us[4] = {uv0.x, uv0.x + sprite->border.x / iw, uv1.x - sprite->border.z / iw, uv1.x};
    // v runs down the image: the bottom border is at the high-v end.
    const float vs[4] = {uv1.y, uv1.y - sprite->border.y / ih, uv0.y + sprite->border.w / ih, uv0.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Sides without a border, or a middle squeezed to nothing, leave empty cells.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            b.Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, c);
        }
    }
}

void UiImage::PopulateFilled(UiMeshBuilder& b, const UiRect& r, const Color& c) const {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    const Vec2 uv0 = sprite ? sprite->uvMin() : Vec2{0, 0};
    const Vec2 uv1 = sprite ? sprite->uvMax() : Vec2{1, 1};
    const auto at = [&](Vec2 t) { return LerpV(r.min(), r.max(), t); };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Vec2 t0{0, 0}, t1{1, 1};
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Any origin other than 0 fills from the far end: amount 0.25 then covers 0.75 to 1.
        // Positions and texture coordinates share t, so the image is uncovered rather than
        // squashed.
        if (fillOrigin == 0)
            t1[axis] = amount;
        else
            t0[axis] = 1.0f - amount;
        const uint32_t i0 = b.Vertex(at({t0.x, t0.y}), UvAt(uv0, uv1, {t0.x, t0.y}), c);
        const uint32_t i1 = b.Vertex(at({t0.x, t1.y}), UvAt(uv0, uv1, {t0.x, t1.y}), c);
        const uint32_t i2 = b.Vertex(at({t1.x, t1.y}), UvAt(uv0, uv1, {t1.x, t1.y}), c);
        const uint32_t i3 = b.Vertex(at({t1.x, t0.y}), UvAt(uv0, uv1, {t1.x, t0.y}), c);
        b.Triangle(i0, i1, i2);
        b.Triangle(i0, i2, i3);
        return;
    }
    if (amount >= 1.0f) {
        b.Quad(r.min(), r.max(), uv0, uv1, c);
        return;
    }
    // Radial: sweep in the normalised square [-1, 1]², then map the polygon onto the rectangle.
    static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float sweep = amount * 360.0f;
    const float dir = fillClockwise ? -1.0f : 1.0f;  // y is up: clockwise turns to smaller angles
    // Dividing by the larger component pushes the direction out to the square's edge: 45 degrees
    // lands on (1, 1).
    const auto onSquare = [](float deg) {
        const float a = glm::radians(deg);
        const Vec2 d{std::cos(a), std::sin(a)};
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    std::vector<Vec2> pts;
    pts.push_back(onSquare(start));
    std::array<std::pair<float, Vec2>, 4> corners;
    int n = 0;
    for (float cornerDeg : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Distance from the start along the sweep; adding 720 keeps fmod's input positive.
        // Clockwise from the bottom (270) with amount 0.5, the corners at 225 and 135 lie 45 and
        // 135 along and are kept, giving the left half. Without these points the fan would cut
        // straight across the corners.
        float delta = std::fmod((cornerDeg - start) * dir + 720.0f, 360.0f);
        if (delta > 0.0f && delta < sweep) corners[n++] = {delta, onSquare(cornerDeg)};
    }
    for (int i = 1; i < n; ++i)  // at most four: insertion sort by sweep distance
        for (int j = i; j > 0 && corners[j].first < corners[j - 1].first; --j)
            std::swap(corners[j], corners[j - 1]);
    for (int i = 0; i < n; ++i) pts.push_back(corners[i].second);
    pts.push_back(onSquare(start + dir * sweep));
    const auto vert = [&](Vec2 sq) {
        const Vec2 t = sq * 0.5f + Vec2{0.5f};
        return b.Vertex(at(t), UvAt(uv0, uv1, t), c);
    };
    // The outline must be in sweep order here, since each triangle joins the centre to two
    // neighbouring points.
    const uint32_t centre = vert({0, 0});
    uint32_t prev = vert(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) {
        const uint32_t cur = vert(pts[i]);
        b.Triangle(centre, prev, cur);
        prev = cur;
    }
}

// Returns false without a sprite, leaving out untouched. A 128-pixel side at 2 pixels per unit
// prefers 64.
bool UiImage::GetLayoutSizes(int axis, const RectTransform&, LayoutSizes& out) {
    if (!sprite) return false;
    const float ppu = std::max(1e-4f, sprite->pixelsPerUnit * pixelsPerUnitMultiplier);
    out.min = 0;
    out.preferred = static_cast<float>(axis == 0 ? sprite->width : sprite->height) / ppu;
    out.flexible = 0;
    return true;
}

void UiImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    const float ppu = std::max(1e-4f, sprite->pixelsPerUnit * pixelsPerUnitMultiplier);
    rt->sizeDelta = Vec2{static_cast<float>(sprite->width), static_cast<float>(sprite->height)} / ppu;
}

}  // namespace eng
