// The level's route: start waypoints, advancing targets frame by frame, end of the way, removal of a
// waypoint during play, the smoothed line, and the dynamic objects placed near the player.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "levels/DynamicObjectsEditor.h"
#include "levels/RegisterWaypointTypes.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "tests/support/EngineTest.h"

namespace {

using Unit = WaypointsManager::ConnectedUnit;

class WaypointsTest : public testing_support::EngineTest {
protected:
    // A manager with one child waypoint per position, created in one batch as a level template is.
    WaypointsManager* MakeRoute(const std::vector<eng::Vec3>& points, bool curved = false) {
        // The batch stays open until the function returns, so the waypoints are already children
        // and useCurvedPath is already set when it closes. The order matters because callers read
        // the finished waypointsSegments straight after this call, and a smoothed line depends on
        // that flag.
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Route");
        for (size_t i = 0; i < points.size(); ++i) {
            eng::GameObject* w = world().CreateGameObject("Marker", &root->transform());
            w->transform().SetPosition(points[i]);
            w->AddComponent<Waypoint>();
        }
        auto* m = root->AddComponent<WaypointsManager>();
        m->useCurvedPath = curved;
        return m;
    }
    eng::GameObject* MakeUnit(const std::string& name, const eng::Vec3& at) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->transform().SetPosition(at);
        return g;
    }
    // Steers every unit towards its current target on each move event, as the gunner does each step.
    void SteerUnits(WaypointsManager& m, float speed) {
        m.OnWaypointMove.Subscribe([this, speed](Unit& u) {
            eng::Transform& t = u.unit->transform();
            const eng::Vec3 to = u.GetCurrentPosition() - t.position();
            const float step = speed * time().fixedDeltaTime();
            const float len = glm::length(to);
            // The last step lands on the target instead of passing it. The same test avoids a
            // division by zero, because a unit already on its target has len 0 and takes the first
            // branch.
            t.SetPosition(len <= step ? u.GetCurrentPosition() : t.position() + to / len * step);
        });
    }
    static std::string NameOf(const Waypoint* w) { return w ? w->gameObject().name() : std::string("none"); }
};

TEST_F(WaypointsTest, CollectsTheRouteInHierarchyOrderAndRegistersTheManager) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 3}, {2, 0, 6}});
    EXPECT_EQ(WaypointsManager::Instance.get(), m);
    ASSERT_EQ(m->waypoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m->waypoints[i]->gameObject().name(), "Waypoint " + std::to_string(i + 1));
        EXPECT_EQ(m->waypoints[i]->currentManager.get(), m);
        EXPECT_EQ(m->waypointsSegments[i], m->waypoints[i]->transform().position());
    }
    EXPECT_EQ(m->waypointsSegments.size(), 3u);  // a plain route's line is the waypoints themselves
}

