// The shipped level pack (assets/levels): the list plays as designed, every level loads clean and keeps the
// rules of a playable level, each level carries the pieces it was designed around, and every area can be
// cleared by one steered bullet that keeps clear of walls, hostages and forbidden fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/LevelsCheckCommand.h"
#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/MovementBehaviour.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "levels/DeadTrigger.h"
#include "levels/Finish.h"
#include "levels/ForbiddenArea.h"
#include "levels/Key.h"
#include "levels/OnTriggerHandler.h"
#include "levels/OnePassArea.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "levels/StageManager.h"
#include "levels/StagePackList.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "levels_content/LevelFixtures.h"
#include "support/EngineTest.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/TrapHitActivator.h"

namespace {

std::filesystem::path AssetsRoot() {
    return app::AppOptions{}.AssetsPath();
}
std::filesystem::path PacksFile() {
    return AssetsRoot() / "levels" / "packs.json";
}

// ---------------------------------------------------------------------------------------------------------
// The pack list

// The full list holds four packs of five. While the later packs are still being filled, the stage count is
// no multiple of five and the first packs' loop flags are reported as played rotated; those warnings, and
// only those, are expected until the list is whole again.
constexpr int kFullPackListStages = 20;

TEST(ShippedPackList, ParsesWithoutErrorsOrWarnings) {
    const StagePackList::Report report = StagePackList::ValidatePackListFile(PacksFile());
    StagePackList::Report read;
    const auto list = StagePackList::ReadFile(PacksFile(), read);
    ASSERT_TRUE(list.has_value());
    int stages = 0;
    for (const auto& pack : list->stagesPacks) stages += static_cast<int>(pack.stageData.size());
    for (const auto& e : report.errors) ADD_FAILURE() << "error: " << e;
    for (const auto& w : report.warnings) {
        const bool rotated = w.find("played rotated") != std::string::npos ||
                             w.find("the loop plays the pack rotated") != std::string::npos;
        if (stages >= kFullPackListStages || stages % 5 == 0 || !rotated) ADD_FAILURE() << "warning: " << w;
    }
    EXPECT_TRUE(report.ok());
}

TEST(ShippedPackList, HasTenOrMoreExistingLevelsAndUsesEveryLoopFlag) {
    StagePackList::Report report;
    const auto list = StagePackList::ReadFile(PacksFile(), report);
    ASSERT_TRUE(list.has_value()) << (report.errors.empty() ? "" : report.errors.front());
    int stages = 0, loopExcluded = 0, countExcluded = 0, fixed = 0;
    std::vector<int> numbers;
    for (const auto& pack : list->stagesPacks)
        for (const auto& s : pack.stageData) {
            ++stages;
            // Adding the flag counts the entries that set it. The totals are checked after the
            // loop, so any pack may supply the entry that uses a flag.
            loopExcluded += s.exludeFromLoop;
            countExcluded += s.exludeFromCount;
            fixed += s.exludeFromShuffle;
            numbers.push_back(s.eventsNumber);
            EXPECT_FALSE(s.exludeFromLoop && s.exludeFromShuffle)
                << s.path << ": both flags put two entries into the pack's loop block";
            const std::string key = StageManager::ResourceKeyFromPath(s.path);
            // The key has no extension; the file looked for is the key plus ".json" under the
            // assets root.
            EXPECT_TRUE(std::filesystem::exists(AssetsRoot() / (key + ".json"))) << key;
        }
    EXPECT_GE(stages, 10);
    EXPECT_GE(loopExcluded, 1);
    EXPECT_GE(countExcluded, 1);
    EXPECT_GE(fixed, 1);
    // Sorting brings equal numbers side by side, which is all adjacent_find can see: 3, 1, 3
    // becomes 1, 3, 3 and the pair is found. The result is end() only when no number repeats.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << "every stage has its own analytics number";
}

// ---------------------------------------------------------------------------------------------------------
// The levels check of the game (slowshot levels check) on the shipped list

TEST(ShippedLevels, PassTheLevelsCheck) {
    const std::vector<app::LevelCheckReport> reports = app::CheckLevels(PacksFile(), AssetsRoot());
    ASSERT_GE(reports.size(), 11u) << "the pack list's own entry and ten levels";
    for (const auto& r : reports)
        for (const auto& e : r.errors) ADD_FAILURE() << r.level << ": " << e;
    app_tests::ForgetGame();
}

// ---------------------------------------------------------------------------------------------------------
// Each level, created in a scratch game engine

using ShippedLevel = level_tests::ScratchLevelEngine<::testing::Test>;

// What a level was designed around.
struct Features {
    int areas = 0;
    Stage::StageType stageType = Stage::StageType::Default;
    bool hostages = false;
    bool walkers = false;
    bool shooters = false;
    bool shooterAtHostage = false;
    bool onePass = false;
    bool forbidden = false;
    bool key = false;
    bool jump = false;
    bool corner = false;
    bool deadTrigger = false;
    bool finish = false;
    // The pieces a shot sets off or breaks.
    bool barrels = false;     // explosives
    bool chain = false;       // an explosive within another's blast
    bool glass = false;       // standing panes
    bool glassFloor = false;  // a pane to stand on
    bool crates = false;      // breakable props
    bool switches = false;    // trap activators
    bool killBox = false;     // a box an activator makes deadly

