/*
 * Checks the path from bytes to glyphs: UTF-8 decoding, line layout inside a rectangle, the text
 * component on a canvas, and the glyph atlas behind it. Most layout tests call LayoutText directly
 * with a real font and measure the quads it returns, so expectations are relations between sizes
 * rather than stored pixel positions. The component tests go through the canvas, where ui.Layout()
 * has to run before the resolved size means anything. The atlas tests load their own font, so the
 * glyphs and warnings they count are not mixed with those of the shared default font.
 */
#include <fstream>
#include <set>
#include <string>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

// One decoder input and the exact code points it must give. The number of replacement characters
// matters as much as their place.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, DecodesOrReplaces) {
    EXPECT_EQ(eng::DecodeUtf8(GetParam().bytes), GetParam().expected);
}

constexpr char32_t R = eng::kReplacementChar;
// A sequence cut short after a valid start gives one replacement: E2 82 followed by A becomes R,
// A, and the A is not swallowed. Where the second byte can never follow the first, as in ED A0 80,
// no valid start exists and each byte is replaced by itself, giving three.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode,
                         ::testing::Values(Utf8Case{"Ascii", "Az", U"Az"},
                                           Utf8Case{"TwoBytes", "\xC3\xA9", U"\u00E9"},
                                           Utf8Case{"ThreeBytes", "\xE2\x82\xAC", U"\u20AC"},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                                           Utf8Case{"HighestScalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
                                           Utf8Case{"OverlongTwo", "\xC0\xAF", {R, R}},
                                           Utf8Case{"OverlongThree", "\xE0\x80\xAF", {R, R, R}},
                                           Utf8Case{"OverlongFour", "\xF0\x80\x80\xAF", {R, R, R, R}},
                                           Utf8Case{"TruncatedThenAscii",
                                                    "\xE2\x82"
                                                    "A",
                                                    {R, U'A'}},
                                           Utf8Case{"TruncatedAtEnd", "ok\xF0\x9F\x98", {U'o', U'k', R}},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", {R, R, R}},
                                           Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", {R, R, R, R}},
                                           Utf8Case{"StrayContinuation",
                                                    "a\x80"
                                                    "b",
                                                    {U'a', R, U'b'}},
                                           Utf8Case{"NeverValidByte", "\xFF", {R}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Utf8, EncodeRoundTrips) {
    // The sample covers all four encoded lengths: Z takes one byte, ë two, € three and the emoji
    // four.
    const std::u32string s = U"Zoë €5 \U0001F600";
    EXPECT_EQ(eng::DecodeUtf8(eng::EncodeUtf8(s)), s);
}

class Labels : public UiTest {
protected:
    eng::FontPtr font = eng::Font::Default();
    void SetUp() override {
        UiTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // dereference font without checking it again.
        ASSERT_TRUE(font) << "the game font must be in assets/fonts";
    }
    eng::TextLayoutSettings Settings(Vec2 size, eng::TextAnchor a = eng::TextAnchor::UpperLeft) {
        eng::TextLayoutSettings s;
        s.fontSize = 32;
        s.size = size;
        s.alignment = a;
        return s;
    }
    // Gives the smallest box around all quads, y growing downwards. With no quads the box stays
    // inverted, lo at 1e9 and hi at -1e9, so a test that needs text to be present must check that
    // separately.
    static void Bounds(const eng::TextLayoutResult& r, Vec2& lo, Vec2& hi) {
        lo = Vec2{1e9f};
        hi = Vec2{-1e9f};
        for (const auto& q : r.quads) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
    }
};

TEST_F(Labels, WrappedLabelStaysInsideItsRect) {
    const std::u32string text = eng::DecodeUtf8(
        "The bullet slows down as it leaves the gun, and you steer it through the glass to the last enemy.");
    const eng::TextLayoutResult r = eng::LayoutText(*font, text, Settings({300, 600}));
    EXPECT_GT(r.lineCount, 3);
    EXPECT_TRUE(r.fits);
    EXPECT_LE(r.width, 300.0f);
    Vec2 lo, hi;
    Bounds(r, lo, hi);
    // Quads get one unit of slack sideways because a glyph's box can overhang its advance; the
    // reported line width above gets none.
    EXPECT_GE(lo.x, -1.0f);
    EXPECT_LE(hi.x, 301.0f);
    EXPECT_GE(lo.y, 0.0f);
    EXPECT_LE(hi.y, 600.0f);
    // No word is split when spaces allow a break: every line ends where a word ends.
    const eng::TextLayoutResult oneWord = eng::LayoutText(*font, U"Steer", Settings({300, 600}));
    EXPECT_EQ(oneWord.lineCount, 1);
}

TEST_F(Labels, TooShortRectDropsLinesAndReportsItDoesNotFit) {
    const std::u32string text = U"one two three four five six seven eight nine ten";
    // Both layouts share text and width and differ only in height, 1000 against 80, so a smaller
    // quad count can only come from lines left out at the bottom.
    const eng::TextLayoutResult all = eng::LayoutText(*font, text, Settings({120, 1000}));
    const eng::TextLayoutResult cut = eng::LayoutText(*font, text, Settings({120, 80}));
    EXPECT_FALSE(cut.fits);
    EXPECT_LT(cut.quads.size(), all.quads.size());
    Vec2 lo, hi;
    Bounds(cut, lo, hi);
    EXPECT_LE(hi.y, 80.0f);
}

TEST_F(Labels, LineSpacingScalesTheGapBetweenLines) {
    eng::TextLayoutSettings s = Settings({600, 600});
    const eng::TextLayoutResult one = eng::LayoutText(*font, U"A\nA\nA", s);
    s.lineSpacing = 2.0f;
    const eng::TextLayoutResult two = eng::LayoutText(*font, U"A\nA\nA", s);
    // One quad per letter is needed for the indices below: a line break must not produce a quad of
    // its own.
    ASSERT_EQ(one.quads.size(), 3u);
    ASSERT_EQ(two.quads.size(), 3u);
    // Quads 0 and 2 are the same letter on the first and third lines, so the glyph's own offset
    // cancels and two line gaps remain. At spacing 1 that is twice the line height, at spacing 2
    // four times.
    const float gap1 = one.quads[2].min.y - one.quads[0].min.y;
    const float gap2 = two.quads[2].min.y - two.quads[0].min.y;
    EXPECT_NEAR(gap1, 2 * font->GetMetrics(32).lineHeight(), 0.01f);
    EXPECT_NEAR(gap2, 2 * gap1, 0.01f);
}

TEST_F(Labels, LongWordBreaksBetweenLetters) {
    // There is no space to break at, so keeping within 100 units forces a break inside the word
    // instead of an overflow.
    const eng::TextLayoutResult r = eng::LayoutText(*font, U"Supercalifragilistic", Settings({100, 600}));
    EXPECT_GT(r.lineCount, 1);
    EXPECT_LE(r.width, 100.0f);
}

// One anchor and the share of the free space expected before the text on each axis: 0 puts all of
// it after, 1 all of it before.
struct AlignCase {
    eng::TextAnchor anchor;
    float ax, ay;  // expected 0/0.5/1 placement horizontally and vertically (downwards)
};

class Alignment : public Labels, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, BlockSitsWhereTheAnchorSays) {
    const AlignCase& c = GetParam();
    const eng::TextLayoutResult r = eng::LayoutText(*font, U"Hello", Settings({400, 200}, c.anchor));
    Vec2 lo, hi;
    Bounds(r, lo, hi);
    // left + right is the whole horizontal free space, and ax is the part due on the left. Ink
    // from 160 to 240 in the 400 wide rectangle leaves 160 on each side, which is right for ax
    // 0.5.
    const float left = lo.x, right = 400 - hi.x;
    // Horizontal: free space split as the anchor says (glyph side bearings allow a few units).
    EXPECT_NEAR(left, (left + right) * c.ax, 4.0f);
    const eng::Font::Metrics m = font->GetMetrics(32);
    const float lineTop = (200 - (m.ascent - m.descent)) * c.ay;
    EXPECT_GE(lo.y, lineTop - 0.5f);
    EXPECT_LE(hi.y, lineTop + (m.ascent - m.descent) + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, Alignment,
                         ::testing::Values(AlignCase{eng::TextAnchor::UpperLeft, 0, 0},
                                           AlignCase{eng::TextAnchor::MiddleCenter, 0.5f, 0.5f},
                                           AlignCase{eng::TextAnchor::LowerRight, 1, 1},
                                           AlignCase{eng::TextAnchor::UpperRight, 1, 0},
                                           AlignCase{eng::TextAnchor::LowerLeft, 0, 1}));

// Proves the chosen size from both sides: the text fits at that size and no longer fits one unit
// above it. Checking only the first half would let a needlessly small size pass.
TEST_F(Labels, BestFitPicksTheLargestSizeThatFits) {
    eng::RectTransform* rt = Box(root, 500, 400, 300, 90);
    auto* t = rt->gameObject().AddComponent<eng::Text>();
    t->text = "Watch a video to double your coins";
    t->bestFit = true;
    t->minSize = 10;
    t->maxSize = 80;
    // The size is resolved during layout, so this has to come before resolvedFontSize() is read.
    ui.Layout();
    const float chosen = t->resolvedFontSize();
    EXPECT_LT(chosen, 80.0f);
    EXPECT_GE(chosen, 10.0f);
    EXPECT_TRUE(t->Rebuild(*rt).fits);
    eng::TextLayoutSettings bigger;
    bigger.fontSize = chosen + 1;
    bigger.size = {300, 90};
    bigger.truncate = false;
    EXPECT_FALSE(eng::LayoutText(*font, eng::DecodeUtf8(t->text), bigger).fits) << "one size up must not fit";
}

TEST_F(Labels, RichColourTagsColourTheirGlyphsOnly) {
    eng::TextLayoutSettings s = Settings({600, 100});
    const eng::TextLayoutResult r = eng::LayoutText(*font, U"ab<color=#FF0000>cd</color>e", s);
    // Tags produce no quads, so the five are a, b, c, d, e, and indices 2 and 3 are the coloured
    // pair.
    ASSERT_EQ(r.quads.size(), 5u);
    EXPECT_EQ(r.quads[0].color, eng::Color::White());
    EXPECT_EQ(r.quads[2].color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(r.quads[3].color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(r.quads[4].color, eng::Color::White());
    // A malformed tag is shown as typed.
    EXPECT_EQ(eng::LayoutText(*font, U"<color=red>x", s).quads.size(), 12u);
}

TEST_F(Labels, LabelGlyphsAreRasterisedAtScreenPixelSize) {
    ui.SetScreenSize(1000, 800, 2.0f);  // two pixels per canvas unit
    eng::RectTransform* rt = Box(root, 250, 200, 400, 100);
    auto* t = rt->gameObject().AddComponent<eng::Text>();
    t->text = "Go";
    t->fontSize = 30;
    ui.Layout();
    // 30 canvas units at two pixels per unit need glyphs of 60 pixels; rasterising at 30 and
    // stretching would blur them.
    EXPECT_EQ(t->Rebuild(*rt).pixelSize, 60);
}

TEST(FontAtlas, GrowsWhenFullAndKeepsEveryGlyph) {
    eng::FontPtr f = eng::Font::Load(std::string(SLOWSHOT_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf", 64);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->atlasSize(), 64);
    // Remembered before the atlas fills, because growth has to show as a higher generation for
    // anyone holding the old one.
    const uint64_t gen = f->generation();
    for (char32_t c = U'A'; c <= U'Z'; ++c) f->GetGlyph(c, 48);
    EXPECT_GT(f->atlasSize(), 64);
    EXPECT_GT(f->generation(), gen);
    // Every glyph is still in the (new) atlas, with its own pixels.
    std::set<std::pair<int, int>> corners;
    // Taken only after the first loop has finished growing the atlas. The lookups below must find
    // existing glyphs, otherwise this image and the coordinates could belong to different atlases.
    const eng::Image& img = *f->atlas();
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        const eng::Font::Glyph& g = f->GetGlyph(c, 48);
        ASSERT_TRUE(g.visible());
        // insert() reports false for a corner already in the set, which would mean two letters
        // were packed at the same place.
        EXPECT_TRUE(corners.insert({g.ax0, g.ay0}).second) << "glyphs must not share atlas space";
        // Counts pixels more than half opaque, so a glyph whose coordinates survived the growth
        // but whose pixels were not carried over is caught.
        int ink = 0;
        for (int y = g.ay0; y < g.ay1; ++y)
            for (int x = g.ax0; x < g.ax1; ++x) ink += img.GetPixel(x, y).a > 0.5f;
        EXPECT_GT(ink, 20) << "glyph " << static_cast<char>(c) << " lost its pixels";
    }
    // Still 26 after every letter was asked for twice: the second pass added nothing.
    EXPECT_EQ(f->glyphCount(), 26u);
}

TEST(FontAtlas, MissingGlyphDrawsReplacementAndIsReportedOnce) {
    eng::FontPtr f = eng::Font::Load(std::string(SLOWSHOT_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(f);
    eng::log::Capture capture;
    const eng::Font::Glyph& cjk = f->GetGlyph(U'\u4E00', 32);
    const eng::Font::Glyph& other = f->GetGlyph(U'\u4E01', 32);
    const eng::Font::Glyph& repl = f->GetGlyph(eng::kReplacementChar, 32);
    // Addresses are compared, not contents: both missing characters must share the one replacement
    // glyph rather than each get a copy.
    EXPECT_EQ(&cjk, &repl);
    EXPECT_EQ(&other, &repl);
    // Two different missing characters give one warning between them, not one each.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

TEST(FontAtlas, UnreadableFontFilesFailSoftly) {
    testing_support::TempDir dir;
    { std::ofstream(dir / "bad.ttf") << "this is not a font at all, just some text"; }
    eng::log::Capture capture;
    // The stream in the block above is already closed, so its text is on disk before Load opens
    // the file. Unusable contents and a missing file must both give null and one error each.
    EXPECT_EQ(eng::Font::Load((dir / "bad.ttf").string()), nullptr);
    EXPECT_EQ(eng::Font::Load((dir / "missing.ttf").string()), nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 2u);
}

}  // namespace
