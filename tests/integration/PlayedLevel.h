#pragma once
// The integration tests' harness: the game's own engine and game scene, headless, with a test level from
// tests/integration/data/levels in place of the shipped pack, played through the scripted pointer.
//
// The level manager of each loaded game scene gets a level factory that compiles the test level's file
// against the shipped assets (so its placed enemies and props are the game's own templates) and creates it.
// The session module records the game's events as the headless runner's event log does; tests read them
// back as JSON objects. Frames are stepped one by one with a bound, never on the wall clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "app/HeadlessSession.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/scene/Engine.h"
#include "support/EngineTest.h"

namespace eng {
class Template;
}

namespace integration {

std::filesystem::path DataPath(const std::string& name);

class PlayedLevel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the game scene whose level manager creates `levelFile` (a name under data/levels, no
    // extension), and runs its first frames.
    void Load(const std::string& levelFile);
    // The bot presses the start control (and later screens); `aim` decides where it steers. Without a bot
    // the test fires and steers through `pointer` itself.
    void AddBot(app::AutoplayBot::Aim aim);
    // Steps frames until `done` holds (true) or `maxFrames` have run (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // The event log so far, and its lines of one event name.
    std::vector<nlohmann::json> Events() const;
    std::vector<nlohmann::json> Events(const std::string& name) const;
    bool Happened(const std::string& name) const { return !Events(name).empty(); }

    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream log;
    app::HeadlessSession* session = nullptr;
    app::AutoplayBot* bot = nullptr;
    std::unique_ptr<eng::ScriptedPointer> pointer;
    std::shared_ptr<const eng::Template> level;
};

}  // namespace integration
