// Levels 26 to 30 of the third pack: the ski lodge, the harbour, the casino vault (a bonus level), the train
// yard and the quarry finale. Each level loads clean and carries exactly the pieces it was designed around,
// and the autoplay bot, playing through the pointer only, wins each one headless with one bullet per area,
// every enemy dead and every hostage alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "app/OneLevel.h"
#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "core/User.h"
#include "effects/VoxelTarget.h"
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "levels/Finish.h"
#include "levels/ForbiddenArea.h"
#include "levels/IdleStage.h"
#include "levels/Key.h"
#include "levels/OnePassArea.h"
#include "levels/PuzzleArea.h"
#include "levels/ShopStage.h"
#include "levels/Stage.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "levels_content/LevelFixtures.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "traps/Destructible.h"
#include "traps/ElectricTransformer.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/GlassRoof.h"
#include "traps/KillOnInteract.h"
#include "traps/PlaneDeformer.h"
#include "traps/Scaffolding.h"
#include "traps/Tractor.h"
#include "traps/TrapHitActivator.h"
#include "traps/WaterTower.h"
#include "ui/UIShop.h"

namespace {

// What a level of this pack was designed around.
struct Pieces {
    int areas = 0;
    // A row that does not set this asks for an ordinary stage, since the default takes part in the
    // comparison.
    Stage::StageType stageType = Stage::StageType::Default;
    bool shop = false;  // ends with the kiosk's shop stage
    bool hostages = false;
    bool walkers = false;
    bool shooters = false;
    bool forbidden = false;
    bool onePass = false;
    bool key = false;
    bool jump = false;
    // Raised by a waypoint that changes the camera angle.
    bool corner = false;
    bool finish = false;
    bool pigeons = false;
    bool barrels = false;
    bool chain = false;  // an explosive within another's blast
    bool glass = false;
    bool glassFloor = false;
    bool glassRoof = false;
    bool crates = false;
    bool switches = false;
    bool killBox = false;  // a box an activator makes deadly
    bool tractor = false;
    bool transformer = false;
    bool waterTower = false;
    bool scaffold = false;
    bool softGround = false;  // snow or sand that keeps marks
    bool water = false;
    bool voxelTarget = false;