TEST_F(WaypointsTest, ThreeWaypointsArePassedInOrderThenTheWayEndsOnce) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 3}, {3, 0, 6}});
    eng::GameObject* player = MakeUnit("Player", {0, 0, 0.1f});
    Unit* u = m->AddUnit(*player, std::nullopt, false);
    u->radiusTrigger = 0.4f;
    ASSERT_EQ(m->GetUnit(player), u);
    // Standing at the start, the nearest waypoint ahead is the second one.
    EXPECT_EQ(u->waypointNumber, 2);
    // waypointNumber is the zero-based index of the waypoint after the current target: AddUnit
    // found index 1, took it as the target and moved the number on to 2. GetNextWaypoint still
    // gives the current target, Waypoint 2, and not the one at index 2.
    EXPECT_EQ(NameOf(m->GetNextWaypoint(*u)), "Waypoint 2");
    EXPECT_EQ(u->pointPosition, eng::Vec3(0, 0, 3));
    EXPECT_EQ(u->GetCurrentPosition(), u->pointPosition);

    std::vector<std::string> reached;
    // The handler reads the reached waypoint from the unit, so the event has to come before the
    // unit takes its next target; otherwise the first name here would be Waypoint 3.
    m->OnWaypoint.Subscribe([&](Unit& x) { reached.push_back(NameOf(x.waypoint.get())); });
    int moves = 0, ends = 0;
    m->OnWaypointMove.Subscribe([&](Unit&) { ++moves; });
    m->OnEndWay.Subscribe([&](Unit&) { ++ends; });
    SteerUnits(*m, 6.0f);

    eng::log::Capture capture;
    // 3 units of way to the first target at 0.12 a step: not there after 10 frames, there after 40.
    Frames(10);
    EXPECT_TRUE(reached.empty());
    EXPECT_GT(moves, 0);
    // The player starts 2.9 units from Waypoint 2 and is there once within 0.4, after about 2.5 /
    // 0.12, or 21 steps. The next leg is about 4.5 units with 4.1 to cover, or some 35 steps. So
    // 40 frames fall between the two arrivals, and 100 frames pass both.
    Frames(30);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0], "Waypoint 2");
    EXPECT_EQ(u->pointPosition, eng::Vec3(3, 0, 6));
    EXPECT_FALSE(u->endWay);
    Frames(60);
    // The arrival at the last waypoint asks for one beyond it, which ends the way at once.
    EXPECT_EQ(reached, (std::vector<std::string>{"Waypoint 2", "Waypoint 3"}));
    EXPECT_TRUE(u->endWay);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "Player end way."));

    // Finished units stay connected but are no longer processed.
    const int movesAtEnd = moves;
    Frames(20);
    EXPECT_EQ(moves, movesAtEnd);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m->connectedUnits.size(), 1u);
}

struct StartCase {
    eng::Vec3 unitAt;
    int expectedNumber;  // waypointNumber right after AddUnit(..., notSetWaypoint = true)
};

class StartWaypointTest : public WaypointsTest, public testing::WithParamInterface<StartCase> {};

// A waypoint qualifies if it lies farther from the first waypoint than the unit does, and of those
// the one nearest to the unit wins. At (3, 0, 4) the unit is 5 from the start, so the waypoint at
// 4 drops out and index 2, at 8, is taken. At (0, 0, 8) index 2 is equally far from the start, not
// farther, so index 3 is taken. At 13 none qualifies and the number is -1.
TEST_P(StartWaypointTest, TakesTheNearestWaypointFartherFromTheStartThanTheUnit) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}});
    eng::log::Capture capture;
    Unit* u = m->AddUnit(*MakeUnit("Mover", GetParam().unitAt), std::nullopt, true);
    EXPECT_EQ(u->waypointNumber, GetParam().expectedNumber);
    // With notSetWaypoint no target is taken yet.
    EXPECT_EQ(u->pointPosition, eng::Vec3(0.0f));
    EXPECT_EQ(u->waypoint.get(), nullptr);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), GetParam().expectedNumber < 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Positions, StartWaypointTest,
                         testing::Values(StartCase{{0, 0, 0}, 1},      // at the start
                                         StartCase{{0, 0, 5}, 2},      // between the second and third
                                         StartCase{{0, 0, 8}, 3},      // on a waypoint: the one after it
                                         StartCase{{0, 0, -3}, 1},     // behind the start
                                         StartCase{{3, 0, 4}, 2},      // beside the second, 5 from the start
                                         StartCase{{0, 0, 13}, -1}));  // past the far end: no target

TEST_F(WaypointsTest, AUnitWithNothingAheadGetsNoTargetAndNeverAdvances) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 4}});
    eng::GameObject* lost = MakeUnit("Lost", {0, 0, 9});
    eng::log::Capture capture;
    Unit* u = m->AddUnit(*lost, std::nullopt, false);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "\"Lost\" has no waypoint ahead"));
    EXPECT_EQ(u->waypoint.get(), nullptr);
    EXPECT_EQ(m->GetNextWaypoint(*u), nullptr);
    lost->transform().SetPosition({0, 0, 0});  // within reach of its (zero) target every step
    // A check of distance alone would count the unit as arrived in these frames; the empty
    // waypoint has to stop it from advancing or ending the way. The warning must not be repeated
    // either.
    Frames(10);
    EXPECT_EQ(u->waypoint.get(), nullptr);
    EXPECT_FALSE(u->endWay);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

