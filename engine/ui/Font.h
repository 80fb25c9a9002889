#pragma once
// A TrueType font and its glyph atlas.
//
// Glyphs are rasterised on demand with stb_truetype's pack API at the exact pixel size they are drawn at (a
// label's font size × the canvas scale, rounded), so text stays crisp at any window size. All sizes share one
// atlas image (white RGB, coverage in alpha). When a glyph no longer fits, the atlas doubles (up to 4096²)
// and every glyph known so far is packed again: atlas positions change (generation() grows), so texture
// coordinates are read from the glyph records when drawing, never cached. A code point the font lacks is
// drawn as U+FFFD (or '?'), reported once per font. Fonts are loaded only from the game's own files
// (stb_truetype does not guard against hostile fonts). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace eng {

class Font {
public:
    struct Glyph {
        // Quad corners relative to the pen on the baseline, in pixels, y down.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float advance = 0;
        // Atlas pixels (top-left origin).
        uint16_t ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
        bool visible() const { return ax1 > ax0 && ay1 > ay0; }
    };
    struct Metrics {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
        float lineHeight() const { return ascent - descent + lineGap; }
    };

    // Null (with one log line) when the file is missing or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, int initialAtlasSize = 512);
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> ttf, std::string name,
                                            int initialAtlasSize = 512);
    // The game's label font (<assets root>/fonts/DejaVuSans-Bold.ttf), loaded once per root; null when it
    // cannot be read.
    static std::shared_ptr<Font> Default();
    // The assets folder Default() reads from: the compile-time SLOWSHOT_ASSETS_DIR until set (an installed
    // game or a test points it elsewhere). Set it at start-up, before the first label draws: a different
    // root makes the next Default() load from it, while a font it replaces stays alive for the run because
    // labels hold its glyph records.
    static void SetAssetsRoot(std::string root);
    static const std::string& assetsRoot();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const;
    bool HasGlyph(char32_t cp) const;
    // The glyph at this pixel size, rasterised into the atlas if new (missing ones map to U+FFFD).
    const Glyph& GetGlyph(char32_t cp, int pixelSize);
    Metrics GetMetrics(int pixelSize) const;
    float Kerning(char32_t a, char32_t b, int pixelSize) const;

    const ImagePtr& atlas() const;
    int atlasSize() const;
    uint64_t generation() const;
    size_t glyphCount() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace eng
