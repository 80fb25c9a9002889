/*
 * Turns code points into packed bitmap glyphs and text measurements with stb_truetype. FromMemory
 * builds an Impl that owns the font bytes, the packer and the atlas; Load reads a file and hands
 * it on, and Default keeps one process-wide font on top of Load. GetGlyph is where the atlas
 * fills: it looks in the glyph map, then the alias map, then packs, and grows the atlas when
 * packing fails. Metrics and kerning read the font tables alone and leave the atlas untouched.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

// The implementations stay private to this file (static), so another folder compiling stb does not clash.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng {

namespace {
constexpr int kMaxAtlas = 4096;
constexpr int kMaxPixelSize = 512;

// The size sits in the high 32 bits and the code point in the low 32, so 'A' (65) at 20 px is 20 *
// 2^32 + 65. Grow takes keys apart the same way, so both must change together.
uint64_t Key(char32_t cp, int size) {
    return (static_cast<uint64_t>(size) << 32) | cp;
}
}  // namespace

// Stays at one heap address for the font's life: info points into data and pack points into
// coverage, so neither vector may be resized without setting these up again.
struct Font::Impl {
    std::string name;
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    int atlasSize = 512;
    std::vector<uint8_t> coverage;
    ImagePtr atlas;
    stbtt_pack_context pack{};
    bool packOpen = false;
    uint64_t generation = 0;
    // Map nodes do not move on rehash and Grow rewrites records in place, so the references
    // GetGlyph returns stay valid as more glyphs arrive.
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::unordered_map<uint64_t, char32_t> aliases;    // missing code point -> the one drawn instead
    std::vector<uint64_t> order;                       // packing order, for repacking after growth
    mutable std::unordered_map<uint64_t, float> kern;  // font units, by code point pair
    std::unordered_set<char32_t> reportedMissing;
    bool reportedFull = false;
    Glyph empty;

    ~Impl() {
        if (packOpen) stbtt_PackEnd(&pack);
    }

    void OpenAtlas(int size) {
        // Ends the previous packing first, since it holds its own allocations and points at the
        // coverage buffer that is about to be replaced.
        if (packOpen) stbtt_PackEnd(&pack);
        atlasSize = size;
        coverage.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
        // Stride 0 means tightly packed rows, and the padding of 1 keeps a clear pixel between
        // neighbouring glyphs.
        stbtt_PackBegin(&pack, coverage.data(), size, size, 0, 1, nullptr);
        packOpen = true;
        // The same Image object is kept across growth, so holders of the atlas pointer see the new
        // contents.
        if (!atlas) atlas = std::make_shared<Image>();
        atlas->name = name + " atlas";
        atlas->width = atlas->height = size;
        atlas->rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
        for (size_t i = 0; i < coverage.size(); ++i) atlas->rgba[i * 4 + 3] = 0;
        ++generation;
    }

    // Packs one glyph; false when the atlas is full.
    bool PackOne(char32_t cp, int size, Glyph& g) {
        stbtt_packedchar pc{};
        // A positive size means the height from ascent to descent, the same scale GetMetrics uses.
        // On failure g is left as it was.
        if (!stbtt_PackFontRange(&pack, data.data(), 0, static_cast<float>(size), static_cast<int>(cp), 1,
                                 &pc))
            return false;
        g.x0 = pc.xoff;
        g.y0 = pc.yoff;
        g.x1 = pc.xoff2;
        g.y1 = pc.yoff2;
        g.advance = pc.xadvance;
        g.ax0 = pc.x0;
        g.ay0 = pc.y0;
        g.ax1 = pc.x1;
        g.ay1 = pc.y1;
        for (int y = pc.y0; y < pc.y1; ++y)
            for (int x = pc.x0; x < pc.x1; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(atlasSize) + static_cast<size_t>(x);
                atlas->rgba[i * 4 + 3] = coverage[i];
            }
        atlas->MarkChanged();
        return true;
    }

    // Doubles the atlas and packs every known glyph again. False at the size limit or if they still fail.
    bool Grow() {
        // From 512 the sizes tried are 1024, 2048 and 4096; at 4096 the loop does not run and the
        // atlas stays as it is.
        for (int size = atlasSize * 2; size <= kMaxAtlas; size *= 2) {
            OpenAtlas(size);
            bool ok = true;
            for (uint64_t k : order) {
                Glyph& g = glyphs[k];
                if (!PackOne(static_cast<char32_t>(k & 0xFFFFFFFFu), static_cast<int>(k >> 32), g)) {
                    ok = false;
                    break;
                }
            }
            if (ok) return true;
        }
        return false;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int initialAtlasSize) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadDataFile(path, bytes, why)) {
        log::Error("Font '{}': {}; labels using it draw nothing.", path, why);
        return nullptr;
    }
    return FromMemory(std::move(bytes), path, initialAtlasSize);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> ttf, std::string name, int initialAtlasSize) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    impl->data = std::move(ttf);
    // The font file's header takes 12 bytes, so shorter data is refused before stb reads it.
    const int offset = impl->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        log::Error("Font '{}' is not a TrueType/OpenType font; labels using it draw nothing.", impl->name);
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // Rounds up to a power of two between 64 and 4096: 100 becomes 128, 512 stays 512.
    int size = 64;
    while (size < std::clamp(initialAtlasSize, 64, kMaxAtlas)) size *= 2;
    impl->OpenAtlas(size);
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

namespace {
struct DefaultFontState {
    std::string root = SLOWSHOT_ASSETS_DIR;
    std::shared_ptr<Font> font;
    bool tried = false;
    // Default fonts replaced by a root change. Labels on the default font cache raw glyph records and the
    // font's address, so a replaced font stays alive for the rest of the run (one per change of root).
    std::vector<std::shared_ptr<Font>> retired;
};
DefaultFontState& DefaultState() {
    static DefaultFontState state;
    return state;
}
}  // namespace

std::shared_ptr<Font> Font::Default() {
    DefaultFontState& s = DefaultState();
    if (!s.tried) {
        // Set before loading, so a font that fails to load is not tried again on each call until
        // the root changes.
        s.tried = true;
        s.font = Load(s.root + "/fonts/DejaVuSans-Bold.ttf");
    }
    return s.font;
}

void Font::SetAssetsRoot(std::string root) {
    DefaultFontState& s = DefaultState();
    if (root == s.root) return;
    s.root = std::move(root);
    if (s.font) s.retired.push_back(std::move(s.font));
    s.font.reset();
    s.tried = false;
}

const std::string& Font::assetsRoot() {
    return DefaultState().root;
}

const std::string& Font::name() const {
    return impl_->name;
}
bool Font::HasGlyph(char32_t cp) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
    Impl& m = *impl_;
    // Clamped before any key is built, so requests for 600 and 512 share one record.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (auto it = m.glyphs.find(Key(cp, pixelSize)); it != m.glyphs.end()) return it->second;
    if (auto it = m.aliases.find(Key(cp, pixelSize)); it != m.aliases.end())
        return GetGlyph(it->second, pixelSize);
    if (!HasGlyph(cp) && cp != kReplacementChar) {
        if (m.reportedMissing.insert(cp).second && m.reportedMissing.size() == 1)
            log::Warning(
                "Font '{}' has no glyph for U+{:04X}; drawing U+FFFD instead (further missing glyphs "
                "of this font are not reported).",
                m.name, static_cast<uint32_t>(cp));
        const char32_t fallback = HasGlyph(kReplacementChar) ? kReplacementChar : U'?';
        m.aliases.emplace(Key(cp, pixelSize), fallback);
        return GetGlyph(fallback, pixelSize);
    }
    Glyph g;
    if (!m.PackOne(cp, pixelSize, g)) {
        // The new glyph is not in order yet, so Grow repacks just the older ones and this one
        // needs its own second attempt.
        if (!m.Grow() || !m.PackOne(cp, pixelSize, g)) {
            if (!m.reportedFull) {
                m.reportedFull = true;
                log::Error("Font '{}': the glyph atlas is full at {}²; new glyphs are left blank.", m.name,
                           m.atlasSize);
            }
            // Not stored, so a later request for the glyph tries to pack it again.
            return m.empty;
        }
    }
    m.order.push_back(Key(cp, pixelSize));
    return m.glyphs.emplace(Key(cp, pixelSize), g).first->second;
}

Font::Metrics Font::GetMetrics(int pixelSize) const {
    // The scale is the pixel height over ascent minus descent: with ascent 1900 and descent -500,
    // 24 px gives 0.01, hence 19 and -5.
    const float s =
        stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(std::clamp(pixelSize, 1, kMaxPixelSize)));
    return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

float Font::Kerning(char32_t a, char32_t b, int pixelSize) const {
    // The pair is ordered, so AV and VA have separate entries. The cached value is in unscaled
    // font units and serves all pixel sizes.
    const uint64_t k = (static_cast<uint64_t>(a) << 32) | b;
    auto it = impl_->kern.find(k);
    if (it == impl_->kern.end())
        it = impl_->kern
                 .emplace(k, static_cast<float>(stbtt_GetCodepointKernAdvance(
                                 &impl_->info, static_cast<int>(a), static_cast<int>(b))))
                 .first;
    if (it->second == 0.0f) return 0.0f;
    return it->second * stbtt_ScaleForPixelHeight(
                            &impl_->info, static_cast<float>(std::clamp(pixelSize, 1, kMaxPixelSize)));
}

const ImagePtr& Font::atlas() const {
    return impl_->atlas;
}
int Font::atlasSize() const {
    return impl_->atlasSize;
}
uint64_t Font::generation() const {
    return impl_->generation;
}
size_t Font::glyphCount() const {
    return impl_->order.size();
}

}  // namespace eng