TEST_F(WaypointsTest, ADestroyedWaypointLeavesTheRouteAndUnitsKeepTheirIndex) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 9}});
    eng::GameObject* player = MakeUnit("Player", {0, 0, 0});
    Unit* u = m->AddUnit(*player, std::nullopt, false);
    ASSERT_EQ(u->waypointNumber, 2);
    Frames(1);

    Waypoint* second = m->waypoints[1].get();
    world().Destroy(&m->waypoints[0]->gameObject());
    Frames(1);  // destruction goes at the end of the frame
    ASSERT_EQ(m->waypoints.size(), 3u);
    EXPECT_EQ(m->waypointsSegments, (std::vector<eng::Vec3>{{0, 0, 3}, {0, 0, 6}, {0, 0, 9}}));
    EXPECT_EQ(u->waypointNumber, 2);
    EXPECT_EQ(u->waypoint.get(), second);
    EXPECT_EQ(u->pointPosition, eng::Vec3(0, 0, 3));

    // The kept index now points one further along the shortened route: the next target is the last one.
    player->transform().SetPosition({0, 0, 3});
    // Index 2 used to hold Waypoint 3 and in the list of three holds Waypoint 4, so Waypoint 3 is
    // skipped. Names are not renewed on removal, which is why the third entry is still called
    // Waypoint 4.
    Frames(2);
    EXPECT_EQ(NameOf(u->waypoint.get()), "Waypoint 4");
    EXPECT_EQ(u->pointPosition, eng::Vec3(0, 0, 9));
}

TEST_F(WaypointsTest, ASmoothedRouteSteersAlongLinePointsWhileWaypointTargetsStillAdvance) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 2}, {2, 0, 4}, {4, 0, 4}}, true);
    // The straight distances add up to 2 + 2.83 + 2, about 6.8 units, or some 27 steps of 0.25, so
    // the bound of 16 leaves ample room.
    ASSERT_GT(m->waypointsSegments.size(), 4u * 4u) << "about 6 units of route in steps of 0.25";
    for (size_t i = 1; i < m->waypointsSegments.size(); ++i)
        EXPECT_LT(glm::distance(m->waypointsSegments[i - 1], m->waypointsSegments[i]), 0.3f) << i;
    m->waypoints[2]->jump = true;

    eng::GameObject* player = MakeUnit("Player", {0, 0, 0});
    const eng::Vec3 lane(0.5f, 0, 0);
    // The lane is an offset added to both targets, the point on the line and the waypoint, so the
    // unit runs beside the route at a constant shift.
    Unit* u = m->AddUnit(*player, lane, false);
    EXPECT_EQ(u->segmentNumber, 1);
    EXPECT_EQ(u->segmentPosition, m->waypointsSegments[1] + lane);
    EXPECT_EQ(u->pointPosition, eng::Vec3(0, 0, 2) + lane);
    EXPECT_EQ(u->GetCurrentPosition(), u->segmentPosition);
    player->transform().SetPosition(lane);

    int segments = 0;
    std::vector<bool> jumps;
    m->OnSegment.Subscribe([&](Unit&) { ++segments; });
    m->OnWaypoint.Subscribe([&](Unit& x) { jumps.push_back(x.waypoint && x.waypoint->jump); });
    SteerUnits(*m, 3.0f);

    eng::log::Capture capture;
    // Stepping frame by frame the steering target is always a line point (plus the lane), never a bare
    // waypoint between them.
    for (int f = 0; f < 400 && !u->endWay; ++f) {
        // The limit of 400 frames ends the loop if the way never does. Speed 3 gives 0.06 a step,
        // half of what speed 6 gives, so about 6.8 units take some 115 steps.
        Frames(1);
        EXPECT_EQ(u->GetCurrentPosition(),
                  m->waypointsSegments[static_cast<size_t>(u->segmentNumber)] + lane);
    }
    EXPECT_TRUE(u->endWay);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "Player end way."));
    EXPECT_EQ(u->segmentNumber, static_cast<int>(m->waypointsSegments.size()) - 1);
    // The target starts at index 1 and finishes at size - 1, which takes size - 2 moves; a line of
    // 28 points would need 26. Fewer events would mean that points were passed without being
    // reported.
    EXPECT_GE(segments, static_cast<int>(m->waypointsSegments.size()) - 2);
    // Waypoints 2, 3 and 4 were reached in order (the jump flag seen on the third); the last ends the way.
    EXPECT_EQ(jumps, (std::vector<bool>{false, true, false}));
}

