#pragma once
// The command line of `slowshot`: the game's options and the tool subcommands, built on one CLI11 app so
// that main() and the tests parse exactly the same way.
//
//   slowshot [options]                      play (windowed, or --headless)
//   slowshot store dump|get KEY [options]   inspect the settings store
//   slowshot levels plan|check [options]    tools for the level list
//   slowshot voxels [--mode ...] [options]  generate a voxel figure and report it
//
// The common options (--store, --assets, --seed ...) are accepted before or after a subcommand. A command
// line that does not parse prints CLI11's message and exits with 1 (main.cpp).
#include <CLI/CLI.hpp>

#include <string>

#include "app/AppOptions.h"
#include "app/VoxelsCommand.h"

namespace app {

struct ToolCommands {
    CLI::App* store = nullptr;
    CLI::App* dump = nullptr;
    CLI::App* get = nullptr;
    std::string key;
    CLI::App* levels = nullptr;
    CLI::App* plan = nullptr;
    int planCount = 0;
    std::string planPacks;
    CLI::App* check = nullptr;
    std::string checkPacks;
    bool checkPlay = false;
    CLI::App* map = nullptr;
    std::string mapLevel, mapOut, mapPacks;
    bool mapAll = false;
    int checkSeeds = 5;
    CLI::App* voxels = nullptr;
    VoxelsRequest voxelsRequest;
};

// Adds the common options and the subcommands to `cli`, bound to `options` and `tools`.
void BuildCommandLine(CLI::App& cli, AppOptions& options, ToolCommands& tools);

// Runs what was parsed: a tool, or the game. Returns the process exit code.
int RunCommandLine(const AppOptions& options, const ToolCommands& tools);

}  // namespace app
