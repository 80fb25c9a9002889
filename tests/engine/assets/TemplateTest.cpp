// Templates: references set before Awake, placed templates with overrides, cycles, and error reporting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/assets/AssetsTestSupport.h"

namespace assets_test {
namespace {

using eng::log::Level;

// Instantiates templates from the fixture's files and checks the object trees they produce:
// references, nested placements with overrides, flags and parents. A template is compiled once and
// may be instantiated many times, so several tests make two copies and check that each refers to
// its own objects. Mistakes in content are expected to skip only the part concerned, with errors
// kept by the template or parse context and written to the log. The tests count the logged lines
// as well as matching them, so a repeated report fails. The last tests feed in extremely deep or
// large input, where both the result and the length of the message must stay bounded.
TEST_F(AssetsTest, ReferencesAreResolvedBeforeAwake) {
    eng::GameObject* turret = assets.Instantiate("templates/turret");
    ASSERT_NE(turret, nullptr);
    const Aimer* aimer = turret->GetComponent<Aimer>();
    ASSERT_NE(aimer, nullptr);
    // Aimer notes during its own Awake what it could see. These two flags together fix the order:
    // the objects are built and their references set first, and only then does Awake run, with the
    // root ahead of the later objects.
    EXPECT_TRUE(aimer->awakeSawRefs) << "a reference was still empty in Awake";
    EXPECT_FALSE(aimer->awakeSawMarkerAwake) << "a later object's Awake ran before the first one's";

    eng::GameObject* barrel = Child(turret, "Barrel");
    eng::GameObject* muzzle = Child(turret, "Barrel/Muzzle");
    ASSERT_NE(muzzle, nullptr);
    EXPECT_EQ(aimer->target.get(), &muzzle->transform());
    EXPECT_EQ(aimer->self.get(), turret);
    // The named component, skipping the Gun that comes first on the same object.
    ASSERT_NE(aimer->body, nullptr);
    EXPECT_EQ(aimer->body, barrel->GetComponent<Marker>());
    // The list keeps the order written in the file, which the ids 1 and 2 make visible.
    ASSERT_EQ(aimer->markers.size(), 2u);
    EXPECT_EQ(aimer->markers[0]->id, 1);
    EXPECT_EQ(aimer->markers[1]->id, 2);
    EXPECT_EQ(muzzle->transform().position(), eng::Vec3(0, 2, 1));
}

TEST_F(AssetsTest, ReferenceToAnObjectWithoutThatComponentStaysEmptyWithOneLine) {
    eng::log::Capture capture;
    auto tpl = assets.Load<eng::Template>("misc/mismatch");
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(tpl->errors().empty());  // which component fits is only known once the objects exist
    eng::GameObject* first = tpl->Instantiate(world());
    eng::GameObject* second = tpl->Instantiate(world());
    for (eng::GameObject* go : {first, second}) {
        const Aimer* aimer = go->GetComponent<Aimer>();
        EXPECT_EQ(aimer->body, nullptr);
        // The same object serves as target without trouble, because that field wants a Transform
        // and every object has one. Only the field that needs a missing component stays empty.
        EXPECT_EQ(aimer->target.get(), &Child(go, "Plain")->transform());
    }
    // Two instances were made, yet there is one line: the mismatch is reported once for the
    // template and not again for each copy.
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.Contains(Level::Error,
                                 "misc/mismatch.json: /components/0/body: the object \"Plain\" has no "
                                 "component of the type this field holds"));
}

TEST_F(AssetsTest, TwoInstancesReferToTheirOwnObjects) {
    auto tpl = assets.Load<eng::Template>("templates/turret");
    ASSERT_NE(tpl, nullptr);
    eng::GameObject* first = assets.Instantiate(*tpl);
    eng::GameObject* second = assets.Instantiate(*tpl, nullptr, eng::Vec3(10, 0, 0));
    EXPECT_EQ(first->GetComponent<Aimer>()->self.get(), first);
    EXPECT_EQ(second->GetComponent<Aimer>()->self.get(), second);
    // The muzzle sits at (0, 2, 1) in a turret at the origin, so moving the second turret by (10,
    // 0, 0) puts its muzzle at (10, 2, 1). A reference into the first copy would give x = 0.
    EXPECT_EQ(second->GetComponent<Aimer>()->target->position(), eng::Vec3(10, 2, 1));
    // A destroyed target reads as none.
    world().DestroyImmediate(Child(second, "Barrel/Muzzle"));
    // Only the second turret lost its muzzle. The first still has its own, so its reference stays
    // valid.
    EXPECT_FALSE(second->GetComponent<Aimer>()->target);
    EXPECT_TRUE(first->GetComponent<Aimer>()->target);
}

TEST_F(AssetsTest, PlacedTemplateTakesItsOwnPositionAndOverrides) {
    eng::log::Capture capture;
    eng::GameObject* arena = assets.Instantiate("levels/arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(capture.Count(Level::Error), 0u);
    ASSERT_EQ(arena->transform().childCount(), 3);
    auto tpl = assets.Load<eng::Template>("levels/arena");
    // The arena's root and three soldiers of two objects each: 1 + 3 * 2 = 7. Placed templates are
    // counted with all their objects.
    EXPECT_EQ(tpl->objectCount(), 7u);

    // Indexed by the order of the children. The second enemy overrides only health and the third
    // only ammo, so the 1s are the soldier's own values showing through.
    const int expectedHealth[] = {1, 3, 1};
    const int expectedAmmo[] = {1, 1, 5};
    const eng::Vec3 expectedPos[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 5}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        eng::GameObject& e = arena->transform().GetChild(k)->gameObject();
        EXPECT_EQ(e.name(), "Enemy " + std::to_string(k + 1));
        EXPECT_EQ(e.tag(), "Enemy");
        EXPECT_EQ(e.layer(), 9);
        EXPECT_EQ(e.transform().localPosition(), expectedPos[k]);
        ASSERT_NE(e.GetComponent<Enemy>(), nullptr);
        EXPECT_EQ(e.GetComponent<Enemy>()->health, expectedHealth[k]);
        EXPECT_EQ(e.GetComponent<Enemy>()->speed, 2.0f);  // untouched by the override
        ASSERT_EQ(e.transform().childCount(), 1);
        eng::GameObject& body = e.transform().GetChild(0)->gameObject();
        // The third placement renames the soldier's child and switches it off, so overrides reach
        // objects inside the placed template and not only its root.
        EXPECT_EQ(body.name(), k == 2 ? "Torso" : "Body");
        EXPECT_EQ(body.activeSelf(), k != 2);
        ASSERT_NE(body.GetComponent<Gun>(), nullptr);
        EXPECT_EQ(body.GetComponent<Gun>()->ammo, expectedAmmo[k]);
    }
    eng::GameObject& third = arena->transform().GetChild(2)->gameObject();
    EXPECT_LT(eng::Angle(third.transform().localRotation(), eng::Euler(0, 90, 0)), 0.01f);
    // The placed template itself is unchanged by the overrides: a fresh soldier is the original.
    eng::GameObject* fresh = assets.Instantiate("characters/soldier");
    EXPECT_EQ(fresh->GetComponent<Enemy>()->health, 1);
    EXPECT_EQ(fresh->transform().GetChild(0)->gameObject().name(), "Body");

    // A reference from the level into a placed template.
    const Squad* squad = arena->GetComponent<Squad>();
    eng::GameObject& second = arena->transform().GetChild(1)->gameObject();
    // The reference has to lead to the object this placement created, with its overrides applied,
    // so the addresses are compared and not the names.
    EXPECT_EQ(squad->leader.get(), &second);
    EXPECT_EQ(squad->leaderGun, second.transform().GetChild(0)->gameObject().GetComponent<Gun>());
}

TEST_F(AssetsTest, OverridesReachThroughTwoLevelsOfPlacement) {
    eng::log::Capture capture;
    eng::GameObject* campaign = assets.Instantiate("levels/campaign");
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(capture.Count(Level::Error), 0u);
    EXPECT_EQ(assets.Load<eng::Template>("levels/campaign")->objectCount(),
              16u);  // Campaign, Intro and two arenas of 7
    eng::GameObject* west = Child(campaign, "Arena West");
    eng::GameObject* east = Child(campaign, "Arena East");
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(west->transform().position(), eng::Vec3(-50, 0, 0));
    // This gun lies two placements down: the campaign places the arena, which places the soldier.
    // The outermost file sets its ammo to 9 and disables it.
    const Gun* westGun = Child(west, "Enemy 2/Body")->GetComponent<Gun>();
    EXPECT_EQ(westGun->ammo, 9);
    EXPECT_FALSE(westGun->enabled());
    // The arena switches this object off and the campaign switches it on again, so the outer
    // override wins. The ammo below was not named by the campaign and keeps the arena's 5.
    EXPECT_TRUE(Child(west, "Enemy 3/Torso")->activeSelf());
    EXPECT_EQ(Child(west, "Enemy 3/Torso")->GetComponent<Gun>()->ammo, 5);  // the arena's own override stays
    EXPECT_FALSE(Child(west, "Enemy 1")->activeSelf());
    // The other placement of the same arena is untouched, and each arena's squad points into its own copy.
    EXPECT_EQ(Child(east, "Enemy 2/Body")->GetComponent<Gun>()->ammo, 1);
    EXPECT_FALSE(Child(east, "Enemy 3/Torso")->activeSelf());
    // The squad's reference is written in the arena, yet it finds the gun that the campaign
    // changed. Overriding a component alters it in place and does not break references to it.
    EXPECT_EQ(west->GetComponent<Squad>()->leaderGun, westGun);
    EXPECT_EQ(east->GetComponent<Squad>()->leader.get(), Child(east, "Enemy 2"));
}

TEST_F(AssetsTest, NodeFlagsLayerTagScaleAndDisabledComponents) {
    eng::GameObject* flags = assets.Instantiate("misc/flags", nullptr, eng::Vec3(0, 5, 0));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->layer(), 9);
    EXPECT_EQ(flags->tag(), "Enemy");
    EXPECT_EQ(flags->transform().localScale(), eng::Vec3(2));
    // The position passed to Instantiate is where the root ends up.
    EXPECT_EQ(flags->transform().position(), eng::Vec3(0, 5, 0));
    const Marker* m = flags->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->enabled());
    EXPECT_TRUE(m->awoken);  // created even though disabled
    eng::GameObject* hidden = Child(flags, "Hidden");
    ASSERT_NE(hidden, nullptr);
    // The object is inactive, yet the lookup by path still finds it and its component has its
    // fields set.
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->GetComponent<Marker>()->id, 5);
}

