#pragma once
// The level manager's pack list as data: reading it from JSON and checking that it can be played.
//
// The JSON mirrors the manager's fields by name:
//   {"outType": "Mix" | "Repeat",
//    "stagesPacks": [{"name": "...", "stageData": [{"eventsNumber": 1, "exludeFromLoop": false,
//                     "exludeFromCount": false, "exludeFromShuffle": false,
//                     "path": "Assets/Resources/levels/level_01.prefab"}]}]}
// A missing key takes the field's default ("Mix", no packs, no stages, flags false, eventsNumber 0), except
// `path`, which every stage needs.
//
// Errors make a list unplayable: a file that cannot be read or is larger than 64 MiB, bad JSON (with the
// line and column: bad syntax, a number too large such as 1e400, nesting deeper than 256), a value of the
// wrong type, a negative or non-integer
// eventsNumber, a stage without a path, no stage at all, or no stage outside the loop exclusions (the loop
// would have nothing to play and the walk that finds a loop position would never end). Warnings name the
// stages that the sequencing rules play in a way a designer would not expect:
//   - in Mix mode a pack whose first sequence index or N is not a multiple of its length is played rotated
//     in the loop (the in-pack index is the sequence index modulo the pack's length); when a rotation lands
//     a played position on a stage flagged exludeFromLoop, that stage is played in the loop, and a stage
//     flagged exludeFromShuffle no longer keeps its place;
//   - the same rotation in the first pass changes the order of the pack's stages;
//   - a stage with both exludeFromLoop and exludeFromShuffle puts two entries into its pack's queue block,
//     which shifts every later queue entry (Mix mode);
//   - in Repeat mode the loop plays each pack's first stage, so a pack whose first stage is flagged
//     exludeFromLoop plays it in the loop;
//   - a path without the "Resources/" marker.
// Stateless; any thread (it touches nothing shared).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "levels/StageManager.h"

class StagePackList {
public:
    struct Report {
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        bool ok() const { return errors.empty(); }
        // Every problem as one line: "error: ..." lines first, then "warning: ..." lines.
        std::vector<std::string> lines() const;
    };

    // Reads the list; structural errors go to `report` and give none.
    static std::optional<StageManager::PackList> Parse(const nlohmann::json& data, Report& report);
    static std::optional<StageManager::PackList> ParseText(std::string_view text, Report& report);
    // The same, naming the text `source` in its errors ("the pack list file levels/packs.json").
    static std::optional<StageManager::PackList> ParseText(std::string_view text, Report& report,
                                                           const std::string& source);
    static std::optional<StageManager::PackList> ReadFile(const std::filesystem::path& file, Report& report);

    // The sequencing checks (errors and warnings above) of a list that parsed.
    static void CheckSequencing(const StageManager::PackList& list, Report& report);

    // Parse + CheckSequencing.
    static Report ValidatePackList(const nlohmann::json& data);
    static Report ValidatePackListText(std::string_view text);
    static Report ValidatePackListFile(const std::filesystem::path& file);

    // How a stage is named in messages: its path, pack and place.
    static std::string DescribeStage(const StageManager::PackList& list, int pack, int index);
};
