// The crane, barrel-rack and scaffold levels played headless in the game scene through the scripted pointer:
// a tap fires each area's shot and a small scripted aim points the bullet at the area's open enemies and then
// at its trap switch. Each level is won through its trap: the enemies it kills die after the trap's log line
// with no bullet hit on them, and the winning shot's replay fires the trap again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OneLevel.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "core/User.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "levels/ShopStage.h"
#include "shooting/SmartBullet.h"
#include "traps/TrapHitActivator.h"
#include "ui/UIGameShop.h"

namespace integration {
namespace {

constexpr int kShotFrames = 60 * 30;  // half a simulated minute for one shot, its settling and replay
constexpr int kLevelFrames = 60 * 120;
constexpr const char* kCompleted = "onAreaСompleted";  // with the Cyrillic Es, as the game logs it

// One area's shot: the enemies in the open the bullet takes on its way, then the trap's switch.
struct AreaShot {
    std::vector<eng::Vec3> openEnemies;  // where they stand, in the area's space
};
struct MachineLevel {
    const char* key;
    const char* trapClass;
    std::vector<AreaShot> areas;
    int enemies;  // in the whole level
};

class MachineLevels : public PlayedLevel, public ::testing::WithParamInterface<MachineLevel> {
protected:
    void LoadShipped(const std::string& key) {
        engine->AddModule<app::OneLevel>(*engine, key);
        engine->scenes().LoadScene(User::kGameSceneIndex);
        engine->RunFrames(2);
        GiveIdlePlayerWithoutShop();
    }
    PuzzleArea* AreaNamed(const std::string& name) const {
        for (PuzzleArea* a : engine->world().FindObjectsOfType<PuzzleArea>(true))
            if (a->gameObject().name() == name) return a;
        return nullptr;
    }
    // The area's enemies, as its goals count them (the stage swaps the placed ones for skinned variants).
    static std::vector<Enemy*> EnemiesOf(PuzzleArea& area) {
        std::vector<Enemy*> out;
        for (auto& g : area.goals.allGoals)
            if (auto* e = dynamic_cast<Enemy*>(g.get())) out.push_back(e);
        return out;
    }
    static Enemy* NearestEnemy(PuzzleArea& area, const eng::Vec3& local) {
        const eng::Vec3 at = area.transform().TransformPoint(local);
        Enemy* best = nullptr;
        for (Enemy* e : EnemiesOf(area))
            if (!best ||
                glm::length(e->transform().position() - at) < glm::length(best->transform().position() - at))
                best = e;
        return best;
    }
    static eng::Transform* Find(eng::Transform& root, const std::string& path) {
        eng::Transform* t = &root;
        size_t from = 0;
        while (t && from <= path.size()) {
            const size_t slash = path.find('/', from);
            const std::string part =
                path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            eng::Transform* next = nullptr;
            for (eng::Transform* c : t->children())
                if (c->gameObject().name() == part) next = c;
            t = next;
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        return t;
    }
    // Points the live bullet at each target in turn until it is dead (an enemy) or fired (the switch), and
    // steps until the bullet's flight is over.
    void AimAlong(SmartBullet& bullet, const std::vector<Enemy*>& open, TrapHitActivator& activator) {
        eng::WeakRef<SmartBullet> live(&bullet);
        for (int i = 0; i < kShotFrames && live && !live->isDone; ++i) {
            std::optional<eng::Vec3> aim;
            for (Enemy* e : open)
                if (!e->isDead) {
                    aim = e->transform().position() + eng::Vec3(0.0f, 1.1f, 0.0f);
                    break;
                }
            if (!aim && !activator.isDone())
                if (eng::Collider* c = activator.coll.get()) aim = c->bounds().center;
            if (aim) {
                const eng::Vec3 to = *aim - live->transform().position();
                if (glm::length(to) > 0.2f) live->transform().SetForward(glm::normalize(to));
            }
            engine->Tick();
        }
    }
};

TEST_P(MachineLevels, TheTrapWinsTheLevelAndFiresAgainInTheReplay) {
    const MachineLevel& level = GetParam();
    LoadShipped(level.key);
    ASSERT_TRUE(TapStart());
    for (size_t i = 0; i < level.areas.size(); ++i) {
        const std::string name = "Area " + std::to_string(i + 1);
        PuzzleArea* area = AreaNamed(name);
        ASSERT_NE(area, nullptr) << name;
        std::vector<Enemy*> open;
        for (const eng::Vec3& at : level.areas[i].openEnemies) {
            open.push_back(NearestEnemy(*area, at));
            ASSERT_NE(open.back(), nullptr) << name;
        }
        eng::Transform* sw = Find(area->transform(), "Activator");
        ASSERT_NE(sw, nullptr) << name << " has no switch";
        auto* activator = sw->gameObject().GetComponentInChildren<TrapHitActivator>(true);
        ASSERT_NE(activator, nullptr);

        SmartBullet* bullet = FireStraight(kShotFrames);
        ASSERT_NE(bullet, nullptr) << name << ": the tap did not fire";
        AimAlong(*bullet, open, *activator);
        ASSERT_TRUE(
            RunUntil([&] { return Events(kCompleted).size() > i || Happened("onGameFailed"); }, kShotFrames))
            << name << " was never judged";
        ASSERT_FALSE(Happened("onGameFailed")) << name;
    }
    // A kiosk level ends at the gun shop (and plays no replays, so nothing delays the kiosk): the player
    // says no thanks.
    const bool kiosk = engine->world().FindObjectOfType<ShopStage>(true) != nullptr;
    bool declined = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (auto* shop = engine->world().FindObjectOfType<UIGameShop>(); shop && !declined) {
                shop->Hide();
                declined = true;
            }
            return Happened("onGameFinished") || Happened("onGameFailed");
        },
        kLevelFrames));
    EXPECT_EQ(declined, kiosk) << "the gun shop opens at the end of a kiosk level only";
    EXPECT_TRUE(Happened("onGameFinished"));
    EXPECT_FALSE(Happened("onGameFailed"));
    for (PuzzleArea* area : engine->world().FindObjectsOfType<PuzzleArea>(true)) {
        EXPECT_FALSE(EnemiesOf(*area).empty());
        for (Enemy* e : EnemiesOf(*area)) EXPECT_TRUE(e->isDead) << area->gameObject().name();
        for (auto& g : area->goals.allGoals) {
            auto* h = dynamic_cast<Hostage*>(g.get());
            if (h) {
                EXPECT_FALSE(h->isDead) << area->gameObject().name();
            }
        }
    }