    // Compares every member, so a new field takes part in the test at once: it also needs a line
    // in Observe, a column in kLevels and a place in the printer below.
    bool operator==(const Features&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Features& f) {
    return os << "{areas " << f.areas << ", type " << StageTypeName(f.stageType) << ", hostages "
              << f.hostages << ", walkers " << f.walkers << ", shooters " << f.shooters << ", at hostage "
              << f.shooterAtHostage << ", one-pass " << f.onePass << ", forbidden " << f.forbidden << ", key "
              << f.key << ", jump " << f.jump << ", corner " << f.corner << ", dead trigger " << f.deadTrigger
              << ", finish " << f.finish << ", barrels " << f.barrels << ", chain " << f.chain << ", glass "
              << f.glass << ", glass floor " << f.glassFloor << ", crates " << f.crates << ", switches "
              << f.switches << ", kill box " << f.killBox << "}";
}

Features Observe(eng::GameObject& root) {
    Features f;
    f.areas = static_cast<int>(root.GetComponentsInChildren<PuzzleArea>(true).size());
    if (auto stages = root.GetComponentsInChildren<Stage>(true); !stages.empty())
        f.stageType = stages[0]->stageType;
    f.hostages = !root.GetComponentsInChildren<Hostage>(true).empty();
    for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) {
        if (MovementBehaviour* m = e->movementBehaviour.get(); m && m->movementEnabled) f.walkers = true;
        if (AttackBehaviour* a = e->attackBehaviour.get(); a && a->attackEnabled) {
            f.shooters = true;
            if (a->attackHostage && dynamic_cast<Hostage*>(a->attackTarget.get())) f.shooterAtHostage = true;
        }
    }
    f.onePass = !root.GetComponentsInChildren<OnePassArea>(true).empty();
    f.forbidden = !root.GetComponentsInChildren<ForbiddenArea>(true).empty();
    f.key = !root.GetComponentsInChildren<Key>(true).empty();
    for (WaypointsManager* m : root.GetComponentsInChildren<WaypointsManager>(true))
        for (Waypoint* w : m->gameObject().GetComponentsInChildren<Waypoint>(true)) {
            f.jump = f.jump || w->jump;
            f.corner = f.corner || w->changeCameraAngle;
        }
    f.deadTrigger = !root.GetComponentsInChildren<DeadTrigger>(true).empty();
    f.finish = !root.GetComponentsInChildren<Finish>(true).empty();
    const auto barrels = root.GetComponentsInChildren<Explosive>(true);
    f.barrels = !barrels.empty();
    for (Explosive* a : barrels)
        for (Explosive* b : barrels)
            if (a != b &&
                glm::length(a->transform().position() - b->transform().position()) < a->explosionRadius)
                f.chain = true;
    for (Glass* g : root.GetComponentsInChildren<Glass>(true))
        (g->floorGlass ? f.glassFloor : f.glass) = true;
    f.crates = !root.GetComponentsInChildren<Destructible>(true).empty();
    f.switches = !root.GetComponentsInChildren<TrapHitActivator>(true).empty();
    for (KillOnInteract* k : root.GetComponentsInChildren<KillOnInteract>(true))
        f.killBox = f.killBox || k->interactType == KillOnInteract::InteractType::OnActivation;
    return f;
}

// The rows below fill Features by position, so its field order and the columns must change
// together. The row of level_09 reads as two areas, hostages, shooters, one of them aiming at a
// hostage, a jump and a dead trigger.
struct LevelCase {
    const char* key;
    Features expected;
};

using T = Stage::StageType;
// areas, type, hostages, walkers, shooters, at hostage, one-pass, forbidden, key, jump, corner, dead, finish,
// then barrels, chain, glass, glass floor, crates, switches, kill box
const LevelCase kLevels[] = {
    {"levels/level_01",
     {1, T::Tutorial, false, false, false, false, false, false, false, false, false, false, false}},
    {"levels/level_02",
     {1,    T::Default, false, false, false, false, false, false, false, false, false, false, false,  //
      true, false,      false, false, false, false, false}},
    {"levels/level_03",
     {2,     T::Default, false, false, false, false, false, false, false, false, true, false, false,  //
      false, false,      false, false, true,  false, false}},
    {"levels/level_04",
     {2,     T::Default, true, false, false, false, false, false, false, false, false, false, false,  //
      false, false,      true, false, false, false, false}},
    {"levels/level_05",
     {1, T::Bonus, false, false, false, false, false, false, false, false, false, false, false}},
    {"levels/level_06",
     {2, T::Default, false, true, false, false, false, false, false, false, false, false, false}},
    {"levels/level_07",
     {2, T::Default, false, false, true, false, false, false, true, false, false, false, false}},
    {"levels/level_08",
     {3, T::Default, true, true, true, false, true, true, false, true, true, false, false}},
    {"levels/level_09",
     {2, T::Default, true, false, true, true, false, false, false, true, false, true, false}},
    {"levels/level_10",
     {4, T::Default, true, true, true, false, true, false, true, false, true, false, true}},
    {"levels/level_11",
     {2,    T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      true, true,       false, false, false, false, false}},
    {"levels/level_12",
     {3,     T::Default, true, false, false, false, false, false, false, false, false, false, false,  //
      false, false,      true, true,  true,  false, false}},
    {"levels/level_13",
     {2,     T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      false, false,      false, false, false, true,  false}},
    {"levels/level_14",
     {2,     T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      false, false,      false, false, false, true,  false}},
    {"levels/level_15",
     {2,     T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      false, false,      false, false, false, true,  true}},
    {"levels/level_16",
     {2,     T::Default, true,  true,  false, false, false, false, false, false, false, false, false,  //
      false, false,      false, false, false, true,  false}},
    {"levels/level_17",
     {2,     T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      false, false,      false, false, false, true,  false}},
    {"levels/level_18",
     {2,    T::Default, true,  false, false, false, false, false, false, false, false, false, false,  //
      true, false,      false, false, false, false, false}},
    {"levels/level_19",
     {3,    T::Default, false, false, false, false, false, false, false, false, false, false, false,  //
      true, false,      true,  false, true,  true,  true}},
    {"levels/level_20",
     {3,    T::Default, true, false, false, false, false, false, false, false, false, false, false,  //
      true, true,       true, false, true,  true,  true}},
    {"levels/level_21", {2,     T::Default, true,  true,  false, false, false, false, false, false,
                         false, false,      false, false, false, true,  false, false, false, false}},
    {"levels/level_22", {2,     T::Default, true,  false, false, false, false, false, false, false,
                         false, false,      false, false, false, false, false, false, true,  false}},
    {"levels/level_23", {2,     T::Default, true,  false, false, false, false, false, true, false,
                         false, false,      false, false, false, false, false, true,  true, false}},
    {"levels/level_24", {2,     T::Default, true,  false, true, false, false, false, false, false,
                         false, false,      false, true,  true, true,  false, false, false, false}},
    {"levels/level_25", {2,     T::Default, true,  false, true,  false, true,  true,  false, true,
                         false, true,       false, false, false, false, false, false, true,  true}},
    {"levels/level_26", {3,     T::Default, true,  false, false, false, false, false, false, false,
                         false, false,      false, false, false, true,  true,  true,  false, false}},
    {"levels/level_27", {2,     T::Default, true,  true, false, false, false, true, false, true,
                         false, false,      false, true, true,  false, false, true, false, false}},
    {"levels/level_28", {1,     T::Bonus, false, false, false, false, false, false, false, false,
                         false, false,    false, false, false, true,  false, true,  false, false}},
    {"levels/level_29", {3,     T::Default, true,  false, false, false, false, false, false, false,
                         false, false,      false, true,  false, false, false, true,  true,  true}},
    {"levels/level_30", {4,    T::Default, true, true, true, false, true,  false, true, false,
                         true, false,      true, true, true, true,  false, true,  true, true}},
};

// ShippedLevel already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShippedLevelCase : public ShippedLevel, public testing::WithParamInterface<LevelCase> {};

// Test names may not contain a slash, so "levels/level_08" becomes "level_08". A key without a
// slash is kept whole, because npos + 1 wraps to 0.
std::string CaseName(const testing::TestParamInfo<LevelCase>& info) {
    std::string n = info.param.key;
    return n.substr(n.rfind('/') + 1);
}

// Ties the table to the pack list. The vectors are compared in order, so a missing, extra,
// repeated or moved level fails, and a newly listed level must get a row in kLevels.
TEST(ShippedPackList, ListsExactlyTheLevelsDescribedHere) {
    StagePackList::Report report;
    const auto list = StagePackList::ReadFile(PacksFile(), report);
    ASSERT_TRUE(list.has_value());
    std::vector<std::string> listed, described;
    for (const auto& pack : list->stagesPacks)
        for (const auto& s : pack.stageData) listed.push_back(StageManager::ResourceKeyFromPath(s.path));
    for (const auto& c : kLevels) described.push_back(c.key);
    EXPECT_EQ(listed, described);
}

TEST_P(ShippedLevelCase, CarriesThePiecesItWasDesignedAround) {
    eng::GameObject* level = Create(GetParam().key);
    ASSERT_NE(level, nullptr);
    const Features seen = Observe(*level);
    EXPECT_EQ(seen, GetParam().expected);
    // These bounds apply to whatever was observed, so editing the table alone cannot let in a
    // level with no areas or with five.
    EXPECT_GE(seen.areas, 1);
    EXPECT_LE(seen.areas, 4);
}

// ---- one bullet per area ----

constexpr float kChestHeight = 1.3f;       // where the bullet flies and where an enemy is hit
constexpr float kBulletRadius = 0.12f;     // the bullet's trigger sphere
constexpr float kHostageClearance = 0.8f;  // bullet path to a hostage's axis, on the ground plan
constexpr float kMaxFirstTurn = 60.0f;     // degrees off the gunner's facing for the first leg
constexpr float kMaxTurn = 100.0f;         // degrees between two legs: a drag a mouse makes comfortably
// Spacing of the points tested along a leg. Rounding the step count down can stretch it, but it
// stays under 0.2, less than the bullet's width of 0.24, so neighbouring spheres overlap and a
// thin wall across the path cannot slip between them.
constexpr float kSampleStep = 0.1f;

// Angle in degrees between two directions seen from above; height is ignored, so (0, 0, 1) and (1,
// 5, 1) are 45 degrees apart. Lengths don't matter, but both need some extent on the ground to be
// normalised. The clamp keeps rounding from pushing the dot product past 1, where acos gives NaN.
float FlatAngle(const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec2 u = glm::normalize(eng::Vec2{a.x, a.z}), v = glm::normalize(eng::Vec2{b.x, b.z});
    return glm::degrees(std::acos(std::clamp(glm::dot(u, v), -1.0f, 1.0f)));
}

// Projects p onto the segment and limits the result to its ends. For p at (0.5, 5) and a leg from
// (0, 0) to (0, 10), t is 50 / 100 = 0.5, the nearest point is (0, 5) and the distance 0.5. A leg
// of no length is treated as the point a.
float FlatDistanceToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec2 P{p.x, p.z}, A{a.x, a.z}, B{b.x, b.z};
    const eng::Vec2 d = B - A;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(P - A, d) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(P - (A + d * t));
}

