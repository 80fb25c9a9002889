#pragma once
// `slowshot levels map LEVEL --out FILE.png` and `slowshot levels map --all --out DIR`: a top-down picture
// of a level for its designer. The level is created in a scratch engine of the game and drawn by the game's
// own renderer through an orthographic camera looking straight down over the level's bounds; an overlay is
// painted over that picture, with a legend strip below it:
//   the waypoint route (white, from the spawn point, corners as dots, jumps as rings), each area's entry
//   trigger (green outline, with the area's name) and camera positions (magenta marks pointing where they
//   look), enemies (red; armed ones ringed in white) with their walking routes (dark red), hostages (blue),
//   trap activators (yellow diamonds) and the lethal boxes of kill volumes (orange outline), explosives
//   (orange dot and blast radius), glass (cyan outline), keys (gold), the finish (bright green box) and
//   dead triggers (black box).
// LEVEL is a level's asset key ("levels/level_07") or its file name ("level_07"). With --all, one picture per
// level of the pack list, named after the level (DIR/level_07.png). Exit code 0; 1 for a level that does
// not exist or a bad command line; 2 when no offscreen GL context exists or a picture cannot be written.
#include <filesystem>
#include <string>

namespace app {

int RunLevelsMap(const std::string& level, bool all, const std::string& out,
                 const std::filesystem::path& packs, const std::filesystem::path& assetsRoot);

}  // namespace app
