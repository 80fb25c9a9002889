#pragma once
// The kit's level reports, appended as JSON lines to a file in the user data folder, next to the settings
// store: $XDG_DATA_HOME/slowshot/analytics.jsonl (or ~/.local/share/slowshot/analytics.jsonl); a store
// opened elsewhere (--store) takes the file along into its folder; ADSettings "analyticsFile" overrides
// both. One object per line, for example
//   {"event":"level_started","level":12,"timestamp":1766469600}
//   {"event":"level_failed","level":12,"score":0,"timestamp":1766469655}
// "level" is the stage's eventsNumber. A file that cannot be written is logged once and the reports are
// dropped; the game never waits for or depends on them. Main thread only.
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Event.h"

namespace Core::Advertisement {

class AnalyticsLog {
public:
    static std::filesystem::path DefaultPath();
    // Every report the kit makes while reports are enabled, whether or not the file took it (diagnostics
    // such as the headless runner's event log listen here). Class-wide: it outlives the scenes.
    static eng::Event<const nlohmann::json&> onReport;

    void SetPath(std::filesystem::path path);
    const std::filesystem::path& path() const { return path_; }
    // Appends one line; false when it could not be written.
    bool Append(const nlohmann::json& line);
    // Reports stop (privacy consent withdrawn) or resume.
    bool enabled = true;

private:
    std::filesystem::path path_ = DefaultPath();
    bool warned_ = false;
};

}  // namespace Core::Advertisement