// Sphere against collider, using the collider's point nearest to the centre; a gap of exactly the
// radius counts as touching.
bool Touches(const eng::Collider& c, const eng::Vec3& p, float radius) {
    return glm::length(c.ClosestPoint(p) - p) <= radius;
}

// The obstacles a level's bullet meets, and where a gunner stands in each area.
// A piece of the area the bullet can set off, and which of the area's enemies its lethal space covers.
struct PlanPiece {
    eng::Vec3 at{0.0f};
    bool stopsBullet = false;
    std::vector<size_t> kills;  // indexes into AreaPlan::enemies
};

struct AreaPlan {
    PuzzleArea* area = nullptr;
    eng::Vec3 muzzle{0.0f};
    eng::Vec3 facing{0.0f, 0.0f, 1.0f};
    std::vector<eng::Vec3> enemies;
    std::vector<PlanPiece> pieces;             // those whose lethal space holds no hostage
    std::vector<const eng::Collider*> unsafe;  // the shapes of those that do: never to be touched
};

// The colliders are borrowed from the level and become invalid when it is destroyed. Hostages are
// kept as plain positions, since they are only measured on the ground plan.
struct LevelObstacles {
    std::vector<const eng::Collider*> walls;      // solid, on the "Wall" layer
    std::vector<const eng::Collider*> forbidden;  // forbidden fields
    std::vector<const eng::Collider*> gates;      // one-pass gates
    std::vector<eng::Vec3> hostages;
};

