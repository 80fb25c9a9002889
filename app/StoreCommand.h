#pragma once
// `slowshot store dump` and `slowshot store get KEY`.
#include <filesystem>
#include <string>

namespace app {

// Prints every key with its type and value as one JSON object on stdout. Returns the exit code.
int RunStoreDump(const std::filesystem::path& storePath);
// Prints one key's value on stdout; exit code 1 when the key is absent.
int RunStoreGet(const std::filesystem::path& storePath, const std::string& key);

}  // namespace app
