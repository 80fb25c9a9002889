// What the gunner wears and shows: taking a gun in hand (the model's scale divided by 100), the weapon the
// shop selects, the face emotions, the idle emotion loop with its token, and the preview messages.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"

namespace {

using gunner_test::GunnerLevel;

// These tests read the result from the scene tree, meaning the gun's parent and the local pose of
// gun and model, because that is what WearGun rewrites. Guns come from MakeGun when a test wears
// them directly, and from WeaponSkin when the shop has to supply them.
class GunnerLooks : public GunnerLevel {
protected:
    // A weapon skin whose template is a gun authored like the shipped ones.
    std::shared_ptr<UIShopItem> WeaponSkin(const std::string& skinName) {
        // The skin name is spliced unescaped into the JSON text below, so it must not contain
        // quotes or backslashes.
        eng::ParseContext ctx("player/" + skinName + ".json", eng::TypeRegistry::Shared());
        // Model has to stay the first child: the tests read the held scale through GetChild(0),
        // and 100 is the authored scale that becomes 1 in the hand.
        const eng::Json json = eng::Json::parse(R"({
            "name": ")" + skinName + R"(",
            "components": [{"type": "Gun", "bulletStart": {"ref": "Muzzle"}, "gunGraphic": {"ref": "Model"}}],
            "children": [{"name": "Model", "scale": [100, 100, 100], "rotation": [0, 90, 0]},
                         {"name": "Muzzle", "position": [0, 0, 0.5]}]})");
        auto skin = std::make_shared<UIShopItem>();
        skin->name = skinName;
        // The skin keeps the compiled template through its asset reference. The event takes the
        // skin as a raw pointer, so a test must hold the returned shared pointer while it raises a
        // selection.
        skin->skinPrefab = eng::AssetRef<eng::Template>(
            "player/" + skinName, eng::Template::Compile("player/" + skinName, json, ctx, nullptr));
        return skin;
    }
    static bool Near(const eng::Vec3& a, const eng::Vec3& b) { return glm::distance(a, b) < 1e-4f; }
    // A quaternion and its negative are the same rotation, hence the absolute value. w is the
    // cosine of half the angle, so 0.99999 lets about half a degree pass, while the model's
    // authored 90 degrees gives 0.707 and fails.
    static bool IsIdentity(const eng::Quat& q) { return std::abs(q.w) > 0.99999f; }
};

TEST_F(GunnerLooks, WearingAGunPutsItInTheHandAndDividesTheModelsScaleByAHundred) {
    Gun* old = gun;
    // The old gun is watched through a weak reference, because its raw pointer may no longer be
    // read once the object is destroyed.
    eng::WeakRef<eng::GameObject> oldObject(&old->gameObject());
    Gun* rifle = MakeGun("Rifle");
    // The gun starts away from the hand and three times too large, so a zero local position and a
    // unit local scale afterwards can only come from WearGun resetting them.
    rifle->transform().SetPosition({5.0f, 1.0f, 2.0f});
    rifle->transform().SetLocalScale(eng::Vec3{3.0f});

    gunner->WearGun(rifle);
    EXPECT_EQ(gunner->currentGun.get(), rifle);
    EXPECT_EQ(rifle->host.get(), gunner);
    EXPECT_EQ(rifle->transform().parent(), gunner->gunHolder.get());
    EXPECT_TRUE(Near(rifle->transform().localPosition(), eng::Vec3{0.0f}));
    EXPECT_TRUE(IsIdentity(rifle->transform().localRotation()));
    EXPECT_TRUE(Near(rifle->transform().localScale(), eng::Vec3{1.0f}));
    eng::Transform* model = rifle->transform().GetChild(0);
    EXPECT_TRUE(Near(model->localScale(), eng::Vec3{1.0f})) << "authored at 100, held at 1";
    EXPECT_TRUE(IsIdentity(model->localRotation()));

    // The old gun is only required to be gone after the next frame, not as soon as WearGun
    // returns.
    Frames(1);
    EXPECT_FALSE(oldObject) << "the gun held before is destroyed";

    // The same gun again: kept in hand, its model not shrunk a second time.
    eng::WeakRef<Gun> held(rifle);
    // Dividing again would leave the model at 1 / 100 = 0.01, which the scale check below would
    // catch.
    gunner->WearGun(rifle);
    EXPECT_EQ(gunner->currentGun.get(), rifle);
    Frames(1);
    // Stops the test here if the gun was destroyed, since the next lines dereference the raw
    // pointer.
    ASSERT_TRUE(held);
    EXPECT_TRUE(Near(rifle->transform().GetChild(0)->localScale(), eng::Vec3{1.0f}));
    EXPECT_EQ(rifle->transform().parent(), gunner->gunHolder.get());

    // None only drops the gun in hand (a destroyed component is read through a weak reference only).
    gunner->WearGun(nullptr);
    // The gunner lets go of the gun at once; the gun itself may live until the next frame.
    EXPECT_EQ(gunner->currentGun.get(), nullptr);
    Frames(1);
    EXPECT_FALSE(held);
}