LevelObstacles CollectObstacles(eng::GameObject& root) {
    LevelObstacles o;
    const int wall = eng::Layers::NameToLayer("Wall");
    for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(false)) {
        if (c->gameObject().GetComponent<ForbiddenArea>())
            o.forbidden.push_back(c);
        else if (c->gameObject().GetComponent<OnePassArea>())
            o.gates.push_back(c);
        else if (!c->isTrigger() && c->gameObject().layer() == wall)
            o.walls.push_back(c);
        else if (Destructible* d = c->GetComponentInParent<Destructible>();
                 d && d->destroyBullet && !c->isTrigger())
            o.walls.push_back(c);  // it breaks, but the flight ends there
    }
    for (Hostage* h : root.GetComponentsInChildren<Hostage>(false))
        o.hostages.push_back(h->transform().position());
    return o;
}

// The gunner's stand in each area: where the route first enters the area's entry trigger (the spawn point
// for the area it starts in), facing along the route there.
std::vector<AreaPlan> PlanAreas(eng::GameObject& root) {
    std::vector<AreaPlan> plans;
    auto stages = root.GetComponentsInChildren<Stage>(true);
    auto managers = root.GetComponentsInChildren<WaypointsManager>(true);
    if (stages.empty() || !stages[0]->spawnPoint || managers.empty()) return plans;
    std::vector<eng::Vec3> route{stages[0]->spawnPoint->position()};
    for (Waypoint* w : managers[0]->gameObject().GetComponentsInChildren<Waypoint>(true))
        route.push_back(w->transform().position());
    const eng::Vec3 spawnFacing = stages[0]->spawnPoint->forward();

    for (PuzzleArea* area : root.GetComponentsInChildren<PuzzleArea>(true)) {
        std::vector<eng::Collider*> entries;
        for (OnTriggerHandler* h : root.GetComponentsInChildren<OnTriggerHandler>(true))
            for (const ColliderCall& call : h->onTriggerEnter.calls)
                if (call.method == "PuzzleArea.ProceedEntered" && call.target.get() == &area->gameObject())
                    for (eng::Collider* c : h->gameObject().GetComponents<eng::Collider>())
                        if (c->isTrigger()) entries.push_back(c);
        auto inside = [&](const eng::Vec3& p) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](eng::Collider* c) { return Touches(*c, p, 0.05f); });
        };
        AreaPlan plan;
        plan.area = area;
        bool found = inside(route[0]);
        if (found) {
            plan.muzzle = route[0];
            plan.facing = spawnFacing;
        }
        for (size_t s = 1; s < route.size() && !found; ++s) {
            const eng::Vec3 a = route[s - 1], b = route[s];
            const int steps = std::max(1, static_cast<int>(glm::length(b - a) / kSampleStep));
            for (int k = 1; k <= steps && !found; ++k) {
                const eng::Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
                if (inside(p)) {
                    found = true;
                    plan.muzzle = p;
                    plan.facing = b - a;
                }
            }
        }
        if (!found) continue;  // the levels check reports an area the route misses
        plan.muzzle.y += kChestHeight;
        const auto enemies = area->gameObject().GetComponentsInChildren<Enemy>(false);
        for (Enemy* e : enemies)
            plan.enemies.push_back(e->transform().position() + eng::Vec3{0.0f, kChestHeight, 0.0f});
        // The pieces as the autoplay bot reads them: what each one's blast or wiring kills, by the same
        // physics queries the pieces use.
        std::vector<eng::Component*> pieces;
        for (auto& p : area->allAreaPuzzles)
            if (auto* c = dynamic_cast<eng::Component*>(p.get())) pieces.push_back(c);
        for (const app::AutoplayBot::Trigger& t : app::AutoplayBot::ReadTriggers(pieces, plan.muzzle)) {
            if (t.holdsHostage) {
                for (eng::Collider* c : t.object->GetComponentsInChildren<eng::Collider>(false))
                    if (!c->isTrigger()) plan.unsafe.push_back(c);
                continue;
            }
            PlanPiece piece{t.aim, t.stopsBullet, {}};
            for (Enemy* k : t.kills)
                for (size_t i = 0; i < enemies.size(); ++i)
                    if (enemies[i] == k) piece.kills.push_back(i);
            if (!piece.kills.empty()) plan.pieces.push_back(std::move(piece));
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Why a straight leg from a to b is not open; empty when it is. `gateUses` counts crossings per gate;
// `unsafe` are shapes of pieces whose blast would reach a hostage.
std::string Blocked(const eng::Vec3& a, const eng::Vec3& b, const LevelObstacles& o,
                    std::vector<int>& gateUses, const std::vector<const eng::Collider*>& unsafe = {}) {
    for (const eng::Vec3& h : o.hostages)
        if (FlatDistanceToSegment(h, a, b) < kHostageClearance) return "a hostage";
    const int steps = std::max(1, static_cast<int>(glm::length(b - a) / kSampleStep));
    std::vector<bool> inGate(o.gates.size(), false);
    for (int k = 0; k <= steps; ++k) {
        const eng::Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
        for (const eng::Collider* c : o.walls)
            if (Touches(*c, p, kBulletRadius)) return "a wall (" + c->gameObject().name() + ")";
        for (const eng::Collider* c : o.forbidden)
            if (Touches(*c, p, kBulletRadius)) return "a forbidden field";
        for (const eng::Collider* c : unsafe)
            if (Touches(*c, p, kBulletRadius)) return "a piece whose blast reaches a hostage";
        for (size_t g = 0; g < o.gates.size(); ++g) {
            const bool now = Touches(*o.gates[g], p, kBulletRadius);
            if (now && !inGate[g] && ++gateUses[g] > 1) return "a one-pass gate crossed twice";
            inGate[g] = now;
        }
    }
    return {};
}

// Depth-first search for an order of the enemies and pieces that one bullet can fly leg by leg: each enemy
// is flown into or lies in the lethal space of a piece flown into before; a piece that stops the bullet ends
// the flight, so everything must be dead by then.
struct ChainState {
    std::vector<bool> used;  // enemies flown into
    std::vector<bool> dead;  // enemies flown into or killed by a piece
    std::vector<bool> piecesUsed;
};

bool FindChain(const eng::Vec3& from, const eng::Vec3& heading, bool first, ChainState& st,
               const std::vector<eng::Vec3>& enemies, const std::vector<PlanPiece>& pieces,
               const std::vector<const eng::Collider*>& unsafe, const LevelObstacles& o,
               std::vector<int>& gateUses, std::vector<std::string>& why) {
    if (std::all_of(st.dead.begin(), st.dead.end(), [](bool d) { return d; })) return true;
    auto leg = [&](const eng::Vec3& to, std::vector<int>& uses) {
        const float turn = FlatAngle(heading, to - from);
        if (turn > (first ? kMaxFirstTurn : kMaxTurn)) {
            why.push_back("a turn of " + std::to_string(static_cast<int>(turn)) + " degrees");
            return false;
        }
        if (std::string b = Blocked(from, to, o, uses, unsafe); !b.empty()) {
            why.push_back(b);
            return false;
        }
        return true;
    };
    for (size_t i = 0; i < enemies.size(); ++i) {
        if (st.dead[i]) continue;
        std::vector<int> uses = gateUses;
        if (!leg(enemies[i], uses)) continue;
        const ChainState before = st;
        st.used[i] = st.dead[i] = true;
        if (FindChain(enemies[i], enemies[i] - from, false, st, enemies, pieces, unsafe, o, uses, why))
            return true;
        st = before;
    }
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (st.piecesUsed[p]) continue;
        std::vector<int> uses = gateUses;
        if (!leg(pieces[p].at, uses)) continue;
        const ChainState before = st;
        st.piecesUsed[p] = true;
        for (size_t k : pieces[p].kills) st.dead[k] = true;
        if (pieces[p].stopsBullet ? std::all_of(st.dead.begin(), st.dead.end(), [](bool d) { return d; })
                                  : FindChain(pieces[p].at, pieces[p].at - from, false, st, enemies, pieces,
                                              unsafe, o, uses, why))
            return true;
        st = before;
    }
    return false;
}