    // Compares field by field, so an unlisted piece found in a level is as much a failure as a
    // listed one that is gone.
    bool operator==(const Pieces&) const = default;
};

// Used by GoogleTest to show both records when they differ. The stage type goes through
// StageTypeName to be readable, and flags print as 0 or 1. Extend it along with the struct, or a
// difference in a new field will not show in the message.
std::ostream& operator<<(std::ostream& os, const Pieces& p) {
    return os << "{areas " << p.areas << ", type " << StageTypeName(p.stageType) << ", shop " << p.shop
              << ", hostages " << p.hostages << ", walkers " << p.walkers << ", shooters " << p.shooters
              << ", forbidden " << p.forbidden << ", one-pass " << p.onePass << ", key " << p.key << ", jump "
              << p.jump << ", corner " << p.corner << ", finish " << p.finish << ", pigeons " << p.pigeons
              << ", barrels " << p.barrels << ", chain " << p.chain << ", glass " << p.glass
              << ", glass floor " << p.glassFloor << ", glass roof " << p.glassRoof << ", crates " << p.crates
              << ", switches " << p.switches << ", kill box " << p.killBox << ", tractor " << p.tractor
              << ", transformer " << p.transformer << ", water tower " << p.waterTower << ", scaffold "
              << p.scaffold << ", soft ground " << p.softGround << ", water " << p.water << ", voxel target "
              << p.voxelTarget << "}";
}

// C appears in no parameter, so callers have to name it, as in Has<Key>(root). One match is
// enough; use the component list itself where a property of the piece matters.
template <typename C>
bool Has(eng::GameObject& root) {
    return !root.GetComponentsInChildren<C>(true).empty();
}

// Turns the components under root into a record to set against the hand-written ones below. Plain
// presence goes through Has; pieces that count only in a certain state or position get their own
// loop.
Pieces Observe(eng::GameObject& root) {
    Pieces p;
    p.areas = static_cast<int>(root.GetComponentsInChildren<PuzzleArea>(true).size());
    // The first stage alone decides the type and the shop. With no stage under root both fields
    // keep their defaults.
    if (auto stages = root.GetComponentsInChildren<Stage>(true); !stages.empty()) {
        p.stageType = stages[0]->stageType;
        p.shop = stages[0]->shopStage.get() != nullptr;
    }
    p.hostages = Has<Hostage>(root);
    // A behaviour has to be set and enabled to count, so an enemy that carries a disabled attack
    // does not make the level one with shooters.
    for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) {
        if (MovementBehaviour* m = e->movementBehaviour.get(); m && m->movementEnabled) p.walkers = true;
        if (AttackBehaviour* a = e->attackBehaviour.get(); a && a->attackEnabled) p.shooters = true;
    }
    p.forbidden = Has<ForbiddenArea>(root);
    p.onePass = Has<OnePassArea>(root);
    p.key = Has<Key>(root);
    // Starting from the managers keeps waypoints outside a route from raising jump or corner.
    for (WaypointsManager* m : root.GetComponentsInChildren<WaypointsManager>(true))
        for (Waypoint* w : m->gameObject().GetComponentsInChildren<Waypoint>(true)) {
            p.jump = p.jump || w->jump;
            p.corner = p.corner || w->changeCameraAngle;
        }
    p.finish = Has<Finish>(root);
    p.pigeons = Has<Pigeon>(root);
    const auto barrels = root.GetComponentsInChildren<Explosive>(true);
    p.barrels = !barrels.empty();
    // Distance runs between the two transform positions and must be strictly below the radius of
    // a. Pairs are tried in both orders, so one barrel with a large radius is enough: radii 4 and
    // 1 at distance 3 make a chain. Skipping a == b matters because a barrel lies at distance 0
    // from itself.
    for (Explosive* a : barrels)
        for (Explosive* b : barrels)
            if (a != b &&
                glm::length(a->transform().position() - b->transform().position()) < a->explosionRadius)
                p.chain = true;
    // The conditional yields the field itself, not a copy, so each pane raises exactly one of the
    // two flags. A level that expects both, like Lodge, needs at least one pane of each kind.
    for (Glass* g : root.GetComponentsInChildren<Glass>(true))
        (g->floorGlass ? p.glassFloor : p.glass) = true;
    p.glassRoof = Has<GlassRoof>(root);
    p.crates = Has<Destructible>(root);
    // An activator on a WaterTower counts here too, unlike in the Observe used for levels 21 to
    // 25, so the two switches flags do not mean quite the same.
    p.switches = Has<TrapHitActivator>(root);
    // A KillOnInteract of another interact type does not count, however many there are.
    for (KillOnInteract* k : root.GetComponentsInChildren<KillOnInteract>(true))
        p.killBox = p.killBox || k->interactType == KillOnInteract::InteractType::OnActivation;
    p.tractor = Has<Tractor>(root);
    p.transformer = Has<ElectricTransformer>(root);
    p.waterTower = Has<WaterTower>(root);
    p.scaffold = Has<Scaffolding>(root);
    p.softGround = Has<PlaneDeformer>(root);
    p.water = Has<WaterPropertyBlockSetter>(root);
    p.voxelTarget = Has<VoxelTarget>(root);
    return p;
}

// The unnamed namespace keeps this type apart from the LevelCase of the tests for levels 21 to 25,
// which has an extra field. With external linkage the two definitions would break the
// one-definition rule when linked into one program.
struct LevelCase {
    const char* key;
    Pieces expected;
};