TEST_F(WaypointsTest, ALineOfFewerThanTwoPointsLeavesTheLineTargetUnchanged) {
    WaypointsManager* m = MakeRoute({{1, 0, 1}}, true);
    ASSERT_EQ(m->waypointsSegments.size(), 1u);
    // This unit is not added to the manager, so only the direct SetNextSegment calls work on it.
    // The position 7, 7, 7 is no point of the route, so a write to it would show.
    Unit unit;
    unit.segmentPosition = {7, 7, 7};
    m->SetNextSegment(unit);
    EXPECT_EQ(unit.segmentNumber, 0);
    EXPECT_EQ(unit.segmentPosition, eng::Vec3(7, 7, 7));
    m->waypoints.clear();
    m->OnWaypointMoved();
    EXPECT_TRUE(m->waypointsSegments.empty());
    m->SetNextSegment(unit);
    EXPECT_EQ(unit.segmentPosition, eng::Vec3(7, 7, 7));
}

TEST_F(WaypointsTest, MovedWaypointsAreTakenIntoTheLineOnRequest) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 3}});
    m->waypoints[1]->transform().SetPosition({5, 0, 3});
    // The line holds copies of the positions, so moving a transform does not change it.
    // OnWaypointMoved rebuilds it from the waypoints already in the list and does not look for new
    // ones; that takes UpdateWaypoints.
    EXPECT_EQ(m->waypointsSegments[1], eng::Vec3(0, 0, 3));
    m->OnWaypointMoved();
    EXPECT_EQ(m->waypointsSegments[1], eng::Vec3(5, 0, 3));

    // UpdateWaypoints collects again: a waypoint added later joins and is named after its place.
    eng::GameObject* extra = world().CreateGameObject("Late", &m->transform());
    extra->transform().SetPosition({5, 0, 9});
    extra->AddComponent<Waypoint>();
    m->UpdateWaypoints();
    ASSERT_EQ(m->waypoints.size(), 3u);
    EXPECT_EQ(extra->name(), "Waypoint 3");
}

