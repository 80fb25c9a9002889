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
// gunner waits there, engaged, until the first area releases it). The pack list's own errors and warnings
// (with the stage each names, StagePackList.h) come first, then the settings' problems:
//   packs: warning: stage "Assets/Resources/levels/level_03.json" (pack 1 "Advanced", stage #0) is flagged
//   ... settings: error: settings/Settings.json: /bulletSpeed: -5 is outside 1 to 100000; the default is kept
//
// Each level is created in a scratch engine of the game (the same registered types, a throw-away store)
// and destroyed again; nothing is played. Exit code 1 when there is an error, 0 otherwise. Main thread;
// creates its own engine, so it must not run while another engine is current.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app {

struct PlayCheckOptions;

struct LevelCheckReport {
    std::string level;  // the template key, or "packs" / "settings"
    std::vector<std::string> errors;
    std::vector<std::string> warnings;  // playable, but not as a designer would expect
};

// The project's settings (assets/settings): the physics settings and every data asset there, each problem an
// error (a bad value is replaced by its default in play, which is not what was authored).
std::vector<std::string> CheckSettings(const std::filesystem::path& assetsRoot);

// The problems of every level of the list; the first entry (level "packs") holds the list's own errors and
// warnings, the second (level "settings") the settings' errors (CheckSettings).
std::vector<LevelCheckReport> CheckLevels(const std::filesystem::path& packsFile,
                                          const std::filesystem::path& assetsRoot);

// The problems of one level given as template data (`key` names it in messages), checked as above.
std::vector<std::string> CheckLevelData(const std::string& key, const nlohmann::json& data,
                                        const std::filesystem::path& assetsRoot);

// `packsFile` empty: `defaultPacks`. Prints the list to `out`, errors then warnings of each entry, and a
// last line counting them apart ("levels check: 10 levels, 0 errors, 1 warning (FILE)"); returns the exit
// code: 1 when there is an error, 0 otherwise (warnings alone pass).
// With `play`, the bot then plays every level (LevelsPlayCheck.h): a level it wins under no seed is an
// error, each lost seed a warning, and the last line adds the plays won.
int RunLevelsCheck(const std::string& packsFile, const std::filesystem::path& defaultPacks,
                   const std::filesystem::path& assetsRoot, std::ostream& out,
                   const PlayCheckOptions* play = nullptr);

}  // namespace app
