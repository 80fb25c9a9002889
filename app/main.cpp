// slowshot: the game, its headless runner and its tools.
#include <CLI/CLI.hpp>

#include "app/AppOptions.h"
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

    CLI11_PARSE(cli, argc, argv);

    if (dump->parsed()) return app::RunStoreDump(options.StorePath());
    if (get->parsed()) return app::RunStoreGet(options.StorePath(), key);
    return app::RunGame(options);
}