TEST_F(WaypointsTest, UnloadingTheLevelClearsTheRegisteredManagerWithoutTouchingIt) {
    WaypointsManager* m = MakeRoute({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
    m->AddUnit(*MakeUnit("Player", {0, 0, 0}));
    Frames(2);
    // Here the waypoints and their manager go together, while a waypoint destroyed alone is taken
    // out of the list of a living manager. Instance has to read as null afterwards and not keep
    // pointing to the destroyed manager.
    world().Destroy(&m->gameObject());  // the waypoints go with their manager
    Frames(1);
    EXPECT_EQ(WaypointsManager::Instance.get(), nullptr);
}

TEST_F(WaypointsTest, TemplatesSetTheEditorFieldsAndTheRouteIsCollectedOnCreation) {
    // The types must be in the registry before the template is compiled, because the JSON names
    // its components only by type string.
    RegisterWaypointTypes(eng::TypeRegistry::Shared());
    const eng::Json json = eng::Json::parse(R"({"name": "Level", "children": [
        {"name": "Route", "components": [{"type": "WaypointsManager", "useCurvedPath": true}], "children": [
            {"name": "A", "position": [0, 0, 0], "components": [{"type": "Waypoint"}]},
            {"name": "B", "position": [0, 0, 2], "components": [{"type": "Waypoint", "jump": true}]},
            {"name": "C", "position": [0, 0, 4],
             "components": [{"type": "Waypoint", "changeCameraAngle": true}]}]},
        {"name": "Props", "components": [{"type": "DynamicObjectsEditor", "EditGroup": 1, "groups": [
            {"dynamicLoadDistance": 8, "pointColor": [1, 0, 0, 1],
             "dynamicPoints": [{"position": [0, 0, 10]}, {"position": [1, 2, 3], "done": true}]}]}]}]})");
    eng::ParseContext ctx("levels/route.json", eng::TypeRegistry::Shared());
    auto tpl = eng::Template::Compile("levels/route", json, ctx, nullptr);
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(ctx.errors().empty()) << testing::PrintToString(ctx.errors());
    eng::GameObject* level = tpl->Instantiate(world());
    ASSERT_NE(level, nullptr);

    auto* m = level->GetComponentInChildren<WaypointsManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->useCurvedPath);
    ASSERT_EQ(m->waypoints.size(), 3u);
    EXPECT_EQ(m->waypoints[1]->gameObject().name(), "Waypoint 2");
    EXPECT_TRUE(m->waypoints[1]->jump);
    EXPECT_FALSE(m->waypoints[1]->changeCameraAngle);
    EXPECT_TRUE(m->waypoints[2]->changeCameraAngle);
    // More line points than waypoints shows that useCurvedPath from the JSON was already set when
    // the line was built.
    EXPECT_GT(m->waypointsSegments.size(), 3u);

    auto* d = level->GetComponentInChildren<DynamicObjectsEditor>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->EditGroup, 1);
    ASSERT_EQ(d->groups.size(), 1u);
    EXPECT_FLOAT_EQ(d->groups[0].dynamicLoadDistance, 8.0f);
    EXPECT_EQ(d->groups[0].pointColor.g, 0.0f);
    ASSERT_EQ(d->groups[0].dynamicPoints.size(), 2u);
    EXPECT_EQ(d->groups[0].dynamicPoints[1].position, eng::Vec3(1, 2, 3));
    EXPECT_TRUE(d->groups[0].dynamicPoints[1].done);
    EXPECT_FALSE(d->groups[0].dynamicPoints[0].done);
}

// ---- dynamic objects ----

class SpawnedMarker : public eng::Component {};

// Runs a DynamicObjectsEditor against a player position that the test controls. The static
// playerPosition function reads the player field, so assigning that field moves the player for the
// next frame, and an empty one means there is no player.
class DynamicObjectsTest : public testing_support::EngineTest {
protected:
    DynamicObjectsTest() {
        eng::TypeRegistry::Shared().Component<SpawnedMarker>("SpawnedMarker");
        eng::ParseContext ctx("props/crate.json", eng::TypeRegistry::Shared());
        const auto json = eng::Json::parse(R"({"name": "Crate", "components": [{"type": "SpawnedMarker"}]})");
        crate = eng::Template::Compile("props/crate", json, ctx, nullptr);
        DynamicObjectsEditor::playerPosition = [this] { return player; };
    }
    // playerPosition is static and its function holds the pointer to this fixture, so it is
    // cleared before the fixture goes; left in place, a later call would read a destroyed object.
    ~DynamicObjectsTest() override { DynamicObjectsEditor::playerPosition = nullptr; }

    DynamicObjectsEditor::DynamicGroup Group(float distance, std::vector<eng::Vec3> points) {
        DynamicObjectsEditor::DynamicGroup g;
        g.dynamicLoadDistance = distance;
        g.prefab = eng::AssetRef<eng::Template>("props/crate", crate);
        for (const eng::Vec3& p : points) g.dynamicPoints.push_back({p, false});
        return g;
    }
    std::vector<eng::Vec3> Spawned() {
        std::vector<eng::Vec3> out;
        for (SpawnedMarker* s : world().FindObjectsOfType<SpawnedMarker>()) {
            EXPECT_EQ(s->transform().rotation(), eng::Quat(1, 0, 0, 0));
            out.push_back(s->transform().position());
        }
        return out;
    }

