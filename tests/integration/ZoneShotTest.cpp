// Straight shots through the zones that steer or stop the player's bullet, played headless: the gunner
// taps through the scripted pointer and the bullet flies along its facing with no steering.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "integration/PlayedLevel.h"
#include "levels/OnePassArea.h"
#include "shooting/SmartBullet.h"

namespace integration {
namespace {

constexpr int kFlightFrames = 60 * 30;

class ZoneShot : public PlayedLevel {
protected:
    struct Flight {
        std::vector<eng::Vec3> positions;
        std::vector<eng::Vec3> forwards;
    };
    // Records the bullet's pose every frame until its end has run (or the frame limit).
    Flight Follow(SmartBullet* bullet) {
        Flight f;
        eng::WeakRef<SmartBullet> ref(bullet);
        RunUntil(
            [&] {
                SmartBullet* b = ref.get();
                if (!b || b->isDone || !b->gameObject().activeInHierarchy()) return true;
                f.positions.push_back(b->transform().position());
                f.forwards.push_back(b->transform().forward());
                return false;
            },
            kFlightFrames);
        return f;
    }
    int HitsOn(const std::string& object) const {
        int n = 0;
        for (auto& e : Events("hit"))
            if (e.at("object") == object) ++n;
        return n;
    }
};

TEST_F(ZoneShot, ABulletTurnedBackThroughAOnePassZoneIsDestroyedAtItsSecondCrossing) {
    Load("zones_turn_back");
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    auto* zone = engine->world().FindObjectOfType<OnePassArea>();
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->isUnpassable);

    const Flight f = Follow(bullet);
    ASSERT_GT(f.positions.size(), 2u);
    float farthest = -1e9f;
    for (auto& p : f.positions) farthest = std::max(farthest, p.z);
    // The forbidden zone spans z = 8 to 10; the bullet (radius 0.12) turns as soon as it touches it.
    EXPECT_GT(farthest, 7.5f) << "the bullet passed the one-pass zone and reached the forbidden zone";
    EXPECT_LT(f.forwards.back().z, -0.99f) << "the forbidden zone turned it back towards the gunner";
    EXPECT_TRUE(zone->isUnpassable);
    EXPECT_EQ(HitsOn("One Pass"), 2) << "one plain pass, then the destroying contact";
    // Destroyed where it met the zone again (it moves a few centimetres during the 0.1 s end step), so it
    // never flew back to the gunner.
    EXPECT_NEAR(f.positions.back().z, 4.0f, 0.6f);
}

TEST_F(ZoneShot, ABulletEnteringAForbiddenZoneLeavesItAlongTheZonesForwardAxis) {
    Load("zone_turns_aside");
    ASSERT_TRUE(TapStart());
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr) << "the tap did not fire";
    const eng::Vec3 launched = bullet->transform().forward();
    EXPECT_GT(launched.z, 0.99f) << "fired along the gunner's facing";

    const Flight f = Follow(bullet);
    // The zone is 3 units wide about x = 0 and z = 6; once the bullet is out of it (x > 1.6) it must fly +x.
    int outside = 0;
    for (size_t i = 0; i < f.positions.size(); ++i) {
        const eng::Vec3& p = f.positions[i];
        if (p.x <= 1.6f) continue;
        ++outside;
        EXPECT_NEAR(f.forwards[i].x, 1.0f, 1e-3f) << "at x = " << p.x;
        EXPECT_GT(p.z, 4.3f);
        EXPECT_LT(p.z, 7.7f) << "it left through the zone's +x side, not its far side";
    }
    EXPECT_GT(outside, 10);
    ASSERT_FALSE(f.positions.empty());
    EXPECT_GT(f.positions.back().x, 10.5f) << "it flew on until the side wall stopped it";
}

}  // namespace
}  // namespace integration
