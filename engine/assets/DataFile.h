#pragma once
// Reading data files without trusting them: every data file the engine and the game read (JSON assets,
// settings, pack lists, scripts, fonts, sounds, shaders) goes through these, so a huge or endless file
// (/dev/zero, a log written by mistake) and a document nested thousands of levels deep each give one clear
// reason instead of running out of memory or stack.
//
//   std::string text, why;
//   if (!eng::ReadDataFile(path, text, why)) log::Error("{}: {}", path.string(), why);
//   nlohmann::json j;
//   if (!eng::ParseJson(text, j, why)) log::Error("{}: {}", path.string(), why);
//
// The reasons never name the file (the caller does: "<file>: <reason>") and never quote more than a few
// characters of it.
// ParseJson reports where a document goes wrong as "line L, column C" (both from 1): bad syntax, a number
// too large for a double (1e400), nesting deeper than kMaxJsonDepth. Any thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// The largest data file read (64 MiB); the shipped data is a few hundred kilobytes.
inline constexpr std::uintmax_t kMaxDataFileBytes = std::uintmax_t{64} << 20;
// The deepest nesting of arrays and objects in a JSON document; the shipped data nests under 20 levels.
inline constexpr int kMaxJsonDepth = 256;

// The whole file in `out`; false with the reason in `why` when it cannot be opened or holds more than
// `limit` bytes (regular files are refused by their size before any byte is read; other files, such as
// devices and pipes, are read up to the limit).
bool ReadDataFile(const std::filesystem::path& file, std::string& out, std::string& why,
                  std::uintmax_t limit = kMaxDataFileBytes);
bool ReadDataFile(const std::filesystem::path& file, std::vector<unsigned char>& out, std::string& why,
                  std::uintmax_t limit = kMaxDataFileBytes);

// Parses one JSON document (comments allowed unless `allowComments` is false); false with the reason in
// `why` (see the top).
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& why, bool allowComments = true,
               int maxDepth = kMaxJsonDepth);

// ReadDataFile, then ParseJson.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& why);

// "1.5 MiB", "12 bytes": a size for messages.
std::string DescribeSize(std::uintmax_t bytes);

}  // namespace eng
