#pragma once
// `slowshot levels check [--packs FILE]`: loads every level template of a pack list and reports what would
// break a level in play, as a list, one line a problem:
//   levels/level_03: error: area "Area 2" has no goals
// Checked per level: the template loads (a missing file, an unknown component type, a bad field value or a
// reference that resolves to nothing are the template reader's own error lines, kept as they are); the
// level has a Stage with a spawn point; every trigger call has a target and a known operation; there is one
// gunner route, and every waypoint belongs to it or to a walking character's route (else it is a route
// wired to nothing); every PuzzleArea has goals, a camera position (cameraHolders) and
// an entry trigger wired to it (an OnTriggerHandler calling "PuzzleArea.ProceedEntered" on the area); the
// level has a waypoint route with points, and the route (from the spawn point through its waypoints)
// passes through every area's entry trigger; the spawn point lies inside the first area's entry trigger (the
// gunner waits there, engaged, until the first area releases it). The pack list's own errors come first.
//
// Each level is created in a scratch engine of the game (the same registered types, a throw-away store)
// and destroyed again; nothing is played. Exit code 0 when every level is clean, 1 otherwise. Main thread;
// creates its own engine, so it must not run while another engine is current.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app {

struct LevelCheckReport {
    std::string level;  // the template key
    std::vector<std::string> errors;
};

// The problems of every level of the list; the first entry (level "packs") holds the list's own errors.
std::vector<LevelCheckReport> CheckLevels(const std::filesystem::path& packsFile,
                                          const std::filesystem::path& assetsRoot);

// The problems of one level given as template data (`key` names it in messages), checked as above.
std::vector<std::string> CheckLevelData(const std::string& key, const nlohmann::json& data,
                                        const std::filesystem::path& assetsRoot);

// `packsFile` empty: `defaultPacks`. Prints the list to `out` and returns the exit code.
int RunLevelsCheck(const std::string& packsFile, const std::filesystem::path& defaultPacks,
                   const std::filesystem::path& assetsRoot, std::ostream& out);

}  // namespace app