    // The log: per area, the trap fires live and again in the replay, and every live kill the bullet did not
    // make comes after a live trap line.
    int liveTraps = 0, replayTraps = 0, liveKills = 0, liveEnemyHits = 0, killsAfterTrapWithoutHit = 0;
    bool trapSeen = false;
    for (const auto& e : Events()) {
        const std::string ev = e.at("event");
        const bool replay = e.contains("replay") && e.at("replay").get<bool>();
        if (ev == "trap" && e.at("class") == level.trapClass) {
            (replay ? replayTraps : liveTraps) += 1;
            if (!replay) trapSeen = true;
        } else if (ev == "hit" && !replay && e.at("class") == "Enemy") {
            ++liveEnemyHits;
        } else if (ev == "kill" && !replay && e.at("class") == "Enemy") {
            ++liveKills;
            if (trapSeen) ++killsAfterTrapWithoutHit;
        } else if (ev == std::string(kCompleted)) {
            trapSeen = false;
        }
    }
    int open = 0;
    for (const AreaShot& a : level.areas) open += static_cast<int>(a.openEnemies.size());
    EXPECT_EQ(liveTraps, static_cast<int>(level.areas.size()));
    EXPECT_EQ(replayTraps, kiosk ? 0 : static_cast<int>(level.areas.size()))
        << "each winning shot's replay fires the trap";
    EXPECT_EQ(liveKills, level.enemies);
    EXPECT_EQ(liveEnemyHits, open) << "the bullet hit only the enemies in the open";
    EXPECT_EQ(killsAfterTrapWithoutHit, level.enemies - open) << "the rest died by the trap";
}

TEST_P(MachineLevels, ACarelessStraightShotInTheFirstAreaKillsTheHostageAndFailsTheLevel) {
    LoadShipped(GetParam().key);
    ASSERT_TRUE(TapStart());
    ASSERT_NE(FireStraight(), nullptr) << "the tap did not fire";
    ASSERT_TRUE(
        RunUntil([&] { return Happened("onGameFinished") || Happened("onGameFailed"); }, kLevelFrames));
    EXPECT_TRUE(Happened("onGameFailed"));
    bool hostageKilled = false;
    for (const auto& e : Events("kill")) hostageKilled = hostageKilled || e.at("class") == "Hostage";
    EXPECT_TRUE(hostageKilled) << "the hostage stands in the line of the gunner's straight shot";
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, MachineLevels,
    ::testing::Values(MachineLevel{"levels/level_13", "Crane", {{{}}, {{{-1.6f, 0.0f, -1.0f}}}}, 4},
                      MachineLevel{"levels/level_14", "BarrelsHolder", {{{}}, {{{-1.4f, 0.0f, -1.0f}}}}, 5},
                      MachineLevel{"levels/level_15", "Scaffolding", {{{}}, {{{-1.2f, 0.0f, -1.0f}}}}, 5}),
    [](const auto& p) {
        const std::string key = p.param.key;
        return key.substr(key.rfind('/') + 1);
    });

}  // namespace
}  // namespace integration
