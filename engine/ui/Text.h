#pragma once
// Text labels: UTF-8 text laid out in the element's rectangle with a Font.
//
// Layout is a pure function (LayoutText) of the text, the font and the settings, cached by the label until
// one of them changes. Lines break at '\n' and, with wrapping, at the last space that keeps the line inside
// the rectangle (a word longer than a line breaks between letters). Lines that do not fit the height are
// dropped unless verticalOverflow is set. bestFit picks the largest size in [minSize, maxSize] whose text
// fits. Rich text understands <color=#RRGGBB[AA]>…</color> (other tags are shown as typed). Glyphs are
// rasterised at the pixel size the label appears at on screen. Main thread only.
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace eng {

struct TextLayoutSettings {
    float fontSize = 36;    // canvas units
    float canvasScale = 1;  // pixels per canvas unit
    Vec2 size{100, 100};    // the rectangle, canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = true;  // drop lines below the rectangle
    float lineSpacing = 1;
    bool richText = true;
    Color color = Color::White();
};

struct TextLayoutResult {
    struct Quad {
        Vec2 min, max;  // canvas units from the rectangle's top-left corner, y DOWN
        const Font::Glyph* glyph = nullptr;
        Color color;
    };
    std::vector<Quad> quads;
    int lineCount = 0;
    float width = 0;   // widest line, canvas units
    float height = 0;  // all lines, canvas units (before truncation)
    int pixelSize = 0;
    bool fits = true;  // every line inside the rectangle and none dropped
};

TextLayoutResult LayoutText(Font& font, const std::u32string& text, const TextLayoutSettings& s);

class Text : public Graphic {
public:
    FontPtr font;  // null: Font::Default()
    std::string text;
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;               // horizontal overflow: wrap (true) or overflow
    bool verticalOverflow = false;  // false: truncate lines that do not fit
    float lineSpacing = 1.0f;
    bool richText = true;
    bool bestFit = false;
    float minSize = 10, maxSize = 40;

    ImagePtr mainTexture() const override;
    void Populate(UiMeshBuilder& builder, const RectTransform& rect) override;
    bool GetLayoutSizes(int axis, const RectTransform& rect, LayoutSizes& out) override;
    // Lays the text out for the rectangle's current size (the layout pass calls it before drawing so that
    // every glyph is in the atlas first). Returns the cached result.
    const TextLayoutResult& Rebuild(const RectTransform& rect);
    // The font size used by the last layout (differs from fontSize under bestFit).
    float resolvedFontSize() const { return resolvedSize_; }

private:
    Font* ResolveFont() const;
    TextLayoutSettings SettingsFor(const RectTransform& rect, float size) const;

    struct CacheKey {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0, scale = 0, w = 0, h = 0, lineSpacing = 0, minSize = 0, maxSize = 0;
        TextAnchor alignment{};
        bool wrap = false, overflow = false, rich = false, bestFit = false;
        Color color;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey key_;
    bool cached_ = false;
    TextLayoutResult layout_;
    float resolvedSize_ = 0;
};

}  // namespace eng
