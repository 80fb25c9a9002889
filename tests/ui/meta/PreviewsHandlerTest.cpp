// The preview handler of the shop and the skin gift: where each kind of skin's copy goes, how it is placed,
// wear pieces that need a character, and messages that wait for the handler to be shown.
#include <gtest/gtest.h>

#include "engine/scene/Layers.h"
#include "shooting/IPreview.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIPreviewsHandler.h"

namespace {

using meta_test::MetaTest;

// A skin of any kind whose preview is a shipped template.
class TestSkin : public ISkin {
public:
    // The one template serves as both preview and prefab, so the kind passed here is what makes a
    // skin acceptable to one setter of the handler and refused by another.
    TestSkin(ISkinType type, eng::AssetRef<eng::Template> preview)
        : type_(type), preview_(std::move(preview)) {}
    ISkinType GetSkinType() const override { return type_; }
    void UnlockSkin(bool) override {}
    std::string GetName() const override { return "test_skin"; }
    eng::SpritePtr GetIcon() const override { return nullptr; }
    std::string GetWearAlphaMask() const override { return ""; }
    eng::SpritePtr GetProgressIcon() const override { return nullptr; }
    eng::GameObject* InstantiatePreview(eng::Transform* parent) const override {
        return preview_.Instantiate(parent);
    }
    const eng::AssetRef<eng::Template>& GetPreview() const override { return preview_; }
    const eng::AssetRef<eng::Template>& GetPrefab() const override { return preview_; }

protected:
    std::shared_ptr<const eng::DataAsset> GetAdditionalDataObject(int) const override { return nullptr; }

private:
    ISkinType type_;
    eng::AssetRef<eng::Template> preview_;
};

// The tests attach this to a character's body after the handler has instantiated it, so the
// handler has to find the receiver on the live object. Messages are kept in the order they arrive,
// which is what the queue test compares.
class RecordingPreview : public eng::Component, public IPreview {
public:
    std::vector<std::string> messages;
    int dressed = 0;
    void SetWearPreview(ISkin*, eng::GameObject*) override { ++dressed; }
    void SendCustomMessage(const std::string& message) override { messages.push_back(message); }
};

class PreviewsHandler : public MetaTest {
protected:
    UIPreviewsHandler* handler = nullptr;
    // Every kind of skin in these tests uses this same template, so a difference in holder or
    // scale between two kinds comes from the handler and not from the asset.
    eng::AssetRef<eng::Template> cap{"shop/wear/wear_cap"};

    void SetUp() override {
        MetaTest::SetUp();
        // The batch stays open until SetUp returns, so the handler gets both of its holders while
        // its objects are still being created.
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Previews");
        eng::GameObject* items = world().CreateGameObject("Items");
        eng::GameObject* wear = world().CreateGameObject("Wear");
        items->transform().SetParent(&root->transform(), false);
        wear->transform().SetParent(&root->transform(), false);
        handler = root->AddComponent<UIPreviewsHandler>();
        handler->previewHolder = &items->transform();
        handler->previewWearHolder = &wear->transform();
        // A fatal failure in SetUp keeps the test body from running, so a template that can't be
        // loaded is reported here and not as a null preview later.
        ASSERT_NE(cap.get(), nullptr);
    }
};

TEST_F(PreviewsHandler, EachKindGoesToItsHolderPlacedAndOnTheInterfaceLayer) {
    TestSkin item(ISkinType::item, cap), character(ISkinType::character, cap);
    handler->SetItemPreview(&item);
    // After the character replaces the item, this pointer is used only to compare addresses. It
    // must not be dereferenced then, because its object may already be destroyed.
    eng::GameObject* shown = handler->currentPreview.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->transform().parent(), handler->previewHolder.get());
    EXPECT_FLOAT_EQ(shown->transform().localScale().x, 300.0f);
    EXPECT_NEAR(shown->transform().localEulerAngles().z, 20.0f, 1e-3f);
    const int ui = eng::Layers::NameToLayer("UI");
    ASSERT_GE(ui, 0);
    // The layer belongs to each object separately, so the whole copy is walked: setting it on the
    // root alone would fail here for the children.
    for (eng::Transform* t : shown->GetComponentsInChildren<eng::Transform>(true))
        EXPECT_EQ(t->gameObject().layer(), ui) << t->gameObject().name();
    EXPECT_TRUE(handler->previewShowed);

    // A character replaces the item and becomes the target that wear pieces dress.
    handler->SetCharacterPreview(&character);
    Frames(1);
    EXPECT_NE(handler->currentPreview.get(), shown) << "the item preview is replaced";
    eng::GameObject* body = handler->previewWearTarget.get();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->transform().parent(), handler->previewWearHolder.get());
    EXPECT_FLOAT_EQ(body->transform().localScale().x, 100.0f);
    EXPECT_TRUE(handler->previewWearHolder->gameObject().activeSelf());

    // The wrong kind is refused by each setter.
    handler->SetItemPreview(&character);
    // For a character, currentPreview and previewWearTarget are the same object. Finding it
    // unchanged shows that a refused skin also leaves the present preview standing, rather than
    // clearing it first.
    EXPECT_EQ(handler->currentPreview.get(), body);

    // Clearing has to undo everything SetCharacterPreview did: the copy, the shown flag and the
    // activation of the wear holder. The frame that follows gives the destruction time to take
    // effect.
    handler->ClearPreview();
    Frames(1);
    EXPECT_EQ(handler->currentPreview.get(), nullptr);
    EXPECT_FALSE(handler->previewShowed);
    EXPECT_FALSE(handler->previewWearHolder->gameObject().activeSelf());
}

