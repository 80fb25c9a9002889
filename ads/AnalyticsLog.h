#pragma once
// The kit's level reports, appended as JSON lines to a file in the user data folder, next to the settings
// store: $XDG_DATA_HOME/slowshot/analytics.jsonl (or ~/.local/share/slowshot/analytics.jsonl); a store
// opened elsewhere (--store) takes the file along into its folder; ADSettings "analyticsFile" overrides
// both. One object per line, for example
//   {"event":"level_started","level":12,"timestamp":1766469600}
//   {"event":"level_failed","level":12,"score":0,"timestamp":1766469655}
// "level" is the stage's eventsNumber. A file that cannot be written is logged once and the reports are
// dropped; the game never waits for or depends on them. The file is rotated: when a line would take it past
// maxBytes, it is renamed to `analytics.jsonl.1` (replacing the older one) and a new file begins, so the
// reports take at most about twice maxBytes on disk however long the game is played. Main thread only.
#include <cstdint>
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
    // The size at which the file is rotated. 1 MiB holds about fifteen thousand reports.
    static constexpr std::uintmax_t kDefaultMaxBytes = std::uintmax_t{1} << 20;
    std::uintmax_t maxBytes = kDefaultMaxBytes;
    // Where a rotated file goes: the path with ".1" added.
    std::filesystem::path rotatedPath() const;

private:
    void Rotate();

    std::filesystem::path path_ = DefaultPath();
    bool warned_ = false;
    bool rotateWarned_ = false;
};

}  // namespace Core::Advertisement
