// Levels 21 to 25 (the night market, the rooftops, the train yard, the ski lodge and the harbour at night):
// each loads clean and carries the pieces it was designed around, and the autoplay bot, playing through the
// pointer only, wins it headless with one bullet per area, sparing every hostage and setting off the piece
// the area is built on.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "levels/DeadTrigger.h"
#include "levels/ForbiddenArea.h"
#include "levels/IdleStage.h"
#include "levels/Key.h"
#include "levels/OnePassArea.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"
#include "levels_content/LevelFixtures.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/PlaneDeformer.h"
#include "traps/Tractor.h"
#include "traps/TrapHitActivator.h"
#include "traps/WaterTower.h"
#include "ui/UIShop.h"

namespace {

using app::OneLevel;

// What a level of the pack was designed around.
struct Features {
    // Observe fills this from the PuzzleArea count and F from its second argument. It is the one
    // field here that is not a yes or no.
    int areas = 0;
    bool shop = false;  // ends with the gun shop's kiosk stage
    bool hostages = false;
    bool walkers = false;
    bool shooters = false;
    bool pigeons = false;
    bool onePass = false;
    bool forbidden = false;
    bool key = false;
    bool jump = false;
    bool deadTrigger = false;
    bool barrels = false;
    bool chain = false;  // an explosive within another's blast
    bool glass = false;
    bool crates = false;  // breakable props
    bool switches = false;
    bool killBox = false;
    bool tractor = false;
    bool waterTower = false;
    bool snow = false;   // dentable patches
    bool water = false;  // a water surface

