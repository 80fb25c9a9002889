#pragma once
// A names list: random first names, last names and hobbies for generated characters and leaderboards.
//
// Four text files under the assets root (one entry per line) are named by the fields below and read when the
// component is created; each is split at line feeds into a list (a trailing carriage return is dropped and
// blank lines are skipped, so files edited on any system read the same). Female, male and last names are
// drawn uniformly through eng::Random::Shared() and removed from their list, so no name repeats within a
// scene; hobbies are drawn without removing. A missing or unreadable file gives one warning and an empty
// list; drawing from an empty list gives an empty string (one warning per list). Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

class Names : public eng::Component {
public:
    // Text files relative to the assets root ("data/names/female.txt").
    std::string femaleNamesAsset = "data/names/female.txt";
    std::string maleNamesAsset = "data/names/male.txt";
    std::string lastNamesAsset = "data/names/last.txt";
    std::string hobbies = "data/names/hobbies.txt";
    // Country flag sprites by key.
    std::vector<std::string> countries;

    // The lists read from the files.
    std::vector<std::string> femaleNames;
    std::vector<std::string> maleNames;
    std::vector<std::string> lastNames;
    std::vector<std::string> hobbiesList;

    std::string GetFemaleName();
    std::string GetMaleName();
    std::string GetLastName();
    std::string GetHobby();
    // A random flag sprite key; empty when there are none.
    std::string GetCountries();
    // The female then the male list, joined.
    std::vector<std::string> GetAllNames() const;
    // Keeps only the female names of at most kMaxNameLength characters.
    void RemoveOversize();
    static constexpr size_t kMaxNameLength = 10;

    // Splits a text at line feeds (see above).
    static std::vector<std::string> SplitLines(std::string_view text);
    // Reads the text file at `path` under the assets root; false (and `out` empty) when it cannot be read.
    static bool ReadText(const std::string& path, std::string& out);

    void Awake() override;

private:
    std::string Take(std::vector<std::string>& list, const char* what);
    std::vector<std::string> LoadList(const std::string& path, const char* what);
    bool warnedEmpty_[4] = {false, false, false, false};
};
