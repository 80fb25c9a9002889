#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace eng {

namespace {

// One drawn character with its colour. Tags are gone by this stage, so line indices refer to these
// entries and not to the source string.
struct Styled {
    char32_t cp;
    Color color;
};

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Parses "#RRGGBB" or "#RRGGBBAA" starting at i; false when malformed.
bool ParseHexColor(const std::u32string& t, size_t i, size_t end, Color& out) {
    const size_t n = end - i;
    // The two accepted lengths also keep the reads below within the range. Six digits leave alpha
    // at 1: "#FF8000" gives 1, about 0.5, 0 and 1.
    if (n != 7 && n != 9) return false;
    if (t[i] != '#') return false;
    float v[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < (n - 1) / 2; ++k) {
        const int hi = HexDigit(t[i + 1 + k * 2]), lo = HexDigit(t[i + 2 + k * 2]);
        if (hi < 0 || lo < 0) return false;
        v[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

std::vector<Styled> Style(const std::u32string& text, bool rich, Color base) {
    std::vector<Styled> out;
    out.reserve(text.size());
    // The base colour stays at the bottom and is never popped, so back() is valid even after a
    // surplus closing tag. A colour left open runs to the end of the text, and a malformed tag is
    // drawn as ordinary characters.
    std::vector<Color> stack{base};
    for (size_t i = 0; i < text.size(); ++i) {
        if (rich && text[i] == '<') {
            const size_t close = text.find(U'>', i);
            if (close != std::u32string::npos) {
                static const std::u32string kOpen = U"<color=", kClose = U"</color>";
                if (text.compare(i, kOpen.size(), kOpen) == 0) {
                    Color c;
                    if (ParseHexColor(text, i + kOpen.size(), close, c)) {
                        // A label faded through its base alpha fades its coloured parts too.
                        c.a *= base.a;
                        stack.push_back(c);
                        i = close;
                        continue;
                    }
                } else if (text.compare(i, kClose.size(), kClose) == 0 && close == i + kClose.size() - 1) {
                    if (stack.size() > 1) stack.pop_back();
                    i = close;
                    continue;
                }
            }
        }
        out.push_back({text[i], stack.back()});
    }
    return out;
}

struct Line {
    size_t begin, end;  // [begin, end) in the styled text, trailing spaces excluded
    float width;        // pixels
};

}  // namespace

namespace {

// Breaks the styled text into lines: at newlines, and with `wrap` at the last space before the width runs
// out (a word longer than the line breaks between letters). Trailing spaces do not count in a line's width.
template <class Kern>
std::vector<Line> BreakLines(const std::vector<Styled>& st, const std::vector<float>& adv, const Kern& kern,
                             bool wrap, float maxW) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i <= st.size()) {
        const size_t begin = i;
        float x = 0;
        size_t lastSpace = SIZE_MAX;  // index of a space we may break at
        float widthAtSpace = 0;
        bool broke = false;
        for (; i < st.size(); ++i) {
            const char32_t c = st[i].cp;
            if (c == '\n') break;
            const float step = (i > begin ? kern(i) : 0.0f) + adv[i];
            if (c == ' ') {
                if (lastSpace == SIZE_MAX || i != lastSpace + 1) widthAtSpace = x;
                lastSpace = i;
            } else if (wrap && x + step > maxW + 0.01f && i > begin) {
                if (lastSpace != SIZE_MAX && lastSpace >= begin) {
                    // Break at the last space; the next line starts after the run of spaces.
                    size_t firstSpace = lastSpace;
                    while (firstSpace > begin && st[firstSpace - 1].cp == ' ') --firstSpace;
                    lines.push_back({begin, firstSpace, widthAtSpace});
                    i = lastSpace + 1;
                } else {
                    lines.push_back({begin, i, x});  // a word longer than the line breaks between letters
                }
                broke = true;
                break;
            }
            x += step;
        }
        if (broke) continue;
        size_t end = i;
        float w = x;
        while (end > begin && st[end - 1].cp == ' ') {
            --end;
            w -= adv[end];
        }
        lines.push_back({begin, end, std::max(0.0f, w)});
        if (i >= st.size()) break;
        ++i;  // past the '\n'
    }

    return lines;
}

}  // namespace

TextLayoutResult LayoutText(Font& font, const std::u32string& text, const TextLayoutSettings& s) {
    TextLayoutResult r;
    // The font rasterises at most 512 pixels high; larger text is drawn from those glyphs, scaled up.
    const int px =
        std::clamp(static_cast<int>(std::lround(std::min(s.fontSize * s.canvasScale, 4096.0f))), 1, 512);
    r.pixelSize = px;
    if (s.fontSize <= 0 || text.empty()) return r;
    const float unit = s.fontSize / static_cast<float>(px);  // canvas units per glyph pixel
    const float maxW = s.size.x / unit;
    const Font::Metrics m = font.GetMetrics(px);
    const std::vector<Styled> st = Style(text, s.richText, s.color);

    std::vector<float> adv(st.size());
    for (size_t i = 0; i < st.size(); ++i) {
        if (st[i].cp == '\n') continue;
        adv[i] = font.GetGlyph(st[i].cp, px).advance;
    }
    const auto kern = [&](size_t i) {
        return i > 0 && st[i - 1].cp != '\n' ? font.Kerning(st[i - 1].cp, st[i].cp, px) : 0.0f;
    };

    const std::vector<Line> lines = BreakLines(st, adv, kern, s.wrap, maxW);

    const float lineH = m.lineHeight() * s.lineSpacing;
    const float glyphH = m.ascent - m.descent;
    r.lineCount = static_cast<int>(lines.size());
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    r.width = widest * unit;
    const float totalH = lines.empty() ? 0.0f : (static_cast<float>(lines.size()) - 1.0f) * lineH + glyphH;
    r.height = totalH * unit;
    const float maxH = s.size.y / unit;
    size_t shown = lines.size();
    if (s.truncate)
        while (shown > 0 && (static_cast<float>(shown) - 1.0f) * lineH + glyphH > maxH + 0.5f) --shown;
    r.fits = totalH <= maxH + 0.5f && widest <= maxW + 0.5f;
    const float shownH = shown == 0 ? 0.0f : (static_cast<float>(shown) - 1.0f) * lineH + glyphH;
    const float top = (maxH - shownH) * AnchorYDown(s.alignment);
    for (size_t li = 0; li < shown; ++li) {
        const Line& l = lines[li];
        float pen = (maxW - l.width) * AnchorX(s.alignment);
        const float baseline = top + m.ascent + static_cast<float>(li) * lineH;
        for (size_t k = l.begin; k < l.end; ++k) {
            if (k > l.begin) pen += kern(k);
            const Font::Glyph& g = font.GetGlyph(st[k].cp, px);
            if (g.visible() && st[k].cp != ' ')
                r.quads.push_back({{(pen + g.x0) * unit, (baseline + g.y0) * unit},
                                   {(pen + g.x1) * unit, (baseline + g.y1) * unit},
                                   &g,
                                   st[k].color});
            pen += adv[k];
        }
    }
    return r;
}

Font* Text::ResolveFont() const {
    if (font) return font.get();
    // Asked each time: Font::Default() follows the assets root, and keeps every font it handed out alive.
    return Font::Default().get();
}

ImagePtr Text::mainTexture() const {
    Font* f = ResolveFont();
    return f ? f->atlas() : nullptr;
}

TextLayoutSettings Text::SettingsFor(const RectTransform& rect, float size) const {
    TextLayoutSettings s;
    s.fontSize = size;
    s.canvasScale = rect.canvasScale();
    s.size = rect.rect().size();
    s.alignment = alignment;
    s.wrap = wrap;
    s.truncate = !verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.color = finalColor();
    return s;
}

const TextLayoutResult& Text::Rebuild(const RectTransform& rect) {
    Font* f = ResolveFont();
    const Color c = finalColor();
    const UiRect& r = rect.rect();
    // Compared in place first: most labels do not change from frame to frame, and building a key copies the
    // text.
    if (cached_ && key_.font == f && key_.fontSize == fontSize && key_.scale == rect.canvasScale() &&
        key_.w == r.width && key_.h == r.height && key_.lineSpacing == lineSpacing &&
        key_.minSize == minSize && key_.maxSize == maxSize && key_.alignment == alignment &&
        key_.wrap == wrap && key_.overflow == verticalOverflow && key_.rich == richText &&
        key_.bestFit == bestFit && key_.color == c && key_.text == text)
        return layout_;
    // Stored before the font check, so a missing font is cached as an empty layout too. An input
    // newly used by the layout has to go into both the key and the comparison above, or changes to
    // it would not show.
    key_ = CacheKey{text,        f,       fontSize, rect.canvasScale(), r.width, r.height,
                    lineSpacing, minSize, maxSize,  alignment,          wrap,    verticalOverflow,
                    richText,    bestFit, c};
    cached_ = true;
    layout_ = {};
    resolvedSize_ = fontSize;
    if (!f) return layout_;
    const std::u32string cps = DecodeUtf8(text);
    if (!bestFit) {
        layout_ = LayoutText(*f, cps, SettingsFor(rect, fontSize));
        return layout_;
    }
    // Largest whole size that fits, by bisection (fitting shrinks monotonically with the size).
    int lo = static_cast<int>(std::ceil(std::max(1.0f, minSize))),
        hi = static_cast<int>(std::max(minSize, maxSize));
    // Rounding the middle up guarantees progress when lo and hi are neighbours. From 10 to 14,
    // size 12 fits, 13 does not, and 12 is the result. If nothing fits, the minimum is used
    // without having been tested.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        TextLayoutSettings s = SettingsFor(rect, static_cast<float>(mid));
        s.truncate = false;
        if (LayoutText(*f, cps, s).fits)
            lo = mid;
        else
            hi = mid - 1;
    }
    resolvedSize_ = static_cast<float>(lo);
    layout_ = LayoutText(*f, cps, SettingsFor(rect, resolvedSize_));
    return layout_;
}

