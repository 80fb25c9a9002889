// The wear piece bought and selected in the shop is what the gunner wears through a real level: from the
// idle stage to the run, on its head, and another one selected in the shop replaces it.
#include <gtest/gtest.h>

#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "core/User.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "integration/PlayedLevel.h"
#include "shooting/PlayerGunner.h"
#include "ui/UIManager.h"
#include "ui/UIShop.h"

namespace integration {
namespace {

class LevelWear : public PlayedLevel {};

eng::Transform* HeadOf(PlayerGunner& gunner) {
    auto* body = gunner.gameObject().GetComponentInChildren<HumanoidBody>(true);
    return body ? body->Bone(humanoid::kHead) : nullptr;
}

TEST_F(LevelWear, TheSelectedPieceIsWornOnTheHeadThroughTheLevelAndAnotherReplacesIt) {
    // A player who bought the helmet and wears it.
    eng::Prefs::SetString("ShopData_wear", "wear_cap,wear_helmet,");
    eng::Prefs::SetString("SelectedShopSkin_wear", "wear_helmet");
    Load("one_area");
    ASSERT_TRUE(TapStart());
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    eng::GameObject* helmet = gunner->currentWear.get();
    ASSERT_NE(helmet, nullptr) << "the gunner wears the selected piece";
    EXPECT_EQ(helmet->name(), "wear_helmet");
    eng::Transform* head = HeadOf(*gunner);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(helmet->transform().parent(), head);
    EXPECT_FALSE(helmet->GetComponentsInChildren<eng::MeshRenderer>(false).empty()) << "and it is seen";

    // It stays where the head is while the level plays (the gunner's animation moves the head).
    engine->RunFrames(120);
    ASSERT_EQ(gunner->currentWear.get(), helmet);
    EXPECT_LT(glm::distance(helmet->transform().position(), head->position()), 0.5f);
    EXPECT_GT(helmet->transform().position().y, gunner->transform().position().y + 1.4f) << "on top";

    // The shop's selection of another owned piece puts it on instead.
    UIShop* shop = UIManager::GetModule<UIShop>();
    ASSERT_NE(shop, nullptr);
    shop->SelectItem("wear_cap");
    eng::GameObject* cap = gunner->currentWear.get();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->name(), "wear_cap");
    EXPECT_EQ(cap->transform().parent(), head);
    eng::WeakRef<eng::GameObject> old(helmet);
    engine->RunFrames(1);
    EXPECT_FALSE(old) << "one piece at a time";
}

}  // namespace
}  // namespace integration
