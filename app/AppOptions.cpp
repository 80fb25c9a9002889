#include "app/AppOptions.h"

#include "app/GameEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/store/Store.h"

namespace app {

std::filesystem::path AppOptions::StorePath() const {
    return storePath.empty() ? eng::Store::DefaultPath() : std::filesystem::path(storePath);
}

std::filesystem::path AppOptions::AssetsPath() const {
    return assetsPath.empty() ? std::filesystem::path(SLOWSHOT_ASSETS_DIR) : std::filesystem::path(assetsPath);
}

void AddCommonOptions(CLI::App& cli, AppOptions& o) {
    cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, benchmarks)");
    cli.add_option("--store", o.storePath, "The settings store file (default: the player's data folder)");
    cli.add_option("--assets", o.assetsPath, "The assets folder");
    cli.add_option("--seed", o.seed, "Seed of the shared random generator");
    cli.add_option("--frames", o.frames, "Headless: number of frames to run");
    cli.add_option("--log-level", o.logLevel, "info, warning, error or off");
}

int RunGame(const AppOptions& options) {
    eng::log::SetConsoleLevel(options.logLevel);
    auto engine = CreateGameEngine(options);
    engine->scenes().LoadScene(0);
    const int64_t frames = options.frames < 0 ? 600 : options.frames;
    for (int64_t i = 0; i < frames && !engine->quitRequested(); ++i) engine->Tick();
    engine->Quit();
    return 0;
}

}  // namespace app
