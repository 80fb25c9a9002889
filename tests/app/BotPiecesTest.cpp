// What the autoplay bot reads from a scene's pieces: which enemies a barrel, a switch or a glass floor would
// kill, through their blasts, chains and wiring (whatever trap a switch fires), and whether a hostage stands
// in that reach. One small area a case.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "engine/core/Log.h"
#include "tests/traps/TrapsTestRig.h"
#include "traps/ElectricTransformer.h"

namespace {

// Builds a small area for each case and asks app::AutoplayBot::ReadTriggers what its first piece
// would do. The case's build function places pieces and characters through the BotPieces helpers
// and records in Scene what the test needs afterwards. Just the first piece is handed to the bot,
// so second barrels, kill boxes and trap volumes have to be found from it or from the world around
// it. The answer is then checked for one enemy who must be among the kills, where given one who
// must not be, and the hostage flag.
struct Scene {
    std::vector<eng::Component*> pieces;
    Enemy* covered = nullptr;    // must be among the kills of the first piece
    Enemy* untouched = nullptr;  // must not be
};

struct PieceCase {
    const char* name;
    // Builds the area's pieces and characters; the first piece is the one looked at.
    std::function<void(traps_test::TrapsLevel&, eng::Transform&, Scene&)> build;
    // Not simply whether a hostage is near: two cases place one right at the trap and still expect
    // false, because that trap harms enemies only.
    bool holdsHostage;
};

std::ostream& operator<<(std::ostream& os, const PieceCase& c) {
    return os << c.name;
}

// The fixture's builders made reachable for the table's cases.
class BotPieces : public traps_test::TrapsLevel, public testing::WithParamInterface<PieceCase> {
public:
    eng::World& W() { return world(); }
    // All barrels get the same 3.0, so distances can be compared between cases: an enemy 1.5 away
    // along x must be covered and one 8 away must not.
    Explosive* Barrel(eng::Transform& root, const std::string& name, const eng::Vec3& at) {
        return AddBarrel(root, name, at, 3.0f);
    }
    Enemy* Foe(eng::Transform& root, const std::string& name, const eng::Vec3& at) {
        return AddEnemy(root, At(name, at));
    }
    Hostage* Captive(eng::Transform& root, const eng::Vec3& at) { return AddHostage(root, "Hostage", at); }
    // An enemy walking its patrol from `from` to `to` and back at 1.5 m/s.
    Enemy* Walker(eng::Transform& root, const std::string& name, const eng::Vec3& from, const eng::Vec3& to) {
        auto setup = At(name, from);
        setup.movementEnabled = true;
        setup.speed = 1.5f;
        setup.route = {from, to};
        return AddEnemy(root, setup);
    }
    static int Layer(const char* name) { return L(name); }
    Glass* Floor(eng::Transform& root, const eng::Vec3& at) { return AddPane(root, "Floor", at, true); }
    // Stands at x = -6, apart from the traps at x = 4, so the kills a case expects must come from
    // the wired target and not from the switch's own surroundings.
    TrapHitActivator* Switch(eng::Transform& root, eng::GameObject& target, const std::string& method) {
        eng::GameObject* g = world().CreateGameObject("Switch", &root);
        g->SetLayer(L("Target"));
        g->transform().SetPosition({-6, 1, 0});
        auto* a = g->AddComponent<TrapHitActivator>();
        a->coll = g->AddComponent<eng::BoxCollider>();
        // The call is stored as a target object and a "Component.Method" text, so what the switch
        // does can be read without firing it.
        a->onHitActivation.calls.push_back({&target, method});
        return a;
    }
};

TrapHitActivator* WireTo(BotPieces& t, eng::Transform& root, eng::GameObject& target, const char* method) {
    return t.Switch(root, target, method);
}

const PieceCase kCases[] = {
    {"BarrelBlast",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         // The cast holds because the test body passes its own fixture, a BotPieces, as the
         // TrapsLevel.
         auto& t = static_cast<BotPieces&>(l);
         s.pieces.push_back(t.Barrel(root, "Barrel", {0, 0.5f, 0}));
         s.covered = t.Foe(root, "Near", {1.5f, 0, 0});
         s.untouched = t.Foe(root, "Far", {8, 0, 0});
     },
     false},
    {"BarrelChainReachesFurther",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         s.pieces.push_back(t.Barrel(root, "First", {0, 0.5f, 0}));
         // Not added to the pieces, so the bot must find it through the first barrel. The enemy at
         // x = 4.5 is 4.5 from the first barrel along x but 2 from this one, and is covered
         // through the chain alone.
         t.Barrel(root, "Second", {2.5f, 0.5f, 0});
         s.covered = t.Foe(root, "Past the second", {4.5f, 0, 0});
         s.untouched = t.Foe(root, "Far", {-8, 0, 0});
     },
     false},
    {"HostageInTheChainsReach",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         s.pieces.push_back(t.Barrel(root, "First", {0, 0.5f, 0}));
         t.Barrel(root, "Second", {2.5f, 0.5f, 0});
         s.covered = t.Foe(root, "Near", {1, 0, 1});
         // Out of the first barrel's reach at 4.5 along x, but 2 from the second: the flag has to
         // follow the chain just as the kills do.
         t.Captive(root, {4.5f, 0, 0});
     },
     true},
    {"HostageAtTheRadiusEdge",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         s.pieces.push_back(t.Barrel(root, "Barrel", {0, 0.5f, 0}));
         s.covered = t.Foe(root, "Near", {1.5f, 0, 0});
         t.Captive(root, {-3.4f, 0, 0});  // within the radius grown by the bot's margin
     },
     true},
    {"SwitchToAKillBox",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         eng::GameObject* box = t.W().CreateGameObject("Kill Box", &root);
         box->transform().SetPosition({4, 1.5f, 0});
         auto* k = box->AddComponent<KillOnInteract>();
         k->interactType = KillOnInteract::InteractType::OnActivation;
         // Taken around the object's position, 3 wide at x = 4 spans 2.5 to 5.5, which takes in
         // the enemy at 4 and leaves out the one at 8.
         k->boundsSize = {3, 3, 3};
         k->interactLayers = eng::LayerMask::GetMask({"Enemy", "Hostage"});
         s.pieces.push_back(WireTo(t, root, *box, "KillOnInteract.ActivateKill"));
         s.covered = t.Foe(root, "In the box", {4, 0, 0.5f});
         s.untouched = t.Foe(root, "Beside it", {8, 0, 0});
     },
     false},
    {"SwitchToABarrel",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         Explosive* barrel = t.Barrel(root, "Barrel", {4, 0.5f, 0});
         s.pieces.push_back(WireTo(t, root, barrel->gameObject(), "Explosive.ActivateTrap"));
         // The same 1.5 along x as in the plain barrel case, but now measured from the wired
         // barrel.
         s.covered = t.Foe(root, "By the barrel", {5.5f, 0, 0});
         s.untouched = t.Foe(root, "Far", {12, 0, 0});
     },
     false},
    {"SwitchToAnyTrapWithALethalLoadAbove",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         // A machine the bot has no code for: what it kills is its lethal part and the space below it.
         eng::GameObject* machine = t.W().CreateGameObject("Machine", &root);
         // The lethal part is a child of the machine, while the switch is wired to the parent, so
         // the bot has to look through the target's children.
         eng::GameObject* load = t.W().CreateGameObject("Load", &machine->transform());
         load->transform().SetPosition({4, 5, 0});
         // 1.5 wide at x = 4 covers 3.25 to 4.75: the enemy at 4.3 is under it and the one at 7 is
         // not.
         load->AddComponent<eng::BoxCollider>()->SetSize({1.5f, 1, 1.5f});
         load->AddComponent<KillOnInteract>()->interactType = KillOnInteract::InteractType::OnCollision;
         s.pieces.push_back(WireTo(t, root, *machine, "Machine.ActivateTrap"));
         s.covered = t.Foe(root, "Under the load", {4.3f, 0, 0});
         s.untouched = t.Foe(root, "Beside it", {7, 0, 0});
     },
     false},
    {"SwitchToALiveVolumeTakesTheWalkerWhoReachesItAndSparesHostages",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         // A transformer's plate stays live for a while: a walker who reaches it in that time dies.
         eng::GameObject* box = t.W().CreateGameObject("Transformer", &root);
         box->transform().SetPosition({4, 0, 0});
         auto* transformer = box->AddComponent<ElectricTransformer>();
         eng::GameObject* volume = t.W().CreateGameObject("Volume", &box->transform());
         volume->SetLayer(BotPieces::Layer("Trigger"));
         volume->transform().SetPosition({4, 0.9f, 0});
         auto* shape = volume->AddComponent<eng::BoxCollider>();
         shape->SetSize({3, 1.8f, 3});
         shape->SetTrigger(true);
         // The volume starts switched off, so the bot has to take its shape from an inactive
         // object, reached through the transformer's trigger.
         volume->SetActive(false);
         transformer->trigger = volume;
         s.pieces.push_back(WireTo(t, root, *box, "ElectricTransformer.ActivateTrap"));
         // The volume spans x = 2.5 to 5.5. From 7.5 this walker has 2 units to go to its edge,
         // about 1.3 s at 1.5 m/s, while the other starts at 9 and walks further away.
         s.covered = t.Walker(root, "Walker", {7.5f, 0, 0}, {0, 0, 0});
         s.untouched = t.Walker(root, "Walking away", {9, 0, 0}, {16, 0, 0});
         t.Captive(root, {4, 0, 0.5f});  // the plate shocks enemies only
     },
     false},
    {"GlassFloorUnderTheEnemy",
     [](traps_test::TrapsLevel& l, eng::Transform& root, Scene& s) {
         auto& t = static_cast<BotPieces&>(l);
         Glass* floor = t.Floor(root, {0, 0.02f, 0});
         floor->transform().SetEulerAngles({-90, 0, 0});
         s.pieces.push_back(floor);
         s.covered = t.Foe(root, "On the glass", {0.2f, 0, 0.2f});
         s.untouched = t.Foe(root, "Off it", {4, 0, 0});
         t.Captive(root, {-0.3f, 0, -0.3f});  // a floor breaks under enemies only
     },
     false},
};

