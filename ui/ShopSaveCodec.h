#pragma once
// The texts the skin shop saves, one set of keys per category (`<name>` = the category's categoryName):
//
//   "ShopData_<name>"              the owned items' names, each followed by ","        gun_pistol,gun_smg,
//   "SelectedShopSkin_<name>"      the selected item's name                            gun_smg
//   "ShopDataPrices_<name>"        each page's price index in decimal, then ","        2,0,
//   "ShopDataVideosWatched_<name>" name "&" count "," for each partly watched item     gun_golden&1,
//
// Parsing and formatting only: no store, no catalogue, no log. What is written is byte for byte what the
// shop has always written, and whatever it ever wrote parses back to the same values. Reading is forgiving
// the way saves of this game always were: a text is cut at every separator (an empty piece between two
// separators stays, a final separator ends the last piece, an empty text has no piece), and a number is
// read as std::stoi reads it (leading blanks and a sign allowed, trailing characters ignored). A piece that
// is no number at all is reported, so the shop can say so and keep what came before it.
#include <optional>
#include <string>
#include <vector>

namespace shop_codec {

std::string OwnedKey(const std::string& categoryName);
std::string SelectedKey(const std::string& categoryName);
std::string PricesKey(const std::string& categoryName);
std::string VideosKey(const std::string& categoryName);

// "ShopData_": owned item names.
std::string FormatOwned(const std::vector<std::string>& names);
std::vector<std::string> ParseOwned(const std::string& text);

// "ShopDataPrices_": the pages' price indexes, read up to the first piece that is no number (`broken`).
// A negative index reads as 0.
struct PriceIndexes {
    std::vector<int> indexes;
    bool broken = false;
};
std::string FormatPriceIndexes(const std::vector<int>& indexes);
PriceIndexes ParsePriceIndexes(const std::string& text);

// "ShopDataVideosWatched_": a count per item name. Reading skips pieces without "&" (or with nothing after
// it), and a count that is no number reads as none; writing leaves out entries without a count.
struct VideoCount {
    std::string name;
    std::optional<int> count;
    bool operator==(const VideoCount&) const = default;
};
std::string FormatVideoCounts(const std::vector<VideoCount>& counts);
std::vector<VideoCount> ParseVideoCounts(const std::string& text);

}  // namespace shop_codec