bool FindChain(const eng::Vec3& from, const eng::Vec3& heading, bool first, std::vector<bool>& used,
               const std::vector<eng::Vec3>& enemies, const LevelObstacles& o, std::vector<int>& gateUses,
               std::vector<std::string>& why) {
    ChainState st{used, used, {}};
    const bool found = FindChain(from, heading, first, st, enemies, {}, {}, o, gateUses, why);
    used = st.used;
    return found;
}

TEST_P(ShippedLevelCase, EveryAreaFallsToOneSteeredBullet) {
    eng::GameObject* level = Create(GetParam().key);
    ASSERT_NE(level, nullptr);
    const LevelObstacles obstacles = CollectObstacles(*level);
    const std::vector<AreaPlan> plans = PlanAreas(*level);
    EXPECT_EQ(plans.size(), static_cast<size_t>(GetParam().expected.areas))
        << "an area the route never enters";
    for (const AreaPlan& plan : plans) {
        SCOPED_TRACE(plan.area->gameObject().name());
        EXPECT_FALSE(plan.enemies.empty());
        ChainState st{std::vector<bool>(plan.enemies.size(), false),
                      std::vector<bool>(plan.enemies.size(), false),
                      std::vector<bool>(plan.pieces.size(), false)};
        std::vector<int> gateUses(obstacles.gates.size(), 0);
        std::vector<std::string> why;
        const bool open = FindChain(plan.muzzle, plan.facing, true, st, plan.enemies, plan.pieces,
                                    plan.unsafe, obstacles, gateUses, why);
        std::string reasons;
        for (size_t i = 0; i < why.size() && i < 6; ++i) reasons += "\n  blocked by " + why[i];
        EXPECT_TRUE(open) << "no order of the area's enemies is open to one bullet" << reasons;
    }
}

