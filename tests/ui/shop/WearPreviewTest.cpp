// A wear piece on the shop's character preview (the shipped preview templates): it follows the character's
// head, its body mask goes on that character's own material instances only, and a piece without a mask
// leaves the body as it was.
#include <gtest/gtest.h>

#include "characters/Equipmentizer.h"
#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "effects/SkinnedWearPreview.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIChestRoom.h"
#include "ui/UIEffects.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIPreviewStage.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"

namespace {

using meta_test::MetaTest;

// Puts a handler and a stage on one bare UI object, without the shop screens, so each test chooses
// the character and the pieces itself.
class WearPreview : public MetaTest {
protected:
    UIPreviewsHandler* handler = nullptr;
    UIPreviewStage* stage = nullptr;

    // The inherited SetUp has to run first: the world, the canvas root and the assets used by this
    // fixture come from it.
    void SetUp() override {
        MetaTest::SetUp();
        eng::RectTransform* r = eng::CreateUiObject(world(), "Preview", canvasRoot);
        r->SetFixed(eng::Vec2{0.5f}, eng::Vec2{600.0f, 400.0f});
        handler = r->gameObject().AddComponent<UIPreviewsHandler>();
        stage = r->gameObject().AddComponent<UIPreviewStage>();
    }
    // A copy of a shipped item (the shop's slots hold copies too).
    std::shared_ptr<UIShopItem> Item(const std::string& name) {
        auto shipped = assets->Load<UIShopItem>("shop/items/" + name);
        EXPECT_NE(shipped, nullptr) << name;
        // Tests may change a field of the copy, as the first one does with alphaMask, without
        // altering the object the asset store handed out.
        auto copy = std::make_shared<UIShopItem>(*shipped);
        copy->name = name;
        return copy;
    }
    eng::SkinnedMeshRenderer* Body(eng::GameObject* character) {
        return Equipmentizer::BodyRendererOf(*character);
    }
};

// Runs one character through four steps in order: a masked cap in slot 2, an unmasked hat in slot
// 1, the hide and show messages, and a second piece for slot 2. Later steps rely on the pieces the
// earlier ones left on.
TEST_F(WearPreview, APieceFollowsTheCharactersHeadAndItsMaskStaysOnThatCharacter) {
    auto gunner = Item("gunner_default");
    auto cap = Item("wear_cap");
    cap->alphaMask = "shop/icons/slot_frame";  // any picture of the assets serves as a mask here
    handler->SetCharacterPreview(gunner.get());
    eng::GameObject* character = handler->previewWearTarget.get();
    ASSERT_NE(character, nullptr);
    eng::SkinnedMeshRenderer* body = Body(character);
    ASSERT_NE(body, nullptr);
    // Taken by value before the piece goes on. The loop below compares each material with the one
    // that stood at the same index before, which a reference to the live list could not provide.
    const std::vector<eng::MaterialPtr> shared = body->sharedMaterials();

    // The capture opens after the character is set, so the count covers the wear call alone.
    eng::log::Capture capture;
    handler->SetWearPreview(cap.get(), 2);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0u);
    // The piece is found under the same slot index that was passed to SetWearPreview.
    eng::GameObject* piece = handler->currentWears.at(2).get();
    ASSERT_NE(piece, nullptr);
    auto* preview = piece->GetComponent<SkinnedWearPreview>();
    ASSERT_NE(preview, nullptr) << "the cap's preview template carries the wear preview";
    EXPECT_EQ(preview->wornBy(), character);
    auto* humanoid = character->GetComponentInChildren<HumanoidBody>(true);
    eng::Transform* head = humanoid->Bone(humanoid::kHead);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(piece->transform().parent(), head) << "the cap goes where the head goes";
    EXPECT_EQ(piece->layer(), character->layer());