    // Each field takes part in the comparison, so a piece that turns up in a level without being
    // listed fails the test just as a missing one does.
    bool operator==(const Features&) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator. The flags come out as
// 0 or 1. A new field has to be added here too, or a mismatch in it would print two texts that
// look the same.
std::ostream& operator<<(std::ostream& os, const Features& f) {
    return os << "{areas " << f.areas << ", shop " << f.shop << ", hostages " << f.hostages << ", walkers "
              << f.walkers << ", shooters " << f.shooters << ", pigeons " << f.pigeons << ", one-pass "
              << f.onePass << ", forbidden " << f.forbidden << ", key " << f.key << ", jump " << f.jump
              << ", dead trigger " << f.deadTrigger << ", barrels " << f.barrels << ", chain " << f.chain
              << ", glass " << f.glass << ", crates " << f.crates << ", switches " << f.switches
              << ", kill box " << f.killBox << ", tractor " << f.tractor << ", water tower " << f.waterTower
              << ", snow " << f.snow << ", water " << f.water << "}";
}

// Builds the same kind of record as F does, but from the components found under root, so the two
// can be compared directly. A flag goes up as soon as one matching component is found.
Features Observe(eng::GameObject& root) {
    Features f;
    f.areas = static_cast<int>(root.GetComponentsInChildren<PuzzleArea>(true).size());
    for (Stage* s : root.GetComponentsInChildren<Stage>(true))
        f.shop = f.shop || s->shopStage.get() != nullptr;
    f.hostages = !root.GetComponentsInChildren<Hostage>(true).empty();
    // Having a behaviour is not enough: it must be set and switched on. An enemy whose attack
    // behaviour is disabled leaves shooters false, which is what level_21 and its walkers expect.
    for (Enemy* e : root.GetComponentsInChildren<Enemy>(true)) {
        if (MovementBehaviour* m = e->movementBehaviour.get(); m && m->movementEnabled) f.walkers = true;
        if (AttackBehaviour* a = e->attackBehaviour.get(); a && a->attackEnabled) f.shooters = true;
    }
    f.pigeons = !root.GetComponentsInChildren<Pigeon>(true).empty();
    f.onePass = !root.GetComponentsInChildren<OnePassArea>(true).empty();
    f.forbidden = !root.GetComponentsInChildren<ForbiddenArea>(true).empty();
    f.key = !root.GetComponentsInChildren<Key>(true).empty();
    // The jump flag counts only on a waypoint that sits under a WaypointsManager; one placed
    // elsewhere is ignored.
    for (Waypoint* w : root.GetComponentsInChildren<Waypoint>(true))
        if (w->GetComponentInParent<WaypointsManager>()) f.jump = f.jump || w->jump;
    f.deadTrigger = !root.GetComponentsInChildren<DeadTrigger>(true).empty();
    const auto barrels = root.GetComponentsInChildren<Explosive>(true);
    f.barrels = !barrels.empty();
    // Both orders of a pair are tried because each barrel has its own radius. With radii 3 and 1
    // and barrels 2 apart, the first reaches the second but not the other way round, and that
    // already makes a chain. Without the a != b test a lone barrel, at distance 0 from itself,
    // would count as one.
    for (Explosive* a : barrels)
        for (Explosive* b : barrels)
            if (a != b &&
                glm::length(a->transform().position() - b->transform().position()) < a->explosionRadius)
                f.chain = true;
    // Floor panes are left out, so a level whose glass is all underfoot reports false.
    for (Glass* g : root.GetComponentsInChildren<Glass>(true)) f.glass = f.glass || !g->floorGlass;
    f.crates = !root.GetComponentsInChildren<Destructible>(true).empty();
    f.switches = false;
    // An activator on the same object as a WaterTower belongs to the tower and is not taken for a
    // switch. That is how level_22 can expect waterTower without switches.
    for (TrapHitActivator* a : root.GetComponentsInChildren<TrapHitActivator>(true))
        f.switches = f.switches || !a->GetComponent<WaterTower>();
    // Only the kind that waits for an activation counts as a kill box; other interact types leave
    // the flag alone.
    for (KillOnInteract* k : root.GetComponentsInChildren<KillOnInteract>(true))
        f.killBox = f.killBox || k->interactType == KillOnInteract::InteractType::OnActivation;
    f.tractor = !root.GetComponentsInChildren<Tractor>(true).empty();
    f.waterTower = !root.GetComponentsInChildren<WaterTower>(true).empty();
    f.snow = !root.GetComponentsInChildren<PlaneDeformer>(true).empty();
    f.water = !root.GetComponentsInChildren<WaterPropertyBlockSetter>(true).empty();
    return f;
}

// One row serves both suites below: the first compares expected with the loaded level, the second
// plays the level and also reads piecesHit.
struct LevelCase {
    const char* key;
    Features expected;
    // The classes of the pieces the winning bullets must hit (besides enemies).
    std::vector<std::string> piecesHit;
};

// Takes pointers to the bool fields to raise and leaves the others false, so a row states what
// must be absent as well as what must be there. The area count is an int and cannot go in that
// list, hence its own argument; the rows below all rely on its default of 2.
Features F(std::initializer_list<bool Features::*> on, int areas = 2) {
    Features f;
    f.areas = areas;
    for (bool Features::*m : on) f.*m = true;
    return f;
}

using X = Features;
// An empty last list, as for level_22, means the played test asks for no particular piece to be
// hit; its other checks still apply.
const LevelCase kLevels[] = {
    {"levels/level_21", F({&X::hostages, &X::walkers, &X::pigeons, &X::glass}), {"Glass"}},
    {"levels/level_22", F({&X::hostages, &X::pigeons, &X::waterTower}), {}},
    {"levels/level_23",
     F({&X::hostages, &X::pigeons, &X::key, &X::crates, &X::switches, &X::tractor}),
     {"TrapHitActivator"}},
    {"levels/level_24",
     F({&X::hostages, &X::shooters, &X::barrels, &X::chain, &X::glass, &X::snow}),
     {"Explosive", "Glass"}},
    {"levels/level_25",
     F({&X::shop, &X::hostages, &X::shooters, &X::onePass, &X::forbidden, &X::jump, &X::deadTrigger,
        &X::switches, &X::killBox, &X::water}),
     {"OnePassArea", "TrapHitActivator"}},
};

// GoogleTest allows only letters, digits and underscores in a parameter name, so the folder has to
// go. In "levels/level_21" the slash is at index 6 and the text from index 7, "level_21", is kept.
// With no slash, npos + 1 wraps to 0 and the whole key is used.
std::string CaseName(const testing::TestParamInfo<LevelCase>& info) {
    std::string n = info.param.key;
    return n.substr(n.rfind('/') + 1);
}

// ---- the level as built ----

class ThirdPackLevel : public level_tests::ScratchLevelEngine<testing::TestWithParam<LevelCase>> {};

TEST_P(ThirdPackLevel, LoadsCleanWithThePiecesItWasDesignedAround) {
    // This has to be an ASSERT: it ends the test when creation fails, before root is dereferenced.
    ASSERT_NE(Create(GetParam().key), nullptr);
    EXPECT_EQ(Observe(*root), GetParam().expected);
    // Every area has something to kill.
    for (PuzzleArea* area : root->GetComponentsInChildren<PuzzleArea>(true))
        EXPECT_FALSE(area->gameObject().GetComponentsInChildren<Enemy>(true).empty())
            << area->gameObject().name();
}

INSTANTIATE_TEST_SUITE_P(Pack, ThirdPackLevel, testing::ValuesIn(kLevels), CaseName);

// ---- the level played ----

class ThirdPackLevelPlayed : public testing::TestWithParam<LevelCase>, protected level_tests::BotPlayedLevel {
protected:
    void SetUp() override { Start(GetParam().key); }
    // Tells Finish whether a check has failed by now. GoogleTest runs TearDown even when an ASSERT
    // has left the test body early.
    void TearDown() override { Finish(HasFailure()); }
};

TEST_P(ThirdPackLevelPlayed, TheBotWinsItWithOneBulletPerAreaThroughItsPieces) {
    // 36000 frames over ten minutes, or 600 seconds, is 60 frames per simulated second. The cap
    // keeps a level that is neither won nor lost from hanging the run.
    constexpr int kMaxFrames = 36000;  // ten simulated minutes; a level takes well under one
    int frames = 0;
    // A missing User counts as "not over yet", so ticking goes on until one exists and reports a
    // win or a loss, or the cap is reached.
    while (frames < kMaxFrames &&
           !(User::instance && (User::instance->gameWinned() || User::instance->gameFailed()))) {
        engine->Tick();
        ++frames;
    }
    // The checks below dereference the instance, so the test must stop here if the loop ran out
    // without one.
    ASSERT_NE(User::instance, nullptr);
    int standing = 0, hostagesDead = 0;
    for (Enemy* e : engine->world().FindObjectsOfType<Enemy>(true))
        if (!e->isDead) ++standing;
    for (Hostage* h : engine->world().FindObjectsOfType<Hostage>(true))
        if (h->isDead) ++hostagesDead;
    // A frame count of 36000 in the message points to the cap, a smaller one to a level that was
    // lost.
    EXPECT_TRUE(User::instance->gameWinned()) << "after " << frames << " frames";
    EXPECT_FALSE(User::instance->gameFailed());
    const int areas = static_cast<int>(engine->world().FindObjectsOfType<PuzzleArea>(true).size());
    EXPECT_EQ(areas, GetParam().expected.areas);
    // One completion event is wanted per area: fewer means an area was skipped, more means one was
    // reported twice.
    EXPECT_EQ(static_cast<int>(Events(std::string(PuzzleArea::kOnAreaCompleted)).size()), areas);
    EXPECT_EQ(standing, 0);
    EXPECT_EQ(hostagesDead, 0);
    // The set folds repeated hits into one entry, so only presence is tested, not number or order.
    // Hits on classes outside the list do no harm.
    std::set<std::string> hit;
    for (const nlohmann::json& e : Events("hit")) hit.insert(e.value("class", ""));
    for (const std::string& piece : GetParam().piecesHit) EXPECT_TRUE(hit.count(piece)) << piece;
    // A kiosk level walks the gunner on to the shop stage, where the gun shop opens before the win.
    bool shopShown = false;
    for (const nlohmann::json& e : Events("screen"))
        shopShown = shopShown || (e.value("class", "") == "UIGameShop" && e.value("state", "") == "shown");
    // Checked both ways: the shop must appear in level_25 and must stay hidden in the four others.
    EXPECT_EQ(shopShown, GetParam().expected.shop);
}

INSTANTIATE_TEST_SUITE_P(Pack, ThirdPackLevelPlayed, testing::ValuesIn(kLevels), CaseName);

}  // namespace