// Like the four functions after it, this starts from a record with all flags down and raises only
// what the level should hold. What is not named here must therefore be absent from the level.
Pieces Lodge() {
    Pieces p;
    p.areas = 3;
    p.hostages = p.pigeons = true;
    p.glass = p.glassFloor = p.glassRoof = p.crates = p.softGround = true;
    return p;
}
// Barrels and chain together call for at least two explosives, one of them inside the other's
// radius.
Pieces Harbour() {
    Pieces p;
    p.areas = 2;
    p.hostages = p.walkers = p.forbidden = p.jump = p.pigeons = true;
    p.barrels = p.chain = p.crates = p.water = true;
    return p;
}
// The only level of the table with a stage type other than Default. It expects no hostages, so the
// played test's count of dead hostages is 0 here without further ado.
Pieces CasinoBonus() {
    Pieces p;
    p.areas = 1;
    p.stageType = Stage::StageType::Bonus;
    p.glass = p.crates = p.voxelTarget = true;
    return p;
}
// Barrels without chain is a demand in itself: moving two explosives within either one's radius
// would make this level fail.
Pieces TrainYard() {
    Pieces p;
    p.areas = 3;
    p.hostages = p.pigeons = true;
    p.barrels = p.crates = p.switches = p.killBox = p.tractor = p.waterTower = p.scaffold = true;
    return p;
}
// The only record that asks for a shop, a corner, a finish and a transformer.
Pieces QuarryFinale() {
    Pieces p;
    p.areas = 4;
    p.shop = true;
    p.hostages = p.walkers = p.shooters = p.onePass = p.key = p.corner = p.finish = p.pigeons = true;
    p.barrels = p.chain = p.glass = p.crates = p.switches = p.killBox = p.transformer = p.softGround = true;
    return p;
}

const LevelCase kPackLevels[] = {
    {"levels/level_26", Lodge()},     {"levels/level_27", Harbour()},      {"levels/level_28", CasinoBonus()},
    {"levels/level_29", TrainYard()}, {"levels/level_30", QuarryFinale()},
};

// Turns "levels/level_26" into "level_26", because GoogleTest rejects a slash in a parameter name.
// A key without a slash is kept whole, as npos + 1 is 0.
std::string CaseName(const testing::TestParamInfo<LevelCase>& info) {
    const std::string key = info.param.key;
    return key.substr(key.rfind('/') + 1);
}

// Each level created in a scratch game engine.
class ThirdPackBLevel : public level_tests::ScratchLevelEngine<testing::TestWithParam<LevelCase>> {};

TEST_P(ThirdPackBLevel, LoadsCleanWithThePiecesItWasDesignedAround) {
    ASSERT_NE(Create(GetParam().key), nullptr);
    EXPECT_EQ(Observe(*root), GetParam().expected);
    // A route to walk, and at least one enemy for each area to clear.
    EXPECT_FALSE(root->GetComponentsInChildren<WaypointsManager>(true).empty());
    // Totals are compared, not areas one by one: a level with three areas needs three enemies or
    // more under root.
    EXPECT_GE(root->GetComponentsInChildren<Enemy>(true).size(),
              root->GetComponentsInChildren<PuzzleArea>(true).size());
}