TEST_F(AssetsTest, InstantiatedUnderAParent) {
    eng::GameObject* holder = world().CreateGameObject("Holder");
    holder->transform().SetPosition({0, 0, 10});
    eng::GameObject* soldier = assets.Instantiate("characters/soldier", &holder->transform());
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->transform().parent(), &holder->transform());
    // The holder is at z = 10 and the body sits 1 above the soldier's root, so the body's world
    // position is (0, 1, 10). The soldier is placed relative to its parent.
    EXPECT_EQ(Child(soldier, "Body")->transform().position(), eng::Vec3(0, 1, 10));
}

TEST_F(AssetsTest, TemplateIncludingItselfIsAnErrorNotACrash) {
    eng::log::Capture capture;
    auto a = assets.Load<eng::Template>("loops/a");
    ASSERT_NE(a, nullptr);
    // The error belongs to b, the file that closes the loop, and not to a, the file that was asked
    // for. The chain in brackets shows how it got there.
    EXPECT_TRUE(capture.Contains(Level::Error,
                                 "loops/b.json: /children/0/template: the template \"loops/a\" "
                                 "includes itself (loops/a -> loops/b -> loops/a)"));
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    // A and Own, then B with its Leaf: the inner placement of A is skipped.
    EXPECT_EQ(a->objectCount(), 4u);
    eng::GameObject* go = a->Instantiate(world());
    ASSERT_NE(go, nullptr);
    EXPECT_NE(Child(go, "B/Leaf"), nullptr);

    auto self = assets.Load<eng::Template>("loops/self");
    ASSERT_NE(self, nullptr);
    // Only the root is left, because its one child was the placement of itself.
    EXPECT_EQ(self->objectCount(), 1u);
    EXPECT_TRUE(capture.Contains(Level::Error, "loops/self.json: /children/0/template"));
}

