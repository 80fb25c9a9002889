// slowshot: the game, its headless runner and its tools.
#include <CLI/CLI.hpp>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    CLI::App cli{"Slowshot: steer one bullet through every area."};
    app::AppOptions options;
    app::ToolCommands tools;
    app::BuildCommandLine(cli, options, tools);
    CLI11_PARSE(cli, argc, argv);
    return app::RunCommandLine(options, tools);
}
