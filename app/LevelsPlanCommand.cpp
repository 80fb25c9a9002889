/*
 * Plans by simulating play: the count and the pack list are checked, then a single engine with a
 * scratch store runs through the levels in order. The loop never sets a level number; each pass
 * makes a new manager, and what the previous pass saved decides what it plays. A level's JSON line
 * is taken after its stage is created and before it is completed. Log lines are held back while
 * the engine lives and are written to the error stream afterwards, so they do not mix with the
 * loop.
 */
#include "app/LevelsPlanCommand.h"

#include "levels/StageManager.h"
#include "levels/StagePackList.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/store/Prefs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cassert>
#include <chrono>
#include <iostream>
#include <system_error>

namespace app {
namespace {

// A folder of its own under the system temp folder, removed with the object.
class ScratchFolder {
public:
    // create_directory returns false for a folder that already exists, so another run's folder is
    // not adopted and a new random name is tried, up to 16 times. If no attempt succeeds, path_
    // stays empty, which is how the caller learns of the failure.
    ScratchFolder() {
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        eng::Random random(
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            auto candidate = base / fmt::format("slowshot-levels-plan-{:08x}", random.NextU32());
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    // The error_code form of remove_all reports failure without a filesystem exception, which must
    // not leave a destructor.
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int RunLevelsPlan(int count, const std::string& packsFile, const std::filesystem::path& defaultPacks,
                  uint64_t seed) {
    return RunLevelsPlan(count, packsFile, defaultPacks, seed, std::cout, std::cerr);
}

int RunLevelsPlan(int count, const std::string& packsFile, const std::filesystem::path& defaultPacks,
                  uint64_t seed, std::ostream& out, std::ostream& err) {
    const std::string tool = "slowshot levels plan";
    if (count < 0 || count > kMaxLevelsPlanCount) {
        err << tool << ": --count must be between 0 and " << kMaxLevelsPlanCount << " (got " << count
            << ")\n";
        return 1;
    }
    const std::filesystem::path packsPath =
        packsFile.empty() ? defaultPacks : std::filesystem::path(packsFile);
    StagePackList::Report report;
    auto list = StagePackList::ReadFile(packsPath, report);
    if (list) StagePackList::CheckSequencing(*list, report);
    // Printed before the verdict, so the warnings of a playable list are shown as well as the
    // errors of a rejected one.
    for (const auto& line : report.lines()) err << tool << ": " << packsPath.string() << ": " << line << '\n';
    if (!list || !report.ok()) {
        err << tool << ": the pack list cannot be played; no plan\n";
        return 1;
    }

    // Declared outside the engine's block: the engine, with its store file open in this folder, is
    // gone before the folder is removed.
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        err << tool << ": cannot create a scratch folder under the temp folder; no plan\n";
        return 1;
    }

    std::vector<eng::log::Line> logged;
    {
        eng::EngineOptions options;
        options.simulatedClock = true;
        options.seed = seed;
        eng::Engine engine(options);
        engine.AddModule<eng::PrefsModule>(scratch.path() / "store.db");
        // The manager's per-level info lines are not the plan; its warnings and errors are passed on below.
        eng::log::Capture capture(true);
        // These counters are static and outlive a manager, so an earlier plan in the same process
        // would shift this one. They are reset again after the loop for whatever runs next.
        StageManager::ResetProcessCounters();
        for (int level = 1; level <= count; ++level) {
            eng::GameObject* holder = engine.world().CreateGameObject("StageManager");
            auto* manager = holder->AddComponent<StageManager>();
            manager->SetPackList(*list);
            assert(manager->currentStageID == level &&
                   "each completed plan level saves the next level number");
            manager->InstantiateStageAuto();
            nlohmann::ordered_json line = {
                {"level", manager->currentStageID},
                {"packIndex", manager->currentPackID},
                {"inPackIndex", StageManager::currentStageNumberInPack},
                {"path", manager->currentStageData.path},
                {"eventsNumber", manager->currentStageData.eventsNumber},
                {"countedNumber", manager->currentStageNumber()},
            };
            out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
            // The order matters: completing the stage moves progress on, OnSave and Prefs::Save
            // store it, and the manager is then destroyed at once so that the next pass starts
            // with a single one.
            manager->OnGameRunned();
            manager->CompleteStage();
            manager->OnSave();
            eng::Prefs::Save();
            engine.world().DestroyImmediate(holder);
        }
        logged = capture.lines();
        StageManager::ResetProcessCounters();
    }
    for (const auto& l : logged)
        if (l.level != eng::log::Level::Info) err << tool << ": " << l.text << '\n';
    return 0;
}

}  // namespace app
