#pragma once
// Moving a damaged (or someone else's) settings file out of the way without losing it.
//
// The file and its SQLite companions (`-wal`, `-shm`, `-journal`) are renamed together to
// `<name>.<label>-<stamp>`, the label saying why ("corrupt", "foreign"); companions keep their suffix after
// it, so the set still opens as one database. When that name or any of its companions is taken, a counter
// is added: `<name>.corrupt-<stamp>-2`, ...
// Nothing is ever deleted or overwritten. Assumes one game process owns the folder (the name is checked,
// then renamed). Main thread only.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace eng::store {

// A UTC time as `20261223T051200Z`.
std::string UtcStamp(std::chrono::system_clock::time_point time);

// Renames `file` and its companions aside; returns the new name of `file`. On failure returns nothing and
// sets `error` to what went wrong and where anything already moved went.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, const std::string& stamp,
                                               std::string& error, const std::string& label = "corrupt");

}  // namespace eng::store
