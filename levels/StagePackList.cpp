/*
 * Turns JSON into a StageManager::PackList and collects everything wrong with it in a Report that
 * the caller owns. A file is read to text, the text is parsed to JSON, and Parse copies the JSON
 * into the list; a layer that fails adds its error and returns nullopt, so the next one never sees
 * its output. CheckSequencing is a separate second step that works out by arithmetic on pack
 * lengths and flags how the list would play. The Validate functions join both steps, and run the
 * second only on a list that parsed whole.
 */
#include "levels/StagePackList.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <numeric>
#include <set>

#include "engine/assets/DataFile.h"

namespace {

using Json = nlohmann::json;

// Reads one optional field into `out`; a value of the wrong type is an error naming where it is.
bool ReadBool(const Json& entry, const char* key, const std::string& where, bool& out,
              StagePackList::Report& report) {
    // An absent key leaves `out` as the caller initialised it, as does a value of the wrong type;
    // only a real boolean is written.
    if (!entry.contains(key)) return true;
    const Json& v = entry.at(key);
    if (!v.is_boolean()) {
        report.errors.push_back(fmt::format("{}.{} is {}, not true or false", where, key, v.dump()));
        return false;
    }
    out = v.get<bool>();
    return true;
}

// Carries on after a bad field, so one run reports every faulty field of the stage. The stage
// returned may then be half filled, which does no harm: Parse sees that errors were added and
// gives no list at all.
StageManager::StageData ParseStage(const Json& entry, const std::string& where,
                                   StagePackList::Report& report) {
    StageManager::StageData stage;
    if (entry.contains("eventsNumber")) {
        const Json& v = entry.at("eventsNumber");
        // A value written 3.0 is stored as a float and is refused here. The range test below reads
        // the number in the signedness it is stored in, because a large unsigned value read as
        // int64_t could turn negative.
        if (!v.is_number_integer()) {
            report.errors.push_back(
                fmt::format("{}.eventsNumber is {}, not a whole number", where, v.dump()));
        } else if (v.is_number_unsigned()
                       ? v.get<uint64_t>() > std::numeric_limits<int>::max()
                       : (v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<int>::max())) {
            report.errors.push_back(fmt::format("{}.eventsNumber is {}, outside 0..{}", where, v.dump(),
                                                std::numeric_limits<int>::max()));
        } else {
            // The range has been checked, so narrowing to int cannot change the value. Unchecked,
            // 4294967297 would typically come out as 1.
            stage.eventsNumber = v.get<int>();
        }
    }
    // The results of ReadBool are not needed here: a failure has already added an error, and that
    // alone makes Parse reject the list.
    ReadBool(entry, "exludeFromLoop", where, stage.exludeFromLoop, report);
    ReadBool(entry, "exludeFromCount", where, stage.exludeFromCount, report);
    ReadBool(entry, "exludeFromShuffle", where, stage.exludeFromShuffle, report);
    // The type is tested before get<std::string>(), which throws on anything but a string. An
    // empty string is refused like a wrong type.
    if (!entry.contains("path")) {
        report.errors.push_back(fmt::format("{} has no path", where));
    } else if (!entry.at("path").is_string() || entry.at("path").get<std::string>().empty()) {
        report.errors.push_back(
            fmt::format("{}.path is {}, not a template path", where, entry.at("path").dump()));
    } else {
        stage.path = entry.at("path").get<std::string>();
    }
    return stage;
}

// The marker has to begin a folder name, so it must stand at the start of the path or right after
// a slash. In "Assets/MyResources/a" it is found at 9, after a 'y', and does not count; the search
// goes on from the next character, so "MyResources/Resources/a" is still accepted.
bool HasResourcesFolder(const std::string& path) {
    static const std::string kMarker = "Resources/";
    for (size_t p = path.find(kMarker); p != std::string::npos; p = path.find(kMarker, p + 1))
        if (p == 0 || path[p - 1] == '/') return true;
    return false;
}

}  // namespace

std::vector<std::string> StagePackList::Report::lines() const {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back("error: " + e);
    for (const auto& w : warnings) out.push_back("warning: " + w);
    return out;
}