TEST_F(GunnerLooks, TheShopsSelectedWeaponIsWornAtStartAndAWeaponSelectionReplacesItAtOnce) {
    // The shop has to exist before MakeGunner runs, because Initialize is where the new gunner
    // picks up the selected weapon.
    eng::GameObject* shopObject = world().CreateGameObject("Shop");
    UIShop* shop = shopObject->AddComponent<UIShop>();
    auto pistolSkin = WeaponSkin("skin_pistol");
    auto rifleSkin = WeaponSkin("skin_rifle");
    auto* slot = world().CreateGameObject("Slot", &shopObject->transform())->AddComponent<UIShopSlot>();
    slot->item = pistolSkin;
    // Category 0 holds the weapons. Category 1 exists so that a selection can also be raised for
    // something that is not a weapon.
    shop->categories.resize(2);
    shop->categories[0].selectedSlot.Reset(slot);

    // A gunner created from the selected character skin, as the idle stage does.
    gunner->gameObject().SetActive(false);
    // The test never calls WearGun on this gunner, so a gun in its hand must come from the shop's
    // selection.
    PlayerGunner* fresh = MakeGunner();
    ASSERT_NE(fresh->currentGun.get(), nullptr);
    EXPECT_EQ(fresh->currentGun->gameObject().name(), "skin_pistol");
    EXPECT_EQ(fresh->currentGun->transform().parent(), fresh->gunHolder.get());
    EXPECT_TRUE(Near(fresh->currentGun->transform().GetChild(0)->localScale(), eng::Vec3{1.0f}));
    eng::WeakRef<Gun> pistol(fresh->currentGun.get());

    // The same rifle skin is raised for both categories, so only the category index can decide
    // whether it is worn.
    shop->onItemSelected.Raise(rifleSkin.get(), 1);  // a character skin: not a weapon
    EXPECT_EQ(fresh->currentGun.get(), pistol.get());

    shop->onItemSelected.Raise(rifleSkin.get(), 0);
    // Checked before a frame runs: the new gun is in hand as soon as the event returns, and only
    // the old one's destruction may wait.
    ASSERT_NE(fresh->currentGun.get(), nullptr);
    EXPECT_EQ(fresh->currentGun->gameObject().name(), "skin_rifle");
    EXPECT_EQ(fresh->currentGun->host.get(), fresh);
    Frames(1);
    EXPECT_FALSE(pistol) << "the old gun is destroyed";
}

TEST_F(GunnerLooks, AWeaponSkinWithoutAGunIsReportedAndTheGunnerKeepsItsGun) {
    auto broken = std::make_shared<UIShopItem>();
    // The skin gets a name but no prefab. The name matters because the error is searched for it
    // below.
    broken->name = "skin_broken";
    UIShop* shop = world().CreateGameObject("Shop")->AddComponent<UIShop>();
    gunner->gameObject().SetActive(false);
    PlayerGunner* fresh = MakeGunner();
    // The shop has no categories, so nothing is selected at start and the gunner must be handed a
    // gun for the test to see it kept.
    fresh->WearGun(MakeGun("Pistol 2"));
    Gun* held = fresh->currentGun.get();
    // Capturing starts after the setup, so the error found below stems from the selection.
    eng::log::Capture capture;
    shop->onItemSelected.Raise(broken.get(), 0);
    EXPECT_EQ(fresh->currentGun.get(), held);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "skin_broken"));
}

