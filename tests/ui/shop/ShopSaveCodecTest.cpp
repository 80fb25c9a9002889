// The texts the shop saves under its keys: what each text reads as, and which texts write back byte for
// byte (every text the shop writes must; hand-edited or damaged ones read as far as they make sense).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/ShopSaveCodec.h"

namespace {

using shop_codec::VideoCount;

// A saved text, what it reads as, and whether formatting what was read gives the text again (every text
// the shop writes must).
template <class Read>
struct TextCase {
    const char* name;
    const char* text;
    Read read;
    bool writesBack;
};

// Names each case in the test output after its own label, which must be unique within its suite
// and hold only letters and digits for GoogleTest to accept it.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

TEST(ShopSaveCodec, KeysAreTheCategoryNameAfterTheKeysPrefix) {
    EXPECT_EQ(shop_codec::OwnedKey("weapons"), "ShopData_weapons");
    EXPECT_EQ(shop_codec::SelectedKey("weapons"), "SelectedShopSkin_weapons");
    EXPECT_EQ(shop_codec::PricesKey("wear"), "ShopDataPrices_wear");
    EXPECT_EQ(shop_codec::VideosKey("characters"), "ShopDataVideosWatched_characters");
}

// ---- "ShopData_": owned names ----

using OwnedCase = TextCase<std::vector<std::string>>;

class OwnedText : public ::testing::TestWithParam<OwnedCase> {};

TEST_P(OwnedText, ReadsAsItsNamesAndWritesBackWhenTheShopWroteIt) {
    const OwnedCase& c = GetParam();
    const std::vector<std::string> read = shop_codec::ParseOwned(c.text);
    EXPECT_EQ(read, c.read);
    // Comparing the two truth values checks both directions at once: a text marked as written by
    // the shop must come back byte for byte, and a merely tolerated one must not.
    EXPECT_EQ(shop_codec::FormatOwned(read) == c.text, c.writesBack) << shop_codec::FormatOwned(read);
    EXPECT_EQ(shop_codec::ParseOwned(shop_codec::FormatOwned(c.read)), c.read);
}

// The codec keeps empty pieces: "a,,b," reads as three names, the middle one empty, and writes
// back unchanged. A text without the last comma still gives its last name, but formatting closes
// each name with a comma, so that text does not come back as it was.
INSTANTIATE_TEST_SUITE_P(
    Texts, OwnedText,
    ::testing::Values(
        OwnedCase{"Empty", "", {}, true}, OwnedCase{"One", "gun_pistol,", {"gun_pistol"}, true},
        OwnedCase{"Several", "gun_pistol,gun_smg,hero,", {"gun_pistol", "gun_smg", "hero"}, true},
        OwnedCase{"WithoutTheLastComma", "gun_pistol,gun_smg", {"gun_pistol", "gun_smg"}, false},
        OwnedCase{"EmptyPieceBetween", "a,,b,", {"a", "", "b"}, true},
        OwnedCase{"OnlyCommas", ",,", {"", ""}, true}),
    CaseName<OwnedCase>);

// ---- "ShopDataPrices_": the pages' price indexes ----

using PricesCase = TextCase<shop_codec::PriceIndexes>;

class PricesText : public ::testing::TestWithParam<PricesCase> {};

TEST_P(PricesText, ReadsUpToTheFirstPieceThatIsNoNumber) {
    const PricesCase& c = GetParam();
    const shop_codec::PriceIndexes read = shop_codec::ParsePriceIndexes(c.text);
    EXPECT_EQ(read.indexes, c.read.indexes);
    EXPECT_EQ(read.broken, c.read.broken);
    EXPECT_EQ(shop_codec::FormatPriceIndexes(read.indexes) == c.text, c.writesBack);
    // The expected positions go through formatting and parsing on their own, which shows that a
    // text the formatter makes is not reported as broken, even where the case's own text was.
    const shop_codec::PriceIndexes again =
        shop_codec::ParsePriceIndexes(shop_codec::FormatPriceIndexes(c.read.indexes));
    EXPECT_EQ(again.indexes, c.read.indexes);
    EXPECT_FALSE(again.broken);
}

// In "1,x,2," reading keeps the 1, stops at the x and sets broken. The 2 is dropped: a position
// belongs to a page by its order, so going on after a gap would give it to the wrong page. A
// number that is too large stops the reading too. Letters after digits do not, so "5abc" gives 5,
// and -3 becomes 0 without setting broken.
INSTANTIATE_TEST_SUITE_P(
    Texts, PricesText,
    ::testing::Values(PricesCase{"Empty", "", {{}, false}, true},
                      PricesCase{"TwoPages", "1,0,", {{1, 0}, false}, true},
                      PricesCase{"Large", "12,3,250,", {{12, 3, 250}, false}, true},
                      PricesCase{"WithoutTheLastComma", "3", {{3}, false}, false},
                      PricesCase{"NegativeReadsAsZero", "-3,2,", {{0, 2}, false}, false},
                      PricesCase{"LeadingBlankAndTrailingLetters", " 4,5abc,", {{4, 5}, false}, false},
                      PricesCase{"NotANumber", "1,x,2,", {{1}, true}, false},
                      PricesCase{"EmptyPiece", "1,,2,", {{1}, true}, false},
                      PricesCase{"OutOfRange", "99999999999,", {{}, true}, false}),
    CaseName<PricesCase>);

// ---- "ShopDataVideosWatched_": counts per item ----

using VideosCase = TextCase<std::vector<VideoCount>>;

class VideosText : public ::testing::TestWithParam<VideosCase> {};

// Unlike the price positions, these pieces carry their own names, so a bad one can be skipped and
// reading goes on with the next.
TEST_P(VideosText, ReadsNamedCountsAndSkipsWhatNamesNoCount) {
    const VideosCase& c = GetParam();
    const std::vector<VideoCount> read = shop_codec::ParseVideoCounts(c.text);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(shop_codec::FormatVideoCounts(read) == c.text, c.writesBack)
        << shop_codec::FormatVideoCounts(read);
}

// A name with an unreadable number is kept without a count, so "a&x,b&2," gives two entries but
// writes back as "b&2,". A negative count passes through unchanged; it is the shop that brings it
// into range when loading. In "a&1&9," the 1 counts and the rest of the piece is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, VideosText,
    ::testing::Values(VideosCase{"Empty", "", {}, true},
                      VideosCase{"One", "gun_golden&1,", {{"gun_golden", 1}}, true},
                      VideosCase{"Two", "gun_golden&1,hat&3,", {{"gun_golden", 1}, {"hat", 3}}, true},
                      VideosCase{"EmptyPieceSkipped", "a&1,,b&2,", {{"a", 1}, {"b", 2}}, false},
                      VideosCase{"NoAmpersandSkipped", "a,b&2,", {{"b", 2}}, false},
                      VideosCase{"NothingAfterTheAmpersandSkipped", "a&,b&2,", {{"b", 2}}, false},
                      VideosCase{"CountNotANumber", "a&x,b&2,", {{"a", std::nullopt}, {"b", 2}}, false},
                      VideosCase{"ExtraPieceIgnored", "a&1&9,", {{"a", 1}}, false},
                      VideosCase{"NegativeKept", "a&-4,", {{"a", -4}}, true}),
    CaseName<VideosCase>);

TEST(ShopSaveCodec, CountsWithoutANumberAreNotWritten) {
    EXPECT_EQ(shop_codec::FormatVideoCounts({{"a", std::nullopt}, {"b", 2}}), "b&2,");
}

}  // namespace