// The gunner runs the route from area to area: no solid prop may stand in its way, or it would run through
// the prop in plain view.
TEST_P(ThirdPackBLevel, TheRouteRunsClearOfSolidProps) {
    eng::Assets* assets = engine_->GetModule<eng::Assets>();
    ASSERT_NE(assets, nullptr);
    root = assets->Instantiate(GetParam().key);
    ASSERT_NE(root, nullptr);
    auto stages = root->GetComponentsInChildren<Stage>(true);
    auto managers = root->GetComponentsInChildren<WaypointsManager>(true);
    ASSERT_FALSE(stages.empty());
    // The spawn point is dereferenced just below as the start of the route, so a level without one
    // has to stop here.
    ASSERT_NE(stages[0]->spawnPoint, nullptr);
    ASSERT_FALSE(managers.empty());
    // The route is the spawn point followed by the first manager's waypoints in the order the
    // search returns them. Three waypoints give four points and three legs. Legs are taken between
    // neighbours in this list, so that order has to be the walking order.
    std::vector<eng::Vec3> route{stages[0]->spawnPoint->position()};
    for (Waypoint* w : managers[0]->gameObject().GetComponentsInChildren<Waypoint>(true))
        route.push_back(w->transform().position());
    // Solid shapes on the "Wall" layer, and props that break but end a flight.
    std::vector<const eng::Collider*> solid;
    const int wall = eng::Layers::NameToLayer("Wall");
    for (eng::Collider* c : root->GetComponentsInChildren<eng::Collider>(false)) {
        // Triggers report contact without blocking, so the route may pass through them.
        if (c->isTrigger()) continue;
        // The prop is looked up through the parents, so a collider on a child object still counts
        // as part of its Destructible.
        Destructible* d = c->GetComponentInParent<Destructible>();
        // Either reason is enough. A breakable prop that does not stop bullets and is not on the
        // wall layer is left out, so the route may cross it.
        if (c->gameObject().layer() == wall || (d && d->destroyBullet)) solid.push_back(c);
    }
    constexpr float kGunnerRadius = 0.35f;  // the gunner's body, sampled at knee and chest height
    constexpr float kStep = 0.1f;
    // Starts at 1 because leg s joins point s - 1 to point s. Leg 1 in a failure message is
    // therefore the run from the spawn point to the first waypoint.
    for (size_t s = 1; s < route.size(); ++s) {
        const eng::Vec3 a = route[s - 1], b = route[s];
        // The cast rounds down, so a leg 2.55 long gets 25 steps of 0.102, slightly more than
        // kStep. The minimum of 1 covers two points in the same place, where 0 steps would lead to
        // a division by zero below.
        const int steps = std::max(1, static_cast<int>(glm::length(b - a) / kStep));
        // Runs up to and including steps, so both ends of the leg are sampled.
        for (int k = 0; k <= steps; ++k) {
            const eng::Vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
            for (float height : {0.5f, 1.3f})
                for (const eng::Collider* c : solid) {
                    const eng::Vec3 q = p + eng::Vec3{0.0f, height, 0.0f};
                    // The gap must be larger than the radius; exactly 0.35 fails. ASSERT ends the
                    // test at the first contact, so one bad prop gives one message and not one for
                    // each sample near it.
                    ASSERT_GT(glm::length(c->ClosestPoint(q) - q), kGunnerRadius)
                        << "leg " << s << " of the route runs into " << c->gameObject().name() << " near ("
                        << p.x << ", " << p.z << ")";
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThirdPack, ThirdPackBLevel, testing::ValuesIn(kPackLevels), CaseName);

// Each level played headless in the game scene by the autoplay bot.
class ThirdPackBPlayed : public testing::TestWithParam<LevelCase>, protected level_tests::BotPlayedLevel {
protected:
    void SetUp() override { Start(GetParam().key); }
    // Passes on whether the test has failed. It also runs after an ASSERT has cut the test short,
    // so the session is finished either way.
    void TearDown() override { Finish(HasFailure()); }
};

TEST_P(ThirdPackBPlayed, TheBotWinsItWithOneBulletPerArea) {
    // Ten minutes are 600 seconds, so the cap works out at 60 frames a second. It ends a run in
    // which the bot gets stuck.
    constexpr int kMaxFrames = 36000;  // ten simulated minutes; a level takes about one
    int frames = 0;
    // The instance is tested before it is asked anything, as there may be no User during the first
    // ticks. A loss ends the loop as well, so the checks below have to tell the two apart.
    while (frames < kMaxFrames &&
           !(User::instance && (User::instance->gameWinned() || User::instance->gameFailed()))) {
        engine->Tick();
        ++frames;
    }
    ASSERT_NE(User::instance, nullptr);
    int enemies = 0, standing = 0, hostagesDead = 0;
    // Dead enemies are counted along with living ones, so they must still be found in the world
    // after the win for the total to hold.
    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true)) {
        ++enemies;
        if (!e->isDead) ++standing;
    }
    for (Hostage* h : engine->world().FindObjectsOfType<Hostage>(true))
        if (h->isDead) ++hostagesDead;
    EXPECT_TRUE(User::instance->gameWinned()) << "after " << frames << " frames";
    EXPECT_FALSE(User::instance->gameFailed());
    const int areas = static_cast<int>(engine->world().FindObjectsOfType<PuzzleArea>(true).size());
    EXPECT_EQ(areas, GetParam().expected.areas);
    // Ties the events to the areas present: in the four-area level_30 exactly four completions
    // must have been recorded.
    EXPECT_EQ(Count(std::string(PuzzleArea::kOnAreaCompleted)), areas);
    // Keeps the next check from passing on nothing: with no enemies found at all, standing would
    // be 0 as well.
    EXPECT_GE(enemies, areas);
    EXPECT_EQ(standing, 0) << "every enemy of the level is dead";
    EXPECT_EQ(hostagesDead, 0);
}

INSTANTIATE_TEST_SUITE_P(ThirdPack, ThirdPackBPlayed, testing::ValuesIn(kPackLevels), CaseName);

}  // namespace
