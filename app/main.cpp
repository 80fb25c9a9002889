// slowshot: the game, its headless runner and its tools.
#include <CLI/CLI.hpp>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    CLI::App cli{"Slowshot: steer one bullet through every area."};
    app::AppOptions options;
    app::ToolCommands tools;
    app::BuildCommandLine(cli, options, tools);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the message (and --help its text); a bad command line exits with 1, like every other
        // error of the game and its tools.
        return cli.exit(e) == 0 ? 0 : 1;
    }
    return app::RunCommandLine(options, tools);
}
