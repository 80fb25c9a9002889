#pragma once
// `slowshot levels check --play [--seeds N]`: after the static checks, the autoplay bot (the perfect player)
// plays every level of the pack list headless under seeds 1 to N. Each play is a fresh process of this
// executable (`--headless --autoplay --levels 1 --level KEY --seed S` with a throw-away store and event
// log), several side by side, so a level that crashes or hangs is reported like one the bot lost. A lost play
// names the area the bot could not win: the one started and not completed when the level failed.
//   levels/level_07: warning: seed 3: the bot lost in area "Area 2"
//   levels/level_07: error: the bot won under none of 5 seeds (the bot lost in area "Area 2": 5)
// A level won under at least one seed passes (its lost seeds are warnings); one won under none is an error.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace app {

struct LevelPlayResult {
    std::string level;  // the template key
    int seeds = 0;
    int won = 0;
    std::vector<std::string> warnings;  // one per play that was not won
    std::map<std::string, int> lostIn;  // why a play was not won (the area it was lost in) -> how many times
};

struct PlayCheckOptions {
    std::filesystem::path executable = "/proc/self/exe";
    std::filesystem::path assetsRoot;  // passed on as --assets
    int seeds = 5;
    int parallel = 0;  // plays at once; 0: half the hardware threads
};

std::vector<LevelPlayResult> PlayLevels(const std::vector<std::string>& levelKeys, const PlayCheckOptions& o);

}  // namespace app