// Both indexes are 0-based and unchecked, so they must name an existing stage. The text reads
// like: stage "a.prefab" (pack 0 "Intro", stage #2).
std::string StagePackList::DescribeStage(const StageManager::PackList& list, int pack, int index) {
    const auto& p = list.stagesPacks[static_cast<size_t>(pack)];
    return fmt::format("stage \"{}\" (pack {} \"{}\", stage #{})",
                       p.stageData[static_cast<size_t>(index)].path, pack, p.name, index);
}

std::optional<StageManager::PackList> StagePackList::Parse(const Json& data, Report& report) {
    // The caller's report may already hold errors from elsewhere, so success is judged by whether
    // the count grew during this call, not by the report being empty.
    const size_t errorsBefore = report.errors.size();
    StageManager::PackList list;
    // contains() answers false on anything but an object, so without this test an array or a
    // number would pass as a valid list made of defaults.
    if (!data.is_object()) {
        report.errors.push_back(fmt::format("the pack list is {}, not a JSON object", data.type_name()));
        return std::nullopt;
    }
    if (data.contains("outType")) {
        // Comparing a JSON value with a text is simply false when the value is not a string, so a
        // number or null falls through to the error without an exception.
        const Json& v = data.at("outType");
        if (v == "Mix")
            list.outType = StageManager::OutType::Mix;
        else if (v == "Repeat")
            list.outType = StageManager::OutType::Repeat;
        else
            report.errors.push_back(fmt::format("outType is {}, not \"Mix\" or \"Repeat\"", v.dump()));
    }
    if (data.contains("stagesPacks")) {
        const Json& packs = data.at("stagesPacks");
        if (!packs.is_array()) {
            report.errors.push_back(fmt::format("stagesPacks is {}, not an array", packs.type_name()));
            return std::nullopt;
        }
        for (size_t i = 0; i < packs.size(); ++i) {
            const Json& pack = packs[i];
            // Places in messages are indexes of the JSON arrays, not of `list`. A skipped pack or
            // stage makes the two differ, but then an error exists and the list is dropped.
            const std::string packWhere = fmt::format("stagesPacks[{}]", i);
            if (!pack.is_object()) {
                report.errors.push_back(fmt::format("{} is {}, not an object", packWhere, pack.type_name()));
                continue;
            }
            StageManager::StagesPackData packData;
            if (pack.contains("name")) {
                if (pack.at("name").is_string())
                    packData.name = pack.at("name").get<std::string>();
                else
                    report.errors.push_back(
                        fmt::format("{}.name is {}, not text", packWhere, pack.at("name").dump()));
            }
            // A pack without stageData stays in the list as an empty pack, so pack indexes keep
            // matching the file; CheckSequencing steps over it.
            if (pack.contains("stageData")) {
                const Json& stages = pack.at("stageData");
                if (!stages.is_array()) {
                    report.errors.push_back(
                        fmt::format("{}.stageData is {}, not an array", packWhere, stages.type_name()));
                } else {
                    for (size_t j = 0; j < stages.size(); ++j) {
                        const Json& entry = stages[j];
                        const std::string where = fmt::format("{}.stageData[{}]", packWhere, j);
                        if (!entry.is_object()) {
                            report.errors.push_back(
                                fmt::format("{} is {}, not an object", where, entry.type_name()));
                            continue;
                        }
                        packData.stageData.push_back(ParseStage(entry, where, report));
                    }
                }
            }
            list.stagesPacks.push_back(std::move(packData));
        }
    }
    // The only place where field errors take effect: everything readable has been visited by now,
    // so the report is as complete as one pass can make it.
    if (report.errors.size() != errorsBefore) return std::nullopt;
    return list;
}

std::optional<StageManager::PackList> StagePackList::ParseText(std::string_view text, Report& report) {
    return ParseText(text, report, "the pack list");
}

