#pragma once
// `slowshot levels plan --count N [--packs FILE]`: the level order a pack list produces.
//
// Prints one JSON line per level number 1..N: {"level", "packIndex", "inPackIndex", "path", "eventsNumber",
// "countedNumber"}, computed by the real StageManager the way the game plays them: for each level a fresh
// manager loads its keys from a scratch store (a temporary file, removed afterwards), creates the level (no
// template is loaded), starts and completes it, saves, and the next level follows. The loop's shuffles draw
// from the engine's generator seeded with `seed`, so a plan is repeatable and matches a game run under the
// same seed from a fresh store.
//
// The pack list is checked first: an invalid one (bad JSON, no stage outside the loop exclusions, a negative
// count...) prints its errors on stderr and returns 1 without planning; warnings (stages the sequencing rules
// play unexpectedly, named) go to stderr and the plan is printed. Main thread; creates its own engine, so
// it must not run while another engine is current.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

// Level numbers planned at most (the plan's cost grows with the square of the count).
inline constexpr int kMaxLevelsPlanCount = 20000;

// `packsFile` empty: `defaultPacks`. Returns the process exit code.
int RunLevelsPlan(int count, const std::string& packsFile, const std::filesystem::path& defaultPacks,
                  uint64_t seed = 1);
int RunLevelsPlan(int count, const std::string& packsFile, const std::filesystem::path& defaultPacks,
                  uint64_t seed, std::ostream& out, std::ostream& err);

}  // namespace app
