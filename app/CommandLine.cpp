/*
 * Declares the command line on a CLI11 app and then dispatches whatever was parsed.
 * BuildCommandLine binds each option to a field of AppOptions or ToolCommands and keeps the
 * subcommand pointers; after the caller has parsed, RunCommandLine asks those pointers which
 * command was given and calls its runner, or starts the game when none was. The two share state
 * only through these structs, so the same pair must be passed to both, with the parse in between.
 */
#include "app/CommandLine.h"

#include <iostream>
#include <string>

#include "app/LevelsCheckCommand.h"
#include "app/LevelsMapCommand.h"
#include "app/LevelsPlanCommand.h"
#include "app/LevelsPlayCheck.h"
#include "app/StoreCommand.h"

namespace app {

// CLI11 keeps references to the bound fields and writes them during the parse, so both structs
// must outlive it and must not be moved or copied in its place.
void BuildCommandLine(CLI::App& cli, AppOptions& options, ToolCommands& t) {
    AddCommonOptions(cli, options);

    t.store = cli.add_subcommand("store", "Inspect the saved settings store");
    // Exactly one subcommand must follow, so a bare `store` is a parse error and never reaches the
    // dispatch, where it would start the game.
    t.store->require_subcommand(1);
    t.dump = t.store->add_subcommand("dump", "Print every key with its type and value as JSON");
    t.get = t.store->add_subcommand("get", "Print one key's value");
    t.get->add_option("KEY", t.key, "The key")->required();

    t.levels = cli.add_subcommand("levels", "Tools for the level list");
    t.levels->require_subcommand(1);
    t.plan =
        t.levels->add_subcommand("plan", "Print the level order a pack list produces, one JSON line a level");
    // The range is checked by the command itself, which says what went wrong and exits with 1.
    t.plan
        ->add_option("--count", t.planCount,
                     "Levels to plan (0 to " + std::to_string(kMaxLevelsPlanCount) + ")")
        ->required();
    t.plan->add_option("--packs", t.planPacks, "A pack list file (default: the shipped one)");
    t.check =
        t.levels->add_subcommand("check", "Load every level of a pack list and list what would break them");
    t.check->add_option("--packs", t.checkPacks, "A pack list file (default: the shipped one)");
    t.check->add_flag("--play", t.checkPlay, "Then let the bot play every level under several seeds");
    // Unlike --count, this range is enforced by the parser, so a value such as 0 or 1001 fails
    // before any command runs.
    t.check
        ->add_option("--seeds", t.checkSeeds, "Seeds the bot plays each level under with --play (1 to 1000)")
        ->check(CLI::Range(1, 1000));

    t.map = t.levels->add_subcommand("map", "Draw a level from above with its route, areas and pieces (PNG)");
    // Not marked required, because --all draws the whole list without naming a level.
    t.map->add_option("LEVEL", t.mapLevel, "The level: its key (levels/level_07) or name (level_07)");
    t.map->add_flag("--all", t.mapAll,
                    "Every level of the pack list, one picture each into the --out folder");
    t.map->add_option("--out", t.mapOut, "The picture (a folder with --all)")->required();
    t.map->add_option("--packs", t.mapPacks, "A pack list file for --all (default: the shipped one)");

    t.voxels =
        cli.add_subcommand("voxels", "Generate the voxel target's voxels and report them (no editor here)");
    // Only an alias: the options bind to the request inside the ToolCommands struct, which
    // RunVoxels receives later.
    VoxelsRequest& v = t.voxelsRequest;
    t.voxels->add_option("--mode", v.mode,
                         "vertex (one voxel per vertex, animated) or grid (a thinned grid)");
    t.voxels->add_option("--density", v.density, "Grid divisions on every axis (at least 1)");
    t.voxels->add_option("--size", v.size, "Voxel size");
    t.voxels->add_option("--merge", v.merge, "Vertex mode: vertices closer than size x merge share a voxel");
    t.voxels->add_option("--height", v.height, "The figure's height");
    t.voxels->add_option("--out", v.out,
                         "Write the voxels (positions, vertex indices, parts) to this JSON file");

    // The common options may also follow a subcommand: `slowshot store dump --store S`.
    for (CLI::App* sub : {t.store, t.dump, t.get, t.levels, t.plan, t.check, t.map, t.voxels})
        sub->fallthrough();
}

int RunCommandLine(const AppOptions& options, const ToolCommands& t) {
    // The tools that read the assets folder refuse a missing one at once (the game does the same).
    const bool readsAssets =
        t.check->parsed() || t.map->parsed() || (t.plan->parsed() && t.planPacks.empty());
    // A plan with its own --packs file is left out of this test, so it runs without an assets
    // folder; the store and voxels tools do too.
    if (readsAssets) {
        if (const std::string problem = AssetsFolderProblem(options); !problem.empty()) {
            std::cerr << "slowshot: " << problem << "\n";
            return 1;
        }
    }
    // The play options live on this stack frame until the check returns. A null pointer in their
    // place means load the levels only, and --seeds then has no effect.
    if (t.check->parsed()) {
        PlayCheckOptions play;
        play.assetsRoot = options.AssetsPath();
        play.seeds = t.checkSeeds;
        return RunLevelsCheck(t.checkPacks, options.AssetsPath() / "levels/packs.json", options.AssetsPath(),
                              std::cout, t.checkPlay ? &play : nullptr);
    }
    // An empty --packs is replaced by the shipped list here, while the check and plan runners get
    // the raw string and the default path side by side.
    if (t.map->parsed())
        return RunLevelsMap(t.mapLevel, t.mapAll, t.mapOut,
                            t.mapPacks.empty() ? options.AssetsPath() / "levels/packs.json"
                                               : std::filesystem::path(t.mapPacks),
                            options.AssetsPath());
    if (t.plan->parsed())
        return RunLevelsPlan(t.planCount, t.planPacks, options.AssetsPath() / "levels/packs.json",
                             options.seed);
    if (t.voxels->parsed()) return RunVoxels(t.voxelsRequest, std::cout, std::cerr);
    if (t.dump->parsed()) return RunStoreDump(options.StorePath());
    if (t.get->parsed()) return RunStoreGet(options.StorePath(), t.key);
    // Only leaf commands are tested above, since a parsed `store` or `levels` always has one; what
    // is left is a line without a subcommand.
    return RunGame(options);
}

}  // namespace app
