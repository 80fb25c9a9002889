#include "engine/store/MoveAside.h"

#include <array>
#include <ctime>
#include <string>
#include <system_error>

namespace eng::store {
namespace {
namespace fs = std::filesystem;

// Companions first: should one of them fail to move, the damaged file stays where it is and is found damaged
// again next time, instead of a fresh database at the old name picking up a stale `-wal`.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};
constexpr int kMaxCounter = 1000;

bool Taken(const fs::path& p) {
    std::error_code ec;
    // symlink_status: a dangling link still occupies the name. A name that cannot be checked counts as taken.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

bool TakenWithCompanions(const std::string& name) {
    if (Taken(name)) return true;
    for (const char* c : kCompanions)
        if (Taken(name + c)) return true;
    return false;
}
}  // namespace

std::string UtcStamp(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(buf, n);
}

std::optional<fs::path> MoveAside(const fs::path& file, const std::string& stamp, std::string& error,
                                  const std::string& label) {
    const std::string stem = file.string() + "." + label + "-" + stamp;
    std::string base;
    for (int n = 1; n <= kMaxCounter && base.empty(); ++n) {
        std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (!TakenWithCompanions(candidate)) base = std::move(candidate);
    }
    if (base.empty()) {
        error = "every name from " + stem + " to " + stem + "-" + std::to_string(kMaxCounter) + " is taken";
        return std::nullopt;
    }

    std::string moved;  // what already went aside, for the error message
    for (const char* c : kCompanions) {
        const fs::path from = file.string() + c;
        if (!Taken(from)) continue;
        std::error_code ec;
        fs::rename(from, base + c, ec);
        if (ec) {
            error = "cannot rename " + from.string() + " to " + base + c + ": " + ec.message() + moved;
            return std::nullopt;
        }
        moved += "; " + from.string() + " is now " + base + c;
    }
    std::error_code ec;
    fs::rename(file, base, ec);
    if (ec) {
        error = "cannot rename " + file.string() + " to " + base + ": " + ec.message() + moved;
        return std::nullopt;
    }
    return fs::path(base);
}

}  // namespace eng::store
