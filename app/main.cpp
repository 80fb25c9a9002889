// slowshot: the game, its headless runner and its tools.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/AppOptions.h"
#include "app/LevelsCheckCommand.h"
#include "app/LevelsPlanCommand.h"
#include "app/StoreCommand.h"

int main(int argc, char** argv) {
    CLI::App cli{"Slowshot: steer one bullet through every area."};
    app::AppOptions options;
    app::AddCommonOptions(cli, options);

    auto* store = cli.add_subcommand("store", "Inspect the saved settings store");
    store->require_subcommand(1);
    auto* dump = store->add_subcommand("dump", "Print every key with its type and value as JSON");
    std::string key;
    auto* get = store->add_subcommand("get", "Print one key's value");
    get->add_option("KEY", key, "The key")->required();

    auto* levels = cli.add_subcommand("levels", "Tools for the level list");
    levels->require_subcommand(1);
    auto* plan = levels->add_subcommand("plan", "Print the level order a pack list produces, one JSON line a level");
    int planCount = 0;
    std::string planPacks;
    plan->add_option("--count", planCount, "Levels to plan")->required()->check(
        CLI::Range(0, app::kMaxLevelsPlanCount));
    plan->add_option("--packs", planPacks, "A pack list file (default: the shipped one)");

    auto* check = levels->add_subcommand("check", "Load every level of a pack list and list what would break them");
    std::string checkPacks;
    check->add_option("--packs", checkPacks, "A pack list file (default: the shipped one)");

    CLI11_PARSE(cli, argc, argv);

    if (check->parsed())
        return app::RunLevelsCheck(checkPacks, options.AssetsPath() / "levels/packs.json", options.AssetsPath(),
                                   std::cout);

    if (plan->parsed())
        return app::RunLevelsPlan(planCount, planPacks, options.AssetsPath() / "levels/packs.json", options.seed);

    if (dump->parsed()) return app::RunStoreDump(options.StorePath());
    if (get->parsed()) return app::RunStoreGet(options.StorePath(), key);
    return app::RunGame(options);
}
