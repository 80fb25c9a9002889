/*
 * Turns the shop's saved state into comma-separated text and back. The Format functions end every
 * entry with a comma, and the Parse functions cut the text with Split and read numbers through
 * Number, which reports failure as an empty optional instead of an exception. Names are written
 * unescaped, so they must contain no comma, nor "&" where a video count follows.
 */
#include "ui/ShopSaveCodec.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace shop_codec {

namespace {

// Text that does not start with a number and values outside the range of int both give nullopt;
// "12x" gives 12.
std::optional<int> Number(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The pieces of `text` between the separators.
std::vector<std::string> Split(const std::string& text, char separator) {
    // getline yields no extra piece after a final separator: "a,,b," becomes "a", "" and "b".
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace

std::string OwnedKey(const std::string& categoryName) {
    return "ShopData_" + categoryName;
}
std::string SelectedKey(const std::string& categoryName) {
    return "SelectedShopSkin_" + categoryName;
}
std::string PricesKey(const std::string& categoryName) {
    return "ShopDataPrices_" + categoryName;
}
std::string VideosKey(const std::string& categoryName) {
    return "ShopDataVideosWatched_" + categoryName;
}

std::string FormatOwned(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += name + ",";
    return out;
}

std::vector<std::string> ParseOwned(const std::string& text) {
    return Split(text, ',');
}

std::string FormatPriceIndexes(const std::vector<int>& indexes) {
    std::string out;
    for (int index : indexes) out += std::to_string(index) + ",";
    return out;
}

PriceIndexes ParsePriceIndexes(const std::string& text) {
    PriceIndexes out;
    for (const std::string& part : Split(text, ',')) {
        const std::optional<int> index = Number(part);
        if (!index) {
            // Stops here because the values are positional, and skipping one would shift the rest
            // to other pages. "2,-1,x,4" yields 2 and 0 with broken set.
            out.broken = true;
            break;
        }
        out.indexes.push_back(std::max(0, *index));
    }
    return out;
}

std::string FormatVideoCounts(const std::vector<VideoCount>& counts) {
    std::string out;
    for (const VideoCount& c : counts)
        if (c.count) out += c.name + "&" + std::to_string(*c.count) + ",";
    return out;
}

std::vector<VideoCount> ParseVideoCounts(const std::string& text) {
    std::vector<VideoCount> out;
    for (const std::string& part : Split(text, ',')) {
        if (part.empty()) continue;
        const std::vector<std::string> pieces = Split(part, '&');
        if (pieces.size() < 2) continue;
        // An unreadable count is kept as an entry without a number, so the caller can tell it from
        // a missing one.
        out.push_back({pieces[0], Number(pieces[1])});
    }
    return out;
}

}  // namespace shop_codec
