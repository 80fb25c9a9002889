/*
 * Writes each report as one line of JSON at the end of a file. Append tells the listeners first,
 * then creates the folder, rotates the file if the line would not fit, and opens it just for this
 * write. Failures are returned or logged once per path, and no error stops later reports from
 * being tried.
 */
#include "ads/AnalyticsLog.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Core::Advertisement {

fs::path AnalyticsLog::DefaultPath() {
    // The same folder rules as the settings store: absolute XDG_DATA_HOME, else ~/.local/share.
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path root;
    if (data && *data && fs::path(data).is_absolute()) {
        root = data;
    } else {
        const char* home = std::getenv("HOME");
        root = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return root / "slowshot" / "analytics.jsonl";
}

void AnalyticsLog::SetPath(fs::path path) {
    // An empty path selects the default. A new path also gets its warnings afresh, hence the two
    // resets.
    path_ = path.empty() ? DefaultPath() : std::move(path);
    warned_ = false;
    rotateWarned_ = false;
}

fs::path AnalyticsLog::rotatedPath() const {
    return path_.string() + ".1";
}

void AnalyticsLog::Rotate() {
    std::error_code ec;
    // If the rename fails, Append carries on with the old file.
    fs::rename(path_, rotatedPath(), ec);  // replaces the older rotated file
    if (ec && !rotateWarned_) {
        eng::log::Warning("Analytics: cannot rotate {} to {} ({}); it goes on growing", path_.string(),
                          rotatedPath().string(), ec.message());
        rotateWarned_ = true;
    }
}

eng::Event<const nlohmann::json&> AnalyticsLog::onReport;

bool AnalyticsLog::Append(const nlohmann::json& line) {
    if (!enabled) return false;
    onReport.Raise(line);
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    const std::string text = line.dump() + '\n';
    const std::uintmax_t size = fs::file_size(path_, ec);
    // A missing file sets `ec` and needs no rotation. With the default limit of 1048576, a file of
    // 1048500 bytes still takes a line of 76 but is rotated for one of 77. An empty file is never
    // rotated, even for a line above the limit.
    if (!ec && size > 0 && size + text.size() > maxBytes) Rotate();
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) out << text;
    if (!out) {
        if (!warned_)
            eng::log::Warning("Analytics: cannot write {}; level reports are dropped", path_.string());
        warned_ = true;
        return false;
    }
    return true;
}

}  // namespace Core::Advertisement