TEST_F(AssetsTest, TemplateReferringToItselfByAssetRefLoadsOnUse) {
    eng::log::Capture capture;
    eng::GameObject* spawner = assets.Instantiate("misc/spawner");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(capture.Count(Level::Error), 0u);
    const Spawner* s = spawner->GetComponent<Spawner>();
    EXPECT_EQ(s->prefab.key(), "misc/spawner");
    // A reference, unlike a placement, copies no objects into the template, so pointing at itself
    // needs no endless expansion. It resolves to the same loaded template that the key gives.
    EXPECT_EQ(s->prefab.get(), assets.Load<eng::Template>("misc/spawner").get());
    EXPECT_NE(s->prefab.Instantiate(), nullptr);
}

TEST_F(AssetsTest, ReferencedTemplateThatPlacesTheReferrerIsNoCycle) {
    eng::log::Capture capture;
    auto a = assets.Load<eng::Template>("misc/ref_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(capture.Count(Level::Error), 0u);
    // Loaded right after the referrer, so first use does not compile anything.
    EXPECT_TRUE(assets.IsLoaded("misc/ref_b"));
    eng::GameObject* go = a->Instantiate(world());
    const Spawner* s = go->GetComponent<Spawner>();
    ASSERT_NE(s->prefab.get(), nullptr);
    // The root of ref_b and the placed ref_a make two objects. The placed ref_a again refers to
    // ref_b, but only by key, so the count stops there.
    EXPECT_EQ(s->prefab->objectCount(), 2u);
    eng::GameObject* b = s->prefab.Instantiate();
    ASSERT_NE(Child(b, "Inner A"), nullptr);
    EXPECT_EQ(Child(b, "Inner A")->GetComponent<Spawner>()->prefab.key(), "misc/ref_b");
}

TEST_F(AssetsTest, BadContentIsReportedWithFileAndPathAndTheRestLoads) {
    eng::log::Capture capture;
    auto tpl = assets.Load<eng::Template>("levels/level_03");
    ASSERT_NE(tpl, nullptr);
    // The order matters, as the loop compares entry by entry. The unresolved leader under child 3
    // comes after the error of child 4, because references are looked up once the whole tree has
    // been read.
    const std::vector<std::string> expected = {
        "levels/level_03.json: /children/1/colour: an object has no member \"colour\"",
        "levels/level_03.json: /children/2/components/0/health: expected a whole number, got \"ten\"",
        "levels/level_03.json: /children/2/components/1/type: unknown component type \"Teleporter\"",
        "levels/level_03.json: /children/2/components/2/amo: Gun has no field \"amo\"",
        "levels/level_03.json: /children/4/template: characters/nobody.json: no such file",
        "levels/level_03.json: /children/3/components/0/leader: no object at \"Nobody/Here\"",
    };
    ASSERT_EQ(tpl->errors().size(), expected.size()) << testing::PrintToString(tpl->errors());
    // Each entry is matched as a prefix, so a message may go on with further detail after the
    // expected words.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tpl->errors()[i].rfind(expected[i], 0), 0u) << tpl->errors()[i];
        EXPECT_TRUE(capture.Contains(Level::Error, expected[i])) << expected[i];
    }
    EXPECT_EQ(capture.Count(Level::Error), expected.size());

    eng::GameObject* level = tpl->Instantiate(world());
    // The file lists five children, 0 to 4, and the last places a file that does not exist, so
    // four remain.
    ASSERT_EQ(level->transform().childCount(), 4);  // the missing placement is skipped
    eng::GameObject* guard = Child(level, "Guard");
    ASSERT_EQ(guard->components().size(), 2u);  // the unknown component is skipped
    // The health of "ten" was refused and the field keeps its default, while the speed next to it
    // is still read.
    EXPECT_EQ(guard->GetComponent<Enemy>()->health, 1);
    EXPECT_EQ(guard->GetComponent<Enemy>()->speed, 4.0f);
    EXPECT_EQ(guard->GetComponent<Gun>()->ammo, 2);
    EXPECT_FALSE(Child(level, "Lookout")->GetComponent<Squad>()->leader);
}