void Text::Populate(UiMeshBuilder& b, const RectTransform& rect) {
    Font* f = ResolveFont();
    if (!f) return;
    const TextLayoutResult& l = Rebuild(rect);
    const UiRect& r = rect.rect();
    // Taken after Rebuild, which may have requested new glyphs from the font.
    const float inv = 1.0f / static_cast<float>(f->atlasSize());
    for (const auto& q : l.quads) {
        const Font::Glyph& g = *q.glyph;
        // The quad's lower edge becomes the minimum corner: with the rectangle's top at 100, a
        // quad from 10 to 30 down covers y 70 to 90.
        b.Quad({r.x + q.min.x, r.yMax() - q.max.y}, {r.x + q.max.x, r.yMax() - q.min.y},
               {g.ax0 * inv, g.ay0 * inv}, {g.ax1 * inv, g.ay1 * inv}, q.color);
    }
}

bool Text::GetLayoutSizes(int axis, const RectTransform& rect, LayoutSizes& out) {
    Font* f = ResolveFont();
    if (!f) return false;
    TextLayoutSettings s = SettingsFor(rect, fontSize);
    s.truncate = false;
    // A layout group may have set this element's width moments ago (point anchors, new sizeDelta) without the
    // rectangle being resolved yet; the pending width is the one to wrap at.
    if (rect.anchorMin.x == rect.anchorMax.x || !rect.laidOut()) s.size.x = rect.sizeDelta.x;
    // Preferred width is that of the text broken only at its own newlines. The height pass keeps
    // the wrap setting, so the width must have been assigned before it. Both passes use fontSize,
    // even with bestFit on.
    if (axis == 0) {
        s.wrap = false;
        s.size.x = 1e6f;
    }
    const TextLayoutResult l = LayoutText(*f, DecodeUtf8(text), s);
    out.min = 0;
    out.preferred = axis == 0 ? l.width : l.height;
    out.flexible = 0;
    return true;
}

}  // namespace eng