    // A body that started without materials would have nothing to compare, so that case fails here
    // before the loop.
    ASSERT_FALSE(shared.empty());
    // Each index is checked from both sides: the material now on the body carries the mask and its
    // keyword, while the one it replaced carries neither. A mask written into the shared material
    // would show on everything else that uses it.
    for (size_t i = 0; i < body->sharedMaterials().size(); ++i) {
        const eng::MaterialPtr& own = body->sharedMaterials()[i];
        EXPECT_NE(own, shared[i]) << "the character's own instance";
        // Fatal, because the next line reads the texture's name through this pointer.
        ASSERT_NE(own->GetTexture("_AlphaTex"), nullptr);
        EXPECT_EQ(own->GetTexture("_AlphaTex")->name.empty(), false);
        EXPECT_TRUE(own->IsKeywordEnabled(Equipmentizer::kAlphaMaskKeyword));
        EXPECT_EQ(shared[i]->GetTexture("_AlphaTex"), nullptr) << "the shared body material is untouched";
        EXPECT_FALSE(shared[i]->IsKeywordEnabled(Equipmentizer::kAlphaMaskKeyword));
    }
    // Kept to prove below that the very same image is still set, not merely some image.
    const eng::ImagePtr mask = body->sharedMaterials()[0]->GetTexture("_AlphaTex");

    // A piece without a mask still goes on, and leaves the mask the body has.
    auto hat = Item("wear_top_hat");
    // Guards the premise: if the shipped hat gained a mask, the checks after it would no longer
    // cover a piece without one.
    ASSERT_TRUE(hat->alphaMask.empty());
    // Slot 1 is used so that the cap stays on in slot 2 and its mask is still expected on the
    // body.
    handler->SetWearPreview(hat.get(), 1);
    eng::GameObject* second = handler->currentWears.at(1).get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->transform().parent(), head);
    EXPECT_EQ(body->sharedMaterials()[0]->GetTexture("_AlphaTex"), mask);

    // Its models hide and show on the preview's messages; others are not its own.
    handler->SendMessageToPreview(ISkinType::wear, "hide", false);
    // The direct children are what hides and shows; the piece object above them is not checked.
    for (int i = 0; i < second->transform().childCount(); ++i)
        EXPECT_FALSE(second->transform().GetChild(i)->gameObject().activeSelf());
    // An unrelated message goes between hide and show, and the children must still all be active
    // after the show.
    handler->SendMessageToPreview(ISkinType::wear, "emotion", false);
    handler->SendMessageToPreview(ISkinType::wear, "show", false);
    for (int i = 0; i < second->transform().childCount(); ++i)
        EXPECT_TRUE(second->transform().GetChild(i)->gameObject().activeSelf());

    // The previous piece of a slot goes when another takes it.
    eng::WeakRef<eng::GameObject> first(piece);
    handler->SetWearPreview(Item("wear_beanie").get(), 2);
    // The old piece is looked for only after a frame, so its removal need not finish inside the
    // call. The weak reference reads as empty once the object is gone.
    Frames(1);
    EXPECT_FALSE(first) << "one piece a slot";
}

// Calls PutOn directly on an empty object. The refusal has to show three ways: a false result, a
// warning in the log, and a piece that still has no parent.
TEST_F(WearPreview, ABodyWithoutAHeadOrASkinIsToldAndNothingIsWorn) {
    eng::GameObject* plain = world().CreateGameObject("Plain");
    eng::GameObject* piece = world().CreateGameObject("Piece");
    eng::log::Capture capture;
    EXPECT_FALSE(Equipmentizer::PutOn(*piece, *plain));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "no skinned renderer"));
    EXPECT_EQ(piece->transform().parent(), nullptr) << "the piece stays where it was";
}

}  // namespace

namespace {

// The skin gift of the shipped screens, beside the shipped shop.
class GiftPreview : public meta_test::MetaTest {
protected:
    UIShop* shop = nullptr;
    UIGiveSkin* giveSkin = nullptr;

