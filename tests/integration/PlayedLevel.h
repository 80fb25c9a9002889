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
#include "engine/core/Log.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/scene/Engine.h"
#include "support/EngineTest.h"

namespace eng {
class Template;
}
class SmartBullet;

namespace integration {

std::filesystem::path DataPath(const std::string& name);

class PlayedLevel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the game scene whose level manager creates `levelFile` (a name under data/levels, no
    // extension), and runs its first frames.
    void Load(const std::string& levelFile);
    // Without a skin shop in the game scene, spawns the idle player the shop would have chosen.
    void GiveIdlePlayerWithoutShop();
    static constexpr const char* kDefaultCharacter = "player/gunner_default";
    static constexpr const char* kDefaultGun = "player/gun_pistol";
    // The bot presses the start control (and later screens); `aim` decides where it steers. Without a bot
    // the test fires and steers through `pointer` itself.
    void AddBot(app::AutoplayBot::Aim aim);
    // Without a bot: presses the start screen's play control through `pointer`, as a player's tap, and
    // steps until the level runs (false when it did not within `maxFrames`).
    bool TapStart(int maxFrames = 600);
    // Waits until the gunner stands in an area and may shoot, then taps away from the interface (the
    // release fires) and steps until its bullet flies; no steering, so the bullet flies along the gunner's
    // facing. Returns the bullet, or none after `maxFrames`.
    SmartBullet* FireStraight(int maxFrames = 600);
    // Moves a held finger from the middle of the view by `delta` pixels over `frames` frames, starting next
    // frame, then lifts it: a drag that steers the live bullet.
    void Drag(eng::Vec2 delta, int frames);
    // Whether the shipped assets hold the template `key` (tests of pieces still to come skip without it).
    bool HasTemplate(const std::string& key) const;
    // Steps frames until `done` holds (true) or `maxFrames` have run (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // The event log so far, and its lines of one event name.
    std::vector<nlohmann::json> Events() const;
    std::vector<nlohmann::json> Events(const std::string& name) const;
    bool Happened(const std::string& name) const { return !Events(name).empty(); }

    // The game's log lines, kept quiet (the shipped assets warn about things these levels leave out) and
    // printed with the event log when a test fails.
    std::unique_ptr<eng::log::Capture> gameLog = std::make_unique<eng::log::Capture>();
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream log;
    app::HeadlessSession* session = nullptr;
    app::AutoplayBot* bot = nullptr;
    std::unique_ptr<eng::ScriptedPointer> pointer;
    std::shared_ptr<const eng::Template> level;
};

}  // namespace integration