TEST_F(GunnerLooks, AGunsPreviewPutsItInTheTargetGunnersHand) {
    Gun* rifle = MakeGun("Rifle");
    // The call goes to the gun and names the gunner's object as target; the result must match a
    // direct WearGun, with the model's scale divided once.
    rifle->SetWearPreview(nullptr, &gunner->gameObject());
    EXPECT_EQ(gunner->currentGun.get(), rifle);
    EXPECT_TRUE(Near(rifle->transform().GetChild(0)->localScale(), eng::Vec3{1.0f}));
}

TEST_F(GunnerLooks, UnsupportedPreviewCallsReportAnErrorAndChangeNothing) {
    eng::log::Capture capture;
    gunner->SetWearPreview(nullptr, &gunner->gameObject());
    gun->SendCustomMessage("emotion");
    // The count is exact: one error from the gunner's preview call and one from the gun's message.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 2u);
    EXPECT_EQ(gunner->currentGun.get(), gun);
}

// Face emotions: the face renderer shows emotions[id]; without a face, the body's second material does.
class EmotionGunner : public PlayerGunner {
public:
    using PlayerGunner::PlayEmotion;
};

// One row describes the renderers, the calls and the outcome. The id and the material are separate
// because they can differ: on a one-material body PlayEmotion(1) still records id 1 but shows
// nothing, so the row expects 1 and -1.
struct EmotionCase {
    const char* name;
    bool withFace;
    int bodyMaterials;
    std::vector<int> ids;  // PlayEmotion calls in order
    int expectedId;        // currentEmotion() afterwards
    int expectedMaterial;  // the emotion shown (-1: the renderer's first material is untouched)
};

class FaceEmotion : public GunnerLevel, public ::testing::WithParamInterface<EmotionCase> {};

TEST_P(FaceEmotion, ShowsTheEmotionMaterialOnTheFaceOrTheBody) {
    const EmotionCase& c = GetParam();
    eng::GameObject* g = world().CreateGameObject("Emoter");
    // This emoter is never initialized; it has only the renderers and materials assigned here,
    // apart from the level's own gunner.
    auto* e = g->AddComponent<EmotionGunner>();
    std::vector<eng::MaterialPtr> emotions;
    // Three separate materials make 0 to 2 the valid ids, and comparing pointers tells which one
    // is shown.
    for (int i = 0; i < 3; ++i) emotions.push_back(std::make_shared<eng::Material>());
    e->emotions = emotions;
    auto* body = world().CreateGameObject("Body", &g->transform())->AddComponent<eng::SkinnedMeshRenderer>();
    std::vector<eng::MaterialPtr> bodyMaterials;
    for (int i = 0; i < c.bodyMaterials; ++i) bodyMaterials.push_back(std::make_shared<eng::Material>());
    body->SetSharedMaterials(bodyMaterials);
    e->skinnedMesh.Reset(body);
    eng::SkinnedMeshRenderer* face = nullptr;
    if (c.withFace) {
        face = world().CreateGameObject("Face", &g->transform())->AddComponent<eng::SkinnedMeshRenderer>();
        face->SetSharedMaterial(std::make_shared<eng::Material>());
        e->face.Reset(face);
    }
    for (int id : c.ids) e->PlayEmotion(id);

    EXPECT_EQ(e->currentEmotion(), c.expectedId);
    const eng::MaterialPtr shown = c.expectedMaterial >= 0 ? emotions[c.expectedMaterial] : nullptr;
    if (c.withFace) {
        // When no emotion is expected, shown is null and the check only asks that the face still
        // has some material.
        EXPECT_EQ(face->sharedMaterial() == shown, shown != nullptr);
        EXPECT_EQ(body->sharedMaterials(), bodyMaterials) << "with a face, the body is untouched";
    } else if (c.bodyMaterials >= 2) {
        EXPECT_EQ(body->sharedMaterials()[0], bodyMaterials[0]);
        EXPECT_EQ(body->sharedMaterials()[1], shown ? shown : bodyMaterials[1]);
    } else {
        EXPECT_EQ(body->sharedMaterials(), bodyMaterials) << "a one-material body has no face slot";
    }
}