    void SetUp() override {
        MetaTest::SetUp();
        shop = Place<UIShop>("shop/screens/shop");
        Place<UIMoneys>("shop/screens/moneys");
        giveSkin = Place<UIGiveSkin>("shop/screens/give_skin");
        ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
        // A fatal failure in SetUp keeps gtest from running the test body, so the test can use
        // both screens without checking them again.
        ASSERT_TRUE(shop && giveSkin);
        shop->currencyInterface = &wallet;
        shop->PreloadAllCategories(1);
        Frames(2);
    }
};

// The gift holds the helmet and no character, so the character has to come from the shop's current
// selection.
TEST_F(GiftPreview, AWearPieceGivenAloneIsShownOnTheSelectedCharacterAndTheIconStaysWithoutGraphics) {
    // A plain pointer to the slot's own item, so it is good only while the shop keeps that item.
    ISkin* helmet = shop->GetItemSlot("wear_helmet")->item.get();
    UIPreviewsHandler* p = giveSkin->previewsHandler.get();
    ASSERT_NE(p, nullptr) << "the gift screen has its preview";
    eng::log::Capture capture;
    giveSkin->EnableGift({helmet});
    Frames(5);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0u) << "no piece without a character to wear it";
    eng::GameObject* character = p->previewWearTarget.get();
    ASSERT_NE(character, nullptr);
    // Compared by name with the preview of the selected item, which ties the character on show to
    // the shop's selection.
    EXPECT_EQ(character->name(), shop->GetSelectedItem(1)->item->GetPreview()->name());
    ASSERT_GT(p->currentWears.size(), 0u);
    eng::GameObject* piece = p->currentWears[0].get();
    ASSERT_NE(piece, nullptr);
    // Looser than the head check of the first fixture: the piece may hang anywhere below the
    // character.
    EXPECT_TRUE(piece->transform().IsChildOf(character->transform()));
    // No renderer here: the flat icon keeps its place.
    auto* stage = p->GetComponent<UIPreviewStage>();
    ASSERT_NE(stage, nullptr);
    // The stage and the flat icon are alternatives: while the stage shows nothing, its image must
    // be off and the icon visible.
    EXPECT_FALSE(stage->showing());
    EXPECT_TRUE(giveSkin->skinIcon->gameObject().activeInHierarchy());
    EXPECT_FALSE(stage->image()->enabled());
}

}  // namespace

namespace {

// Adds nothing to the base; it gives the chest room test a suite name of its own.
class ChestRoomPreview : public meta_test::MetaTest {};

TEST_F(ChestRoomPreview, TheBestPrizeOnOfferTurnsInThePrizePopup) {
    Place<UIKeys>("shop/screens/keys");
    UIShop* shop = Place<UIShop>("shop/screens/shop");
    UIChestRoom* room = Place<UIChestRoom>("shop/screens/chest_room");
    Place<UIMoneys>("shop/screens/moneys");
    ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
    ASSERT_TRUE(shop && room);
    // The shop and the room share one wallet, so both work on the same balance.
    shop->currencyInterface = &wallet;
    room->currencyInterface = &wallet;
    shop->PreloadAllCategories(1);
    Frames(2);
    room->gameObject().SetActive(true);
    room->OpenChestRoom(nullptr);
    // Fatal, because the prize is read through this pointer below. It also depends on the player
    // still lacking a gun.
    ASSERT_NE(room->bestTreasure, nullptr) << "a gun not owned yet";
    UIPreviewsHandler* p = room->previewsHandler.get();
    ASSERT_NE(p, nullptr) << "the prize popup has its preview";
    ASSERT_NE(p->currentPreview.get(), nullptr);
    EXPECT_EQ(p->currentPreview->name(), room->bestTreasure->GetPreview()->name());
    // The stage must point at the popup's own icon object, the one the turning model takes the
    // place of.
    EXPECT_EQ(p->GetComponent<UIPreviewStage>()->replaces.get(), &room->treasurePopupIcon->gameObject())
        << "it stands in for the prize's icon";
}

}  // namespace