// `source` appears only in the error for text that is not valid JSON. Errors from Parse give the
// place inside the document instead, such as stagesPacks[0].stageData[2].path.
std::optional<StageManager::PackList> StagePackList::ParseText(std::string_view text, Report& report,
                                                               const std::string& source) {
    Json data;
    std::string why;
    // Comments are allowed, as in every other asset of the game; nesting and numbers are checked there too.
    if (!eng::ParseJson(text, data, why)) {
        report.errors.push_back(fmt::format("{}: {}", source, why));
        return std::nullopt;
    }
    return Parse(data, report);
}

std::optional<StageManager::PackList> StagePackList::ReadFile(const std::filesystem::path& file,
                                                              Report& report) {
    std::string text, why;
    if (!eng::ReadDataFile(file, text, why)) {
        report.errors.push_back(fmt::format("cannot read the pack list file {}: {}", file.string(), why));
        return std::nullopt;
    }
    return ParseText(text, report, "the pack list file " + file.string());
}

namespace {

using PackList = StageManager::PackList;
using Report = StagePackList::Report;

// Flags that contradict each other, and stages outside a "Resources/" folder.
void CheckStageFlags(const PackList& list, int p, Report& report) {
    const auto& stages = list.stagesPacks[static_cast<size_t>(p)].stageData;
    for (int k = 0; k < static_cast<int>(stages.size()); ++k) {
        const auto& stage = stages[static_cast<size_t>(k)];
        if (stage.exludeFromLoop && stage.exludeFromShuffle)
            report.warnings.push_back(
                fmt::format("{} is flagged both exludeFromLoop and exludeFromShuffle: in Mix mode its "
                            "pack's loop block "
                            "gets one entry too many, which shifts every later loop level",
                            StagePackList::DescribeStage(list, p, k)));
        if (!HasResourcesFolder(stage.path))
            report.warnings.push_back(fmt::format("{} is not under a \"Resources/\" folder",
                                                  StagePackList::DescribeStage(list, p, k)));
    }
}

// Mix mode: in loop j the pack's positions hold its own loop stages' sequence indexes, and position k plays
// stage (k + r) mod length with r = (start + j N) mod length. Over all loops r takes every value
// start + m gcd(N, length), modulo length.
void CheckMixRotation(const PackList& list, int p, int start, int n, Report& report) {
    const auto& stages = list.stagesPacks[static_cast<size_t>(p)].stageData;
    const int length = static_cast<int>(stages.size());
    // Adding N again and again modulo the length reaches just the multiples of their gcd, so
    // length / g steps cover every loop. With N = 10, a pack of 4 starting at 4 has g = 2 and
    // rotations 4 % 4 = 0 and 6 % 4 = 2; zero leaves the pack in place and is not kept.
    const int g = std::gcd(n, length);
    std::set<int> rotations;
    for (int m = 0; m < length / g; ++m) {
        const int r = (start + m * g) % length;
        if (r != 0) rotations.insert(r);
    }
    if (rotations.empty()) return;
    // A set, so that a stage reached by several rotations is named once, and in pack order. With
    // length 4 and r = 2, position 2 plays stage (2 + 2) % 4 = 0; if stage 0 is flagged
    // exludeFromLoop, it is recorded.
    std::set<int> playedExcluded;
    for (int r : rotations)
        for (int k = 0; k < length; ++k)
            if (!stages[static_cast<size_t>(k)].exludeFromLoop) {
                const int played = (k + r) % length;
                if (stages[static_cast<size_t>(played)].exludeFromLoop) playedExcluded.insert(played);
            }
    for (int k : playedExcluded)
        report.warnings.push_back(
            fmt::format("{} is flagged exludeFromLoop but is played in the loop: the pack starts "
                        "at sequence index {} "
                        "and there are {} stages, which are not both multiples of its length {}, "
                        "so the loop plays "
                        "the pack rotated",
                        StagePackList::DescribeStage(list, p, k), start, n, length));
    // No look at the single rotations is needed: any r other than zero below the length moves
    // every stage from its place. Stages also flagged exludeFromLoop are left out, as
    // CheckStageFlags already reports that pair.
    for (int k = 0; k < length; ++k)
        if (stages[static_cast<size_t>(k)].exludeFromShuffle &&
            !stages[static_cast<size_t>(k)].exludeFromLoop)
            report.warnings.push_back(
                fmt::format("{} is flagged exludeFromShuffle but does not keep its place in the loop: the "
                            "pack is "
                            "played rotated (it starts at sequence index {} of {} stages, length {})",
                            StagePackList::DescribeStage(list, p, k), start, n, length));
}

// Repeat mode plays the first stage of every pack in every loop.
void CheckRepeatFirst(const PackList& list, int p, Report& report) {
    const auto& stages = list.stagesPacks[static_cast<size_t>(p)].stageData;
    bool packHasLoopStage = false;
    for (const auto& stage : stages) packHasLoopStage = packHasLoopStage || !stage.exludeFromLoop;
    // A pack with no loop stage at all gets no warning. For an empty pack packHasLoopStage stays
    // false, which also keeps front() from being called on it.
    if (packHasLoopStage && stages.front().exludeFromLoop)
        report.warnings.push_back(
            fmt::format("{} is flagged exludeFromLoop but Repeat mode plays the first "
                        "stage of its "
                        "pack in every loop",
                        StagePackList::DescribeStage(list, p, 0)));
}

}  // namespace