// In the out-of-range row, id 0 is shown first, then 3 and -1 are skipped, so both the recorded id
// and the material stay at 0.
INSTANTIATE_TEST_SUITE_P(Cases, FaceEmotion,
                         ::testing::Values(EmotionCase{"OnTheFace", true, 2, {1}, 1, 1},
                                           EmotionCase{"OnTheBodysSecondMaterial", false, 2, {2}, 2, 2},
                                           EmotionCase{"OneMaterialBodyKeepsIt", false, 1, {1}, 1, -1},
                                           EmotionCase{"OutOfRangeIsIgnored", true, 2, {0, 3, -1}, 0, 0},
                                           EmotionCase{
                                               "TheSameIdTwiceChangesNothingMore", false, 2, {1, 1}, 1, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// The idle emotion loop: every 5 to 8 s of game time, with the token shown from 0.5 s to 1.35 s after.
class IdleEmotion : public GunnerLevel {
protected:
    eng::GameObject* token = nullptr;
    void SetUp() override {
        GunnerLevel::SetUp();
        token = world().CreateGameObject("Token", &gunner->transform());
        token->SetActive(false);
        gunner->policeToken.Reset(token);
        // The loop does not start with an empty clip name, so a name is set for the tests that
        // need it running.
        gunner->emotionClip = "dance";
    }
    // Game times at which the token was shown and hidden, over `seconds` of game time.
    std::pair<std::vector<double>, std::vector<double>> Watch(double seconds) {
        std::vector<double> shown, hidden;
        // Only changes are recorded, so a token already visible when watching begins adds no entry
        // to the shown list.
        bool was = token->activeSelf();
        const double end = time().time() + seconds;
        while (time().time() < end) {
            engine.Tick();
            // The token is looked at once per tick, so a recorded time can be up to one frame,
            // about 0.017 s, late. The 0.02 s tolerances below allow for that.
            if (token->activeSelf() != was) (token->activeSelf() ? shown : hidden).push_back(time().time());
            was = token->activeSelf();
        }
        return {shown, hidden};
    }
};

TEST_F(IdleEmotion, TheEmotionMessageStartsALoopEveryFiveToEightSecondsWithTheTokenShownBriefly) {
    const double start = time().time();
    gunner->SendCustomMessage("emotion");
    // Thirty seconds hold three showings even with the longest waits: 8.5, 16.5 and 24.5 s.
    const auto [shown, hidden] = Watch(30.0);
    ASSERT_GE(shown.size(), 3u);
    // The window may close while the token is visible, so the last showing may lack its hiding
    // time.
    ASSERT_GE(hidden.size(), shown.size() - 1);
    // The first showing comes one wait plus 0.5 s after the message: 5 + 0.5 at the earliest, 8 +
    // 0.5 at the latest.
    EXPECT_GE(shown[0] - start, 5.5 - 1e-6);
    EXPECT_LE(shown[0] - start, 8.5 + 0.02);
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        const double gap = shown[i + 1] - shown[i];
        EXPECT_GE(gap, 5.0 - 0.02) << "cycle " << i;
        EXPECT_LE(gap, 8.0 + 0.02) << "cycle " << i;
        // Shown at 0.5 s and hidden at 1.35 s leaves 0.85 s of visibility.
        EXPECT_NEAR(hidden[i] - shown[i], 0.85, 0.02) << "cycle " << i;
    }
}

TEST_F(IdleEmotion, StoppingTheEmotionHidesTheTokenAndEndsTheLoop) {
    gunner->PlayEmotionRapidly();
    // Nine seconds exceed the latest first showing at 8.5 s, so a token still hidden then means
    // the loop never ran.
    const double end = time().time() + 9.0;
    while (!token->activeSelf() && time().time() < end) engine.Tick();
    ASSERT_TRUE(token->activeSelf());
    // Stopped while the token is visible, and checked without a frame in between: hiding it is
    // part of the call itself.
    gunner->StopEmotion();
    EXPECT_FALSE(token->activeSelf());
    // A loop still alive would show the token at least twice in 20 s, even with 8 s waits.
    EXPECT_TRUE(Watch(20.0).first.empty());
}

TEST_F(IdleEmotion, RunningTheGameStopsTheEmotionAndAnEmptyClipNeverStartsIt) {
    gunner->PlayEmotionRapidly();
    // The game starts before the first showing is due, so the pending wait itself must be ended.
    RunGame();
    EXPECT_TRUE(Watch(20.0).first.empty());
    gunner->emotionClip.clear();
    gunner->PlayEmotionRapidly();
    EXPECT_TRUE(Watch(20.0).first.empty());
}

}  // namespace