// The gunner runs the route from area to area: no solid prop may stand in its way, or it would run through
// the prop in plain view (or, on a corner, be pushed off the route).
TEST_P(ShippedLevelCase, TheRouteRunsClearOfSolidProps) {
    eng::GameObject* level = Create(GetParam().key);
    ASSERT_NE(level, nullptr);
    auto stages = level->GetComponentsInChildren<Stage>(true);
    auto managers = level->GetComponentsInChildren<WaypointsManager>(true);
    ASSERT_FALSE(stages.empty());
    ASSERT_NE(stages[0]->spawnPoint, nullptr);
    ASSERT_FALSE(managers.empty());
    std::vector<eng::Vec3> route{stages[0]->spawnPoint->position()};
    for (Waypoint* w : managers[0]->gameObject().GetComponentsInChildren<Waypoint>(true))
        route.push_back(w->transform().position());
    const LevelObstacles obstacles = CollectObstacles(*level);
    constexpr float kGunnerRadius = 0.35f;  // the gunner's body, sampled at knee and chest height
    for (size_t s = 1; s < route.size(); ++s) {
        const eng::Vec3 a = route[s - 1], b = route[s];
        const int steps = std::max(1, static_cast<int>(glm::length(b - a) / kSampleStep));
        const eng::Collider* hit = nullptr;
        eng::Vec3 where{0.0f};
        for (int k = 0; k <= steps && !hit; ++k) {
            const eng::Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
            for (float height : {0.5f, kChestHeight})
                for (const eng::Collider* c : obstacles.walls)
                    if (!hit && Touches(*c, p + eng::Vec3{0.0f, height, 0.0f}, kGunnerRadius)) {
                        hit = c;
                        where = p;
                    }
        }
        EXPECT_EQ(hit, nullptr) << "leg " << s << " of the route runs into "
                                << (hit ? hit->gameObject().name() : std::string()) << " near (" << where.x
                                << ", " << where.z << ")";
    }
}

