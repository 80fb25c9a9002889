// Where each shipped trap says it kills (its lethal zones), tried against what the trap really does when it
// fires in a world of the game's own layers: a soldier standing inside a zone dies, one standing where an
// older guess would have put the danger (under a crane's load before the boom turns, beside a rack's lane,
// off a transformer's plate) is outside every zone, grown by a margin, and survives. Traps are placed turned,
// so a zone that forgets the trap's own rotation fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "tests/traps/ShippedTrapsRig.h"
#include "traps/LethalZone.h"
#include "traps/TrapBase.h"
#include "traps/TrapHitActivator.h"

namespace {

using traps_test::ShippedTraps;

// The middle of a standing body above its feet.
const eng::Vec3 kBody{0.0f, 0.9f, 0.0f};

struct ZoneCase {
    const char* name;
    const char* key;
    float yaw;          // the trap's turn about the vertical, degrees
    eng::Vec3 inside;   // in the trap's own space: where it kills
    eng::Vec3 outside;  // in the trap's own space: near, but spared
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& c) {
    return os << c.name;
}

class LethalZones : public ShippedTraps, public testing::WithParamInterface<ZoneCase> {
protected:
    PuzzleArea* area = nullptr;

    void Seconds(float seconds) {
        const float dt = world().time().deltaTime() > 0.0f ? world().time().deltaTime() : 1.0f / 60.0f;
        Frames(static_cast<int>(seconds / dt) + 1);
    }
    // Fires the trap as the game does: its ActivateTrap, or a bullet on the switch it is built around.
    void Fire(eng::GameObject& trap) {
        if (auto* t = trap.GetComponent<TrapBase>()) {
            t->ActivateTrap();
        } else if (auto* a = trap.GetComponent<TrapHitActivator>()) {
            ShellBase* shell = world().CreateGameObject("Shell")->AddComponent<ShellBase>();
            BulletHitInfo info;
            a->Hit(*shell, info);
        } else {
            ADD_FAILURE() << "nothing to fire on " << trap.name();
        }
    }
};

TEST_P(LethalZones, HoldTheSpotTheTrapKillsAndLeaveOutTheSpotBesideIt) {
    const ZoneCase& c = GetParam();
    eng::log::Capture quiet;
    eng::GameObject* trap = nullptr;
    Enemy* in = nullptr;
    Enemy* out = nullptr;
    {
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("Area");
        area = g->AddComponent<PuzzleArea>();
        trap = Place(c.key, &g->transform(), {1.0f, 0.0f, -2.0f});
        ASSERT_NE(trap, nullptr);
        trap->transform().SetEulerAngles({0.0f, c.yaw, 0.0f});
        const eng::Quat facing = trap->transform().rotation();
        for (auto [where, who] : {std::pair{c.inside, &in}, std::pair{c.outside, &out}}) {
            eng::GameObject* e =
                Place("characters/enemy_soldier", &g->transform(), trap->transform().TransformPoint(where));
            ASSERT_NE(e, nullptr);
            e->transform().SetRotation(facing);
            *who = e->GetComponent<Enemy>();
        }
    }
    Frames(3);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);

    const std::vector<LethalZone> zones = traps::LethalZonesOf(*trap);
    ASSERT_FALSE(zones.empty());
    const eng::Vec3 inAt = in->transform().position() + kBody, outAt = out->transform().position() + kBody;
    bool holds = false, seen = false;
    for (const LethalZone& z : zones) {
        holds = holds || z.Contains(inAt, -0.3f);
        EXPECT_FALSE(z.Contains(outAt, 0.6f)) << "the spared soldier stands in a zone";
        for (eng::Collider* shape : z.Overlap(-0.3f))
            seen = seen || shape->GetComponentInParent<Enemy>() == in;
    }
    EXPECT_TRUE(holds) << "no zone holds the spot the trap kills";
    EXPECT_TRUE(seen) << "the zone's physics query does not find the soldier in it";

    Fire(*trap);
    Seconds(5.0f);
    EXPECT_TRUE(in->isDead) << "the trap spared the soldier its zone holds";
    EXPECT_FALSE(out->isDead) << "the trap killed outside its zones";
}

const ZoneCase kCases[] = {
    // The boom turns a quarter before the load drops: from over +x to over +z.
    {"CraneAfterTheBoomsTurn", "traps/crane", 0.0f, {0.0f, 0.0f, 5.5f}, {5.5f, 0.0f, 0.0f}},
    {"CraneTurned", "traps/crane", 90.0f, {0.3f, 0.0f, 5.3f}, {5.5f, 0.0f, 0.0f}},
    // The barrels roll down the ramp towards +z and on along the floor.
    {"RackDownItsLane", "traps/barrel_rack", 0.0f, {0.3f, 0.0f, 5.0f}, {3.5f, 0.0f, 3.0f}},
    {"RackTurned", "traps/barrel_rack", -90.0f, {-0.4f, 0.0f, 3.5f}, {-3.5f, 0.0f, 2.0f}},
    // The plate in front of the cabinet (towards +z), not the ground beside it.
    {"TransformerPlate", "traps/electric_transformer", 180.0f, {1.0f, 0.0f, 4.5f}, {4.5f, 0.0f, 3.8f}},
    // The blade sweeps the track ahead, to its far end.
    {"TractorTrack", "traps/tractor", 90.0f, {0.0f, 0.0f, 8.5f}, {2.6f, 0.0f, 5.0f}},
    {"ScaffoldUnderTheDeck", "traps/scaffold", 30.0f, {0.5f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}},
    {"WaterTowerUnderTheTank", "traps/water_tower", 45.0f, {0.3f, 0.0f, 0.2f}, {6.0f, 0.0f, 0.0f}},
};

std::string CaseName(const testing::TestParamInfo<ZoneCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(ShippedTraps, LethalZones, testing::ValuesIn(kCases), CaseName);

}  // namespace
