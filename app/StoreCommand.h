#pragma once
// `slowshot store dump` and `slowshot store get KEY`.
//
// The tools only read: the store is opened read-only, so a missing file stays missing, and a damaged file or
// a database the game did not create is reported on stderr and left exactly as it is (not moved aside, not
// converted). Exit codes: 0; 1 when `store get` finds no such key; 2 when the store cannot be read (damaged,
// not a store of the game, unreadable).
#include <filesystem>
#include <string>

namespace app {

// Prints every key with its type and value as one JSON object on stdout, sorted by key, in time linear in
// the number of keys (after the sort). Returns the exit code.
int RunStoreDump(const std::filesystem::path& storePath);
// Prints one key's value on stdout. Returns the exit code.
int RunStoreGet(const std::filesystem::path& storePath, const std::string& key);

}  // namespace app