TEST_F(AssetsTest, ValidateCollectsEveryErrorWithoutTouchingTheWorldOrTheLog) {
    eng::log::Capture capture;
    const size_t objectsBefore = world().objectCount();
    const auto errors = assets.Validate("levels/level_03");
    // The same six mistakes that loading this template reports, but only returned: the log stays
    // empty, the world gains no object and the template does not count as loaded.
    EXPECT_EQ(errors.size(), 6u) << testing::PrintToString(errors);
    EXPECT_EQ(capture.Count(Level::Error), 0u);
    EXPECT_EQ(world().objectCount(), objectsBefore);
    EXPECT_FALSE(assets.IsLoaded("levels/level_03"));

    // Errors of placed templates are collected too, each naming its own file.
    const auto loopErrors = assets.Validate("loops/a");
    ASSERT_EQ(loopErrors.size(), 1u);
    EXPECT_EQ(loopErrors[0].rfind("loops/b.json: /children/0/template", 0), 0u) << loopErrors[0];
    EXPECT_TRUE(assets.Validate("levels/arena").empty());
    // A file that cannot be read is itself returned as one error, so an empty result means the
    // template was found and read.
    EXPECT_EQ(assets.Validate("levels/missing").size(), 1u);
}

TEST_F(AssetsTest, MissingOrBrokenFilesGiveNullAndOneLine) {
    eng::log::Capture capture;
    EXPECT_EQ(assets.Load<eng::Template>("levels/missing"), nullptr);
    EXPECT_EQ(assets.Instantiate("levels/missing"), nullptr);
    EXPECT_EQ(assets.Load<eng::JsonAsset>("misc/broken"), nullptr);
    EXPECT_TRUE(capture.Contains(Level::Error, "levels/missing.json: no such file"));
    EXPECT_TRUE(capture.Contains(Level::Error, "misc/broken.json: not valid JSON"));
    // Three failed calls give three lines. The missing file is asked for twice and reported both
    // times, so a failure is not silently remembered.
    EXPECT_EQ(capture.Count(Level::Error), 3u);
}

