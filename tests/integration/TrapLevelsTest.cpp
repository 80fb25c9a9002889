// The trap levels of the second pack played headless through the scripted pointer, as a player would win
// them: in every area one straight tap at the switch (or the water tower) in front of the gunner, which
// sets the trap off; the trap kills what the bullet never touches, the hostages live, and the level is won.
// The replays of the winning shots fire the traps again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/User.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 150;

struct TrapLevel {
    const char* file;  // under assets/levels
    int areas;
    const char* trapClass;  // the trap class that must fire (a "trap" line), or none
    const char* destructClass;  // a piece that must break (a "destruct" line), or none
};

class TrapLevelPlayed : public PlayedLevel, public ::testing::WithParamInterface<TrapLevel> {
protected:
    bool LevelEnded() const { return Happened("onGameFinished") || Happened("onGameFailed"); }
};

TEST_P(TrapLevelPlayed, OneStraightShotAtTheSwitchInEachAreaWinsTheLevelThroughItsTraps) {
    const TrapLevel& c = GetParam();
    Load(std::string("../../../../assets/levels/") + c.file);  // the shipped file, beside the test levels
    ASSERT_TRUE(TapStart());
    for (int a = 0; a < c.areas && !LevelEnded(); ++a) {
        SmartBullet* shot = FireStraight(60 * 30);
        ASSERT_NE(shot, nullptr) << "no shot in area " << a + 1;
        const size_t completed = Events("onAreaСompleted").size();
        ASSERT_TRUE(RunUntil([&] { return LevelEnded() || Events("onAreaСompleted").size() > completed; },
                             kLevelFrames))
            << "area " << a + 1 << " never ended";
    }
    ASSERT_TRUE(RunUntil([&] { return LevelEnded(); }, kLevelFrames));
    ASSERT_TRUE(Happened("onGameFinished")) << "the level was not won";

    // Every enemy died, and no enemy died of the bullet: the bullet only ever hit switches and the tower.
    std::set<std::string> shot;
    for (auto& e : Events("hit")) {
        if (!e.at("replay").get<bool>()) shot.insert(e.at("object").get<std::string>());
    }
    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true)) {
        EXPECT_TRUE(e->isDead) << e->name();
        EXPECT_EQ(shot.count(e->name()), 0u) << e->name() << " was hit by the bullet";
    }
    for (Hostage* h : engine->world().FindObjectsOfType<Hostage>(true)) EXPECT_FALSE(h->isDead) << h->name();
    auto fired = [&](const char* event, const char* cls, bool replay) {
        for (auto& e : Events(event)) {
            if (e.at("class") == cls && e.at("replay").get<bool>() == replay) return true;
        }
        return false;
    };
    if (c.trapClass) {
        EXPECT_TRUE(fired("trap", c.trapClass, false)) << c.trapClass;
        EXPECT_TRUE(fired("trap", c.trapClass, true)) << c.trapClass << " fires again in the replay";
    }
    if (c.destructClass) {
        EXPECT_TRUE(fired("destruct", c.destructClass, false)) << c.destructClass;
    }
}

INSTANTIATE_TEST_SUITE_P(SecondPack, TrapLevelPlayed,
                         ::testing::Values(TrapLevel{"level_16", 2, "ElectricTransformer", nullptr},
                                           TrapLevel{"level_17", 2, "Tractor", nullptr}),
                         [](const auto& p) { return std::string(p.param.file); });

}  // namespace
}  // namespace integration
