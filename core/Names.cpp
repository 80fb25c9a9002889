/*
 * Fills four word lists from text on disk and hands out random entries from them. Awake loads each
 * list through LoadList, which reads the text with ReadText and cuts it up with SplitLines; the
 * getters then work on the lists in memory alone. First and last names leave their list when Take
 * draws them, so GetAllNames returns just the first names not yet drawn. Hobbies and countries are
 * drawn in place and can repeat.
 */
#include "core/Names.h"

#include "engine/assets/Assets.h"
#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t CharacterCount(const std::string& s) {
    size_t n = 0;
    // "é" is the two bytes C3 A9: C3 counts, A9 has the top bits 10 and does not, so the result is
    // 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Maps a list's label to its slot in warnedEmpty_. The labels must match those the getters pass to
// Take; an unknown one shares slot 3 with the hobbies.
int ListIndex(const char* what) {
    const std::string_view w(what);
    if (w == "female name") return 0;
    if (w == "male name") return 1;
    if (w == "last name") return 2;
    return 3;
}

}  // namespace

std::vector<std::string> Names::SplitLines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed ends at the text's size, and the next start then stops
        // the loop: "a\nb" gives "a", then "b" with start = 4.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) out.emplace_back(line);
        start = end + 1;
    }
    return out;
}

bool Names::ReadText(const std::string& path, std::string& out) {
    out.clear();
    const std::filesystem::path relative(path);
    // Joined with `/`, an absolute path would replace the root, and ".." could climb out of it.
    // The dots are looked for anywhere, so "a..b.txt" is refused too.
    if (path.empty() || relative.is_absolute() || path.find("..") != std::string::npos) return false;
    const eng::Assets* assets = eng::Assets::TryCurrent();
    const std::filesystem::path root = assets ? assets->root() : std::filesystem::path(SLOWSHOT_ASSETS_DIR);
    std::string why;
    return eng::ReadDataFile(root / relative, out, why);
}

std::vector<std::string> Names::LoadList(const std::string& path, const char* what) {
    std::string text;
    if (!ReadText(path, text)) {
        eng::log::Warning(
            "Names: cannot read the {} list \"{}\" under the assets folder; the list stays empty", what,
            path);
        return {};
    }
    return SplitLines(text);
}

void Names::Awake() {
    femaleNames = LoadList(femaleNamesAsset, "female name");
    maleNames = LoadList(maleNamesAsset, "male name");
    lastNames = LoadList(lastNamesAsset, "last name");
    hobbiesList = LoadList(hobbies, "hobby");
}

std::string Names::Take(std::vector<std::string>& list, const char* what) {
    if (list.empty()) {
        bool& warned = warnedEmpty_[ListIndex(what)];
        if (!warned) eng::log::Warning("Names: the {} list is empty; an empty name is given", what);
        warned = true;
        return {};
    }
    // Relies on Range leaving out its upper bound: with 3 names the index must be 0 to 2.
    const int i = eng::Random::Shared().Range(0, static_cast<int>(list.size()));
    std::string name = std::move(list[static_cast<size_t>(i)]);
    list.erase(list.begin() + i);
    return name;
}

std::string Names::GetFemaleName() {
    return Take(femaleNames, "female name");
}
std::string Names::GetMaleName() {
    return Take(maleNames, "male name");
}
std::string Names::GetLastName() {
    return Take(lastNames, "last name");
}

std::string Names::GetHobby() {
    if (hobbiesList.empty()) {
        if (!warnedEmpty_[3]) eng::log::Warning("Names: the hobby list is empty; an empty hobby is given");
        warnedEmpty_[3] = true;
        return {};
    }
    return hobbiesList[static_cast<size_t>(
        eng::Random::Shared().Range(0, static_cast<int>(hobbiesList.size())))];
}

std::string Names::GetCountries() {
    if (countries.empty()) return {};
    return countries[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(countries.size())))];
}

std::vector<std::string> Names::GetAllNames() const {
    std::vector<std::string> all = femaleNames;
    all.insert(all.end(), maleNames.begin(), maleNames.end());
    return all;
}

void Names::RemoveOversize() {
    std::erase_if(femaleNames, [](const std::string& n) { return CharacterCount(n) > kMaxNameLength; });
}