    std::shared_ptr<eng::Template> crate;
    std::optional<eng::Vec3> player;
};

TEST_F(DynamicObjectsTest, EachPointSpawnsOnceWhenThePlayerFirstComesWithinTheLoadDistance) {
    ASSERT_NE(crate, nullptr);
    auto* d = world().CreateGameObject("Props")->AddComponent<DynamicObjectsEditor>();
    d->groups.push_back(Group(8.0f, {{0, 0, 10}, {0, 0, 20}}));
    d->groups.push_back(Group(0.0f, {{0, 0, 1}}));  // only Respawn places these

    Frames(3);  // no player yet
    // This is exactly the point of the second group, at distance 0, and still nothing may spawn
    // there: a load distance of 0 turns the distance check off instead of meaning "on contact".
    player = eng::Vec3(0, 0, 1);
    Frames(3);  // 9 units from the first point: not yet
    EXPECT_TRUE(Spawned().empty());
    // The first point is now 7.5 away, within 8, and the second 17.5. At 12.5 further down the
    // distances are 2.5 and 7.5, and the done flag keeps the first point from spawning again.
    player = eng::Vec3(0, 0, 2.5f);
    Frames(1);
    EXPECT_EQ(Spawned(), (std::vector<eng::Vec3>{{0, 0, 10}}));
    EXPECT_TRUE(d->groups[0].dynamicPoints[0].done);
    EXPECT_FALSE(d->groups[0].dynamicPoints[1].done);
    Frames(5);
    EXPECT_EQ(Spawned().size(), 1u);
    player = eng::Vec3(0, 0, 12.5f);  // within reach of both: only the second is new
    Frames(2);
    EXPECT_EQ(Spawned(), (std::vector<eng::Vec3>{{0, 0, 10}, {0, 0, 20}}));
    player = eng::Vec3(0, 0, 0);
    Frames(2);
    EXPECT_EQ(Spawned().size(), 2u);
    EXPECT_FALSE(d->groups[1].dynamicPoints[0].done);
}

TEST_F(DynamicObjectsTest, RespawnPlacesEveryZeroDistancePointEachTimeWithoutMarkingIt) {
    auto* d = world().CreateGameObject("Props")->AddComponent<DynamicObjectsEditor>();
    d->groups.push_back(Group(0.0f, {{1, 0, 0}, {2, 0, 0}}));
    d->groups.push_back(Group(8.0f, {{50, 0, 0}}));
    d->Respawn();
    d->Respawn();
    // Two calls times two points make 4. The group with distance 8 adds none, as Respawn leaves it
    // to the distance check.
    EXPECT_EQ(Spawned().size(), 4u);
    EXPECT_FALSE(d->groups[0].dynamicPoints[0].done);
    EXPECT_FALSE(d->groups[0].dynamicPoints[1].done);
    EXPECT_FALSE(d->groups[1].dynamicPoints[0].done);
}

TEST_F(DynamicObjectsTest, AGroupWithoutATemplateIsReportedOnceAndSpawnsNothing) {
    auto* d = world().CreateGameObject("Props")->AddComponent<DynamicObjectsEditor>();
    DynamicObjectsEditor::DynamicGroup g = Group(8.0f, {{0, 0, 1}, {0, 0, 2}});
    g.prefab = {};
    d->groups.push_back(g);
    player = eng::Vec3(0, 0, 0);
    eng::log::Capture capture;
    // Both points are within 8 units for all five frames, so a warning for each point in each
    // frame would make 10; one is expected for the whole group.
    Frames(5);
    EXPECT_TRUE(Spawned().empty());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "group 0 has no loadable template"));
}

}  // namespace