// Objects nested far deeper than any level: the deep ones are skipped with one error (a short one), the
// stack holds, and the rest of the template is there.
TEST_F(AssetsTest, ObjectsNestedTooDeepAreSkippedWithOneShortError) {
    eng::Json root = {{"name", "Top"}};
    eng::Json* node = &root;
    for (int i = 0; i < 5000; ++i) {
        (*node)["children"] = eng::Json::array({eng::Json::object()});
        // Moves down to the child just added. The pointer stays valid because the array holding
        // that child is not changed again.
        node = &(*node)["children"][0];
    }
    eng::ParseContext ctx("levels/deep.json", eng::TypeRegistry::Shared(), &assets);
    auto t = eng::Template::Compile("levels/deep", root, ctx, &assets);
    ASSERT_NE(t, nullptr);
    // The chain has one object per level, so the number of objects equals the depth that was kept,
    // counting the root as the first level.
    EXPECT_EQ(t->objectCount(), static_cast<size_t>(eng::Template::kMaxObjectDepth));
    ASSERT_EQ(ctx.errors().size(), 1u);
    EXPECT_NE(ctx.errors()[0].find("nested deeper than 100 levels"), std::string::npos) << ctx.errors()[0];
    // Each level adds "/children/0" to the path, 11 characters, so a full path at 100 levels would
    // take about 1100. The limit shows that the path is shortened.
    EXPECT_LT(ctx.errors()[0].size(), 250u) << ctx.errors()[0];
    EXPECT_NE(t->Instantiate(world()), nullptr);
}

// A bad value is quoted by its first characters only, however large or deep it is.
TEST_F(AssetsTest, ABadValueIsQuotedShortlyHoweverLargeOrDeep) {
    eng::Json deep = 1;
    // Moving the value into its new array keeps each step cheap. A copy would duplicate every
    // level built so far, 20000 times over.
    for (int i = 0; i < 20000; ++i) deep = eng::Json::array({std::move(deep)});
    const std::string quoted = eng::assets_detail::Describe(deep);
    EXPECT_EQ(quoted.rfind("[[[[", 0), 0u) << quoted;
    EXPECT_LE(quoted.size(), 40u);
    EXPECT_LE(eng::assets_detail::Describe(eng::Json(std::string(1 << 20, 'x'))).size(), 40u);
    // A short value is quoted whole, in compact form without the spaces of the input.
    EXPECT_EQ(eng::assets_detail::Describe(eng::Json::parse(R"({"a": [1, 2]})")), R"({"a":[1,2]})");
}

// A data file too deep or with a number no double holds gives one line naming the file and the place.
TEST_F(AssetsTest, FilesTooDeepOrWithAHugeNumberAreOneLineNamingFileAndPlace) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "misc");
    // The outer object is level 1 and its first bracket, at column 16, is level 2. Level 257 is
    // therefore the 256th bracket, at column 16 + 255 = 271. The stream is a temporary, so the
    // file is closed and complete before it is loaded.
    std::ofstream(dir / "misc/deep.json")
        << "{\"components\": " << std::string(100000, '[') << std::string(100000, ']') << "}";
    std::ofstream(dir / "misc/huge.json") << "{\n  \"speed\": 1e400\n}";
    eng::Assets other(dir.path());
    eng::log::Capture capture;
    EXPECT_EQ(other.Load<eng::Template>("misc/deep"), nullptr);
    EXPECT_TRUE(capture.Contains(Level::Error,
                                 "misc/deep.json: arrays and objects nested deeper than 256 levels "
                                 "(at line 1, column 271)"));
    EXPECT_EQ(other.Load<eng::JsonAsset>("misc/huge"), nullptr);
    // Two spaces, "speed" in quotes, a colon and a space take 11 columns, which puts the number at
    // column 12.
    EXPECT_TRUE(capture.Contains(Level::Error,
                                 "misc/huge.json: not valid JSON: the number 1e400 at line 2, column 12"));
    EXPECT_EQ(capture.Count(Level::Error), 2u);
}

}  // namespace
}  // namespace assets_test
