// The shipped gunner data under assets/player: every template reads cleanly, every gun is authored for the
// hand (its model shrinks to its held size and its bullet template carries a SmartBullet), and a character
// skin builds a gunner that holds its gun in the right hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "engine/assets/Assets.h"
#include "tests/shooting/gunner/GunnerTestSupport.h"

namespace {

using gunner_test::GunnerLevel;

// Feeds both the template check and the gun tests, so a key added here gets both. kGunners does
// the same for the skins.
const std::vector<std::string> kGuns{
    "player/gun_pistol",  "player/gun_golden", "player/gun_revolver", "player/gun_smg",   "player/gun_rifle",
    "player/gun_shotgun", "player/gun_sniper", "player/gun_blaster",  "player/gun_water", "player/gun_knife"};
const std::vector<std::string> kGunners{"player/gunner_default", "player/gunner_police",
                                        "player/gunner_cowboy", "player/gunner_soldier",
                                        "player/gunner_agent"};

// The parameter is an asset key. The suites derived from this one reuse its level and GetParam but
// take their own key lists, and they do not inherit its tests.
class ShippedGunnerData : public GunnerLevel, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedGunnerData, TheTemplateReadsWithoutAProblem) {
    // Validate returns the problems it finds as a list, so a failure prints all of them together.
    const std::vector<std::string> problems = assets.Validate(GetParam());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

std::vector<std::string> AllKeys() {
    // The bullet templates are named only here: the gun tests reach them through the guns' shells.
    std::vector<std::string> keys{"player/bullet", "player/bullet_knife"};
    keys.insert(keys.end(), kGuns.begin(), kGuns.end());
    keys.insert(keys.end(), kGunners.begin(), kGunners.end());
    return keys;
}

// Test names cannot contain a slash, so the folder is cut off: "player/gun_smg" becomes "gun_smg".
// A key without a slash stays whole, because npos + 1 wraps to 0. The names left must differ
// within a suite.
std::string KeyName(const ::testing::TestParamInfo<std::string>& p) {
    return p.param.substr(p.param.find('/') + 1);
}

INSTANTIATE_TEST_SUITE_P(Templates, ShippedGunnerData, ::testing::ValuesIn(AllKeys()), KeyName);

class ShippedGun : public ShippedGunnerData {};

TEST_P(ShippedGun, IsAuthoredAHundredTimesItsHeldSizeAndFiresASmartBullet) {
    eng::GameObject* made = assets.Instantiate(GetParam());
    ASSERT_NE(made, nullptr);
    Gun* shipped = made->GetComponent<Gun>();
    ASSERT_NE(shipped, nullptr) << "the Gun sits at the template's root";
    // GetChild(0) below needs a model under the root, so an empty gun stops the test here.
    ASSERT_GT(shipped->transform().childCount(), 0);
    const eng::Vec3 authored = shipped->transform().GetChild(0)->localScale();
    EXPECT_EQ(authored, eng::Vec3{100.0f});
    ASSERT_NE(shipped->bulletStart.get(), nullptr);
    ASSERT_NE(shipped->gunGraphic.get(), nullptr);

    // Wearing the gun is what shrinks the model, from 100 to 1. The authored scale therefore has
    // to be read before this call.
    gunner->WearGun(shipped);
    EXPECT_EQ(shipped->transform().GetChild(0)->localScale(), eng::Vec3{1.0f});

    // The bullet comes from the gun's own shell reference, so a wrong key in the gun's data fails
    // here and is printed.
    const eng::Template* bullet = shipped->shell.get();
    ASSERT_NE(bullet, nullptr) << shipped->shell.key();
    eng::GameObject* shot = bullet->Instantiate(world());
    ASSERT_NE(shot, nullptr);
    auto* smart = shot->GetComponent<SmartBullet>();
    ASSERT_NE(smart, nullptr);
    EXPECT_NE(smart->rg.get(), nullptr);
    EXPECT_NE(smart->currentCollider.get(), nullptr);
    // The clip has to match the kind of weapon: thrown ones play "throw", the others "shot".
    EXPECT_EQ(shipped->clip, shipped->throwableWeapon ? "throw" : "shot");
}

INSTANTIATE_TEST_SUITE_P(Guns, ShippedGun, ::testing::ValuesIn(kGuns), KeyName);

class ShippedGunner : public ShippedGunnerData {};

TEST_P(ShippedGunner, BuildsAGunnerThatHoldsItsGunInTheRightHand) {
    eng::GameObject* made = assets.Instantiate(GetParam());
    ASSERT_NE(made, nullptr);
    auto* skin = made->GetComponent<PlayerGunner>();
    ASSERT_NE(skin, nullptr);
    {
        // The inner scope ends the capture right after Initialize, so later messages are not
        // swallowed.
        eng::log::Capture quiet;  // no shop in this level
        skin->Initialize();
    }
    EXPECT_EQ(Player::instance, skin);
    auto* body = made->GetComponent<HumanoidBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(skin->gunHolder.get(), nullptr);
    // Compares pointers: the holder must be the body's own right-hand bone, not another transform
    // at the same place.
    EXPECT_EQ(skin->gunHolder.get(), body->Bone(humanoid::kRightHand));
    EXPECT_NE(skin->anim.get(), nullptr);
    EXPECT_NE(skin->rg.get(), nullptr);
    EXPECT_NE(skin->shootTarget.get(), nullptr);
    eng::GameObject* pistol = assets.Instantiate("player/gun_pistol");
    ASSERT_NE(pistol, nullptr);
    skin->WearGun(pistol->GetComponent<Gun>());
    // Checks the parenting and not the position, since a gun under the hand bone moves with it.
    EXPECT_TRUE(pistol->transform().IsChildOf(*skin->gunHolder.get()));
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedGunner, ::testing::ValuesIn(kGunners), KeyName);

}  // namespace