// Runs each TEST_P of ShippedLevelCase once per row of kLevels.
INSTANTIATE_TEST_SUITE_P(Pack, ShippedLevelCase, testing::ValuesIn(kLevels), CaseName);

// The search itself: a hostage near the line or a sharp turn closes a leg.
TEST(OneBulletChain, HostagesAndSharpTurnsCloseLegs) {
    LevelObstacles none;
    // Can stay empty because neither obstacle set here has gates; otherwise it would need one
    // entry per gate.
    std::vector<int> uses;
    EXPECT_EQ(Blocked({0, 1.3f, 0}, {0, 1.3f, 10}, none, uses), "");
    LevelObstacles hostage;
    hostage.hostages.push_back({0.5f, 0.0f, 5.0f});
    // The hostage is 0.5 from this line, inside the clearance of 0.8; the parallel line at x = 3
    // passes it at 2.5. Its height of 0 against 1.3 plays no part.
    EXPECT_EQ(Blocked({0, 1.3f, 0}, {0, 1.3f, 10}, hostage, uses), "a hostage");
    EXPECT_EQ(Blocked({3, 1.3f, 0}, {3, 1.3f, 10}, hostage, uses), "");

    std::vector<bool> used(2, false);
    std::vector<std::string> why;
    // Side by side across the line of fire: whichever comes first, the turn to the other is too sharp.
    const std::vector<eng::Vec3> hairpin{{-2, 1.3f, 10}, {2, 1.3f, 10}};
    // The first leg turns about 11 degrees and is open. From (-2, 10) the other enemy lies
    // straight along x, a turn of about 101 degrees against the limit of 100, and the mirrored
    // order gives the same angle.
    EXPECT_FALSE(FindChain({0, 1.3f, 0}, {0, 0, 1}, true, used, hairpin, none, uses, why));
    used.assign(2, false);
    const std::vector<eng::Vec3> gentle{{-1, 1.3f, 6}, {1, 1.3f, 12}};
    // About 9 degrees to the first enemy and then about 28 to the second, both well within the
    // limits.
    EXPECT_TRUE(FindChain({0, 1.3f, 0}, {0, 0, 1}, true, used, gentle, none, uses, why));
    // Behind the gunner: the first leg may not start backwards.
    used.assign(1, false);
    // The only enemy is 180 degrees off the facing, far beyond the 60 allowed for a first leg. The
    // marks were resized to one entry because they must match the list of enemies.
    EXPECT_FALSE(FindChain({0, 1.3f, 0}, {0, 0, 1}, true, used, {{0, 1.3f, -6}}, none, uses, why));
}