TEST_F(PreviewsHandler, WearWithoutACharacterIsSkippedWithAWarningAndWithOneFillsItsSlot) {
    TestSkin hat(ISkinType::wear, cap), character(ISkinType::character, cap);
    {
        // The capture lives only in this block, so the count of one covers this single call and
        // the later, valid calls can't add to it.
        eng::log::Capture capture;
        handler->SetWearPreview(&hat, 2);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].text.find("Set Preview Wear Target"), std::string::npos);
    }
    EXPECT_TRUE(handler->currentWears.empty());

    handler->SetCharacterPreview(&character);
    handler->previewWearTarget->AddComponent<RecordingPreview>();
    handler->SetWearPreview(&hat, 2);
    // The table is empty until the first piece is put on, then takes its full size at once,
    // whichever slot was asked for. Valid slots therefore run from 0 to maxWearSlots - 1.
    ASSERT_EQ(handler->currentWears.size(), static_cast<size_t>(handler->maxWearSlots));
    // A weak reference turns false once its object is destroyed, so the check below can see the
    // old hat go without touching dead memory, which a raw pointer would not allow.
    eng::WeakRef<eng::GameObject> first(handler->currentWears[2].get());
    ASSERT_TRUE(first);
    const std::string hatName = first->name();  // read now: the hat is destroyed below
    handler->SetWearPreview(&hat, 2);
    Frames(1);
    EXPECT_FALSE(first) << "the slot's old hat is destroyed";
    EXPECT_NE(handler->currentWears[2].get(), nullptr);
    int copies = 0;
    // The body and the hat are copies of one template and share a name, so both are counted: 1
    // body + 1 hat = 2. A hat left behind by the second call would make it 3.
    for (eng::Transform* t : handler->previewWearHolder->children())
        copies += t->gameObject().name() == hatName;
    EXPECT_EQ(copies, 2) << "the character and one hat: the slot's old hat is gone";
    handler->SetWearPreview(&hat, handler->maxWearSlots);  // past the table: ignored
}

TEST_F(PreviewsHandler, AMessageForAHiddenHandlerWaitsUntilItIsShown) {
    TestSkin character(ISkinType::character, cap);
    handler->SetCharacterPreview(&character);
    auto* body = handler->previewWearTarget->AddComponent<RecordingPreview>();
    // The last argument chooses what happens while the handler is hidden: true holds the message
    // back, false delivers it at once. This handler is active, so the message arrives immediately.
    handler->SendMessageToPreview(ISkinType::character, "get", false);
    EXPECT_EQ(body->messages, std::vector<std::string>{"get"});

    handler->gameObject().SetActive(false);
    handler->SendMessageToPreview(ISkinType::character, "emotion", true);
    handler->SendMessageToPreview(ISkinType::character, "now", false);
    // "emotion" was sent first but is waiting, while "now" went straight through to the hidden
    // body. Showing the handler then appends "emotion", so the order of arrival differs from the
    // order of sending.
    EXPECT_EQ(body->messages, (std::vector<std::string>{"get", "now"}));
    handler->gameObject().SetActive(true);
    EXPECT_EQ(body->messages, (std::vector<std::string>{"get", "now", "emotion"}));
    // A second round of hiding and showing proves that the delivery emptied the queue; otherwise
    // "emotion" would arrive again and the size would be 4.
    handler->gameObject().SetActive(false);
    handler->gameObject().SetActive(true);
    EXPECT_EQ(body->messages.size(), 3u) << "a queued message is delivered once";
}

TEST_F(PreviewsHandler, ASkinGiftLedByAnItemShowsOnlyThatItemAndACharacterWithItsWear) {
    UIGiveSkin* gift = Place<UIGiveSkin>("shop/screens/give_skin");
    ASSERT_NE(gift, nullptr);
    // The gift is pointed at the fixture's handler, so that the holders and previews checked below
    // are the ones built in SetUp.
    gift->previewsHandler = handler;
    TestSkin item(ISkinType::item, cap), character(ISkinType::character, cap), hat(ISkinType::wear, cap);

    // The first entry decides how the gift is shown. With an item in front, the character behind
    // it is not instantiated, so there is no wear target.
    gift->EnableGift({&item, &character});
    ASSERT_TRUE(gift->gameObject().activeSelf());
    ASSERT_NE(handler->currentPreview.get(), nullptr);
    EXPECT_EQ(handler->currentPreview->transform().parent(), handler->previewHolder.get());
    EXPECT_EQ(handler->previewWearTarget.get(), nullptr) << "an item takes the whole preview";

    // The item's copy is removed first, so nothing left from the first gift can satisfy the checks
    // on the second.
    handler->ClearPreview();
    Frames(1);
    gift->EnableGift({&character, &hat});
    eng::GameObject* body = handler->previewWearTarget.get();
    ASSERT_NE(body, nullptr) << "a character leads: it is shown and dressed";
    // The hat is at index 1 of the gift's list and goes into wear slot 1, so the table needs at
    // least two entries before that slot can be read.
    ASSERT_GE(handler->currentWears.size(), 2u);
    EXPECT_NE(handler->currentWears[1].get(), nullptr) << "the wear piece goes to its place in the gift";
}

}  // namespace
