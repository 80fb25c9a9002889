// The trap levels of the second pack played headless through the scripted pointer, as a player would win
// them: in every area one straight tap at the switch, the water tower or the barrel in front of the gunner,
// which sets the trap off; the trap kills what the bullet never touches, the hostages live, and the level is
// won. The replays of the winning shots fire the traps again. In the atrium the straight shot kills the two
// enemies in its line itself, and the glass roof lets the body that lands on it drop into the basement.
#include <gtest/gtest.h>

#include <string>

#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/Pigeon.h"
#include "characters/Ragdoll.h"
#include "core/User.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "traps/GlassRoof.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 150;

struct TrapLevel {
    const char* file;  // under assets/levels
    int areas;
    const char* trapClass;      // the trap class that must fire (a "trap" line), or none
    const char* destructClass;  // a piece that must break (a "destruct" line), or none
    int bulletKills;            // enemies the bullet itself may kill on the way
    int pigeonsFlown;           // pigeons that must have flown off by the end
    bool roofCatches;           // a glass roof must have caught a body and let it through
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

    // Every enemy died, the traps killing those the bullet never reached.
    int bulletHits = 0;
    for (auto& e : Events("hit")) {
        if (!e.at("replay").get<bool>() && e.at("class") == "Enemy") ++bulletHits;
    }
    EXPECT_EQ(bulletHits, c.bulletKills) << "enemies hit by the bullet itself";
    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true)) EXPECT_TRUE(e->isDead) << e->name();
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
    int flown = 0;
    for (Pigeon* p : engine->world().FindObjectsOfType<Pigeon>(true)) flown += p->isDone ? 1 : 0;
    EXPECT_EQ(flown, c.pigeonsFlown) << "pigeons that flew off";
    if (c.roofCatches) {
        GlassRoof* roof = engine->world().FindObjectOfType<GlassRoof>(true);
        ASSERT_NE(roof, nullptr);
        EXPECT_FALSE(roof->catchedRagdolls.empty()) << "the body landed on the roof";
        ASSERT_NE(roof->glass.get(), nullptr);
        EXPECT_FALSE(roof->glass->activeSelf()) << "and burst its pane";
        for (auto& r : roof->catchedRagdolls) {
            Ragdoll* body = r.get();
            ASSERT_NE(body, nullptr);
            EXPECT_LT(body->ragdollHip->transform().position().y, -1.0f) << "fell through";
        }
    }
    if (c.destructClass) {
        EXPECT_TRUE(fired("destruct", c.destructClass, false)) << c.destructClass;
    }
}

INSTANTIATE_TEST_SUITE_P(SecondPack, TrapLevelPlayed,
                         ::testing::Values(TrapLevel{"level_16", 2, "ElectricTransformer", nullptr, 0, 2,
                                                     false},
                                           TrapLevel{"level_17", 2, "Tractor", nullptr, 0, 2, false},
                                           TrapLevel{"level_18", 2, "Explosive", "Explosive", 2, 4, true}),
                         [](const auto& p) { return std::string(p.param.file); });

}  // namespace
}  // namespace integration