// A piece whose lethal space covers an enemy counts it dead once the bullet reaches the piece; a piece that
// stops the bullet must come last.
TEST(OneBulletChain, PiecesKillWhatTheyCoverAndAStoppingPieceComesLast) {
    LevelObstacles none;
    std::vector<std::string> why;
    // Enemy 0 straight ahead, enemy 1 behind the gunner (no leg reaches it); a piece ahead covers enemy 1.
    const std::vector<eng::Vec3> enemies{{0, 1.3f, 6}, {0, 1.3f, -6}};
    auto search = [&](std::vector<PlanPiece> pieces, const std::vector<const eng::Collider*>& unsafe = {}) {
        ChainState st{std::vector<bool>(2, false), std::vector<bool>(2, false),
                      std::vector<bool>(pieces.size(), false)};
        std::vector<int> uses;
        return FindChain({0, 1.3f, 0}, {0, 0, 1}, true, st, enemies, pieces, unsafe, none, uses, why);
    };
    EXPECT_FALSE(search({}));
    EXPECT_TRUE(search({{{1, 1.3f, 3}, false, {1}}})) << "a barrel on the way";
    EXPECT_TRUE(search({{{1, 1.3f, 9}, true, {1}}})) << "a switch after the enemy";
    // A switch before the enemy ends the flight with enemy 0 still standing.
    EXPECT_FALSE(search({{{0.5f, 1.3f, 3}, true, {1}}}));
}

}  // namespace