TEST_P(BotPieces, ReadsWhatThePieceKillsAndWhetherAHostageStandsInItsReach) {
    eng::log::Capture quiet;
    Scene scene;
    MakeArea([&](eng::Transform& root) { GetParam().build(*this, root, scene); });
    Frames(2);
    // front() on an empty list is undefined, so a case that forgot to add its piece must stop
    // here.
    ASSERT_FALSE(scene.pieces.empty());
    const auto triggers = app::AutoplayBot::ReadTriggers({scene.pieces.front()}, {0, 1.3f, -8});
    // One piece in must give exactly one trigger out, which also makes the index 0 below valid.
    ASSERT_EQ(triggers.size(), 1u);
    const auto& kills = triggers[0].kills;
    ASSERT_NE(scene.covered, nullptr);
    EXPECT_NE(std::find(kills.begin(), kills.end(), scene.covered), kills.end()) << scene.covered->name();
    // Optional: the two cases that expect a hostage in reach leave it null.
    if (scene.untouched) {
        EXPECT_EQ(std::find(kills.begin(), kills.end(), scene.untouched), kills.end())
            << scene.untouched->name();
    }
    EXPECT_EQ(triggers[0].holdsHostage, GetParam().holdsHostage);
}

// GoogleTest builds the test's name from this, so case names must be unique and made of letters
// and digits.
std::string CaseName(const testing::TestParamInfo<PieceCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Pieces, BotPieces, testing::ValuesIn(kCases), CaseName);

}  // namespace