// Needs two walks over the packs: the rotation check of even the first pack depends on N, the
// total over all of them. It adds to the report and returns nothing, so callers look at
// Report::ok().
void StagePackList::CheckSequencing(const StageManager::PackList& list, Report& report) {
    int n = 0;
    bool anyLoopStage = false;
    for (const auto& pack : list.stagesPacks) {
        n += static_cast<int>(pack.stageData.size());
        for (const auto& stage : pack.stageData) anyLoopStage = anyLoopStage || !stage.exludeFromLoop;
    }
    if (n == 0) {
        report.errors.push_back("the pack list has no stage");
        return;
    }
    // Does not return, so the warnings below are still gathered along with this error.
    if (!anyLoopStage)
        report.errors.push_back(
            "every stage is flagged exludeFromLoop: the loop after the first pass has nothing to play (the "
            "search "
            "for a loop position would never end)");

    const bool mix = list.outType == StageManager::OutType::Mix;
    int start = 0;  // sequence index of the pack's first stage
    for (size_t pi = 0; pi < list.stagesPacks.size(); ++pi) {
        const auto& stages = list.stagesPacks[pi].stageData;
        const int length = static_cast<int>(stages.size());
        const int p = static_cast<int>(pi);
        CheckStageFlags(list, p, report);
        // An empty pack takes up no sequence index, so `start` stays right without it, and the
        // length is a divisor from here on.
        if (length == 0) continue;
        // Example: after a pack of 3 stages, a pack of 2 starts at index 3 and plays (3 + 0) % 2 =
        // 1, then (3 + 1) % 2 = 0, which is reported as the order "#1, #0".
        if (start % length != 0) {
            std::string order;
            for (int k = 0; k < length; ++k)
                order += fmt::format("{}#{}", k ? ", " : "", (start + k) % length);
            report.warnings.push_back(
                fmt::format("pack {} \"{}\" starts at sequence index {}, not a multiple of its length {}: "
                            "the first pass plays "
                            "its stages in the order {}",
                            p, list.stagesPacks[pi].name, start, length, order));
        }
        if (mix)
            CheckMixRotation(list, p, start, n, report);
        else
            CheckRepeatFirst(list, p, report);
        start += length;
    }
}

// When parsing fails the sequencing is not checked: with packs or stages left out, the start
// indexes and N would be wrong and so would the warnings.
StagePackList::Report StagePackList::ValidatePackList(const Json& data) {
    Report report;
    if (auto list = Parse(data, report)) CheckSequencing(*list, report);
    return report;
}

StagePackList::Report StagePackList::ValidatePackListText(std::string_view text) {
    Report report;
    if (auto list = ParseText(text, report)) CheckSequencing(*list, report);
    return report;
}

StagePackList::Report StagePackList::ValidatePackListFile(const std::filesystem::path& file) {
    Report report;
    if (auto list = ReadFile(file, report)) CheckSequencing(*list, report);
    return report;
}
