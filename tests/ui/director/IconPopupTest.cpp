// The icon popup of the shipped interface over a character of the world: it stays in the interface canvas
// (the only place the canvas draws) and follows the character on screen.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/WorldAnchor.h"
#include "ui/UIPopups.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

class IconPopupOverCharacter : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        popups = Module<Core::UIPopups>();
        ASSERT_NE(popups, nullptr);
        camera = eng::Camera::main();
        ASSERT_NE(camera, nullptr);
        // The camera at the origin looks down +Z; the character stands 8 units ahead of it.
        camera->transform().SetPositionAndRotation(eng::Vec3{0.0f}, eng::Quat{1, 0, 0, 0});
        character = engine->world().CreateGameObject("Character");
        character->transform().SetPosition({0.0f, -1.0f, 8.0f});
    }

    IconPopup* ShowIcon(float duration = 1.0f, int animation = 1) {
        DefaultPopupData d;
        d.duration = duration;
        d.size = 0.7f;
        d.animationType = animation;
        d.parent.Reset(&character->transform());
        d.worldPosition = character->transform().position() + eng::Vec3{0.0f, 2.0f, 0.0f};
        d.icon = eng::IconFactory::Get("star");
        return popups->ProceedPopup<IconPopup>(d);
    }

    // Where the UI screen shows a world point (pixels, top-left origin).
    eng::Vec2 OnScreen(const eng::Vec3& world) const {
        const eng::Vec3 v = camera->WorldToViewportPoint(world);
        return {v.x * kScreenW, kScreenH - v.y * kScreenH};
    }
    // The icon hangs from its point: the middle of its top edge.
    static eng::Vec2 HangsFrom(const eng::RectTransform& r) {
        const eng::ClipRectF b = r.ScreenBounds();
        return {b.x + b.width * 0.5f, b.y};
    }
    // Whether the last draw list holds the icon's picture.
    bool Drawn(const IconPopup& popup) const {
        const eng::UiImage* image = popup.sprite.get();
        if (!image || !image->gameObject().activeInHierarchy()) return false;
        const eng::ClipRectF b = image->GetComponent<eng::RectTransform>()->ScreenBounds();
        for (const auto& v : engine->GetModule<eng::UiSystem>()->drawList().vertices)
            if (v.position.x >= b.x - 0.5f && v.position.x <= b.x + b.width + 0.5f &&
                v.position.y >= b.y - 0.5f && v.position.y <= b.y + b.height + 0.5f && v.color.a > 0.0f)
                return true;
        return false;
    }

    Core::UIPopups* popups = nullptr;
    eng::Camera* camera = nullptr;
    eng::GameObject* character = nullptr;
};

TEST_F(IconPopupOverCharacter, StaysInTheCanvasAndIsDrawnOverThePointAboveTheCharacter) {
    IconPopup* popup = ShowIcon();
    ASSERT_NE(popup, nullptr);
    Frames(3);
    EXPECT_NE(popup->GetComponentInParent<eng::Canvas>(), nullptr)
        << "the canvas draws only what is under it";
    auto* rect = popup->GetComponent<eng::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const eng::Vec2 expected = OnScreen(character->transform().position() + eng::Vec3{0.0f, 2.0f, 0.0f});
    EXPECT_NEAR(HangsFrom(*rect).x, expected.x, 1.0f);
    EXPECT_NEAR(HangsFrom(*rect).y, expected.y, 1.0f);
    EXPECT_TRUE(Drawn(*popup));
}

TEST_F(IconPopupOverCharacter, FollowsTheCharacterAsItMoves) {
    IconPopup* popup = ShowIcon(3.0f);
    ASSERT_NE(popup, nullptr);
    Frames(2);
    auto* rect = popup->GetComponent<eng::RectTransform>();
    const eng::Vec2 before = HangsFrom(*rect);
    character->transform().SetPosition({2.0f, -1.0f, 6.0f});
    Frames(1);
    const eng::Vec2 expected = OnScreen(eng::Vec3{2.0f, 1.0f, 6.0f});
    EXPECT_NEAR(HangsFrom(*rect).x, expected.x, 1.0f);
    EXPECT_NEAR(HangsFrom(*rect).y, expected.y, 1.0f);
    EXPECT_GT(HangsFrom(*rect).x, before.x + 100.0f) << "moved right with the character";
    EXPECT_TRUE(Drawn(*popup));
}

TEST_F(IconPopupOverCharacter, HidesWhileTheCharacterIsInactiveOrBehindTheCamera) {
    IconPopup* popup = ShowIcon(5.0f);
    ASSERT_NE(popup, nullptr);
    Frames(2);
    ASSERT_TRUE(Drawn(*popup));
    character->SetActive(false);  // a dead enemy's object
    Frames(1);
    EXPECT_FALSE(Drawn(*popup));
    character->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Drawn(*popup));
    camera->transform().SetRotation(eng::Euler({0.0f, 180.0f, 0.0f}));  // the camera turns its back on it
    Frames(1);
    EXPECT_FALSE(Drawn(*popup));
}

TEST_F(IconPopupOverCharacter, IsAsTallAsItsWorldHeightAtTheCharacterWithinReadableBounds) {
    IconPopup* popup = ShowIcon(10.0f, 2);  // no punch: the scale is the popup's size
    ASSERT_NE(popup, nullptr);
    auto* anchor = popup->GetComponent<eng::WorldAnchor>();
    ASSERT_NE(anchor, nullptr);
    ASSERT_GT(anchor->worldHeight, 0.0f) << "the shipped icon is sized in the world";
    auto* rect = popup->GetComponent<eng::RectTransform>();
    const float own = rect->sizeDelta.y * 0.7f;  // canvas units = pixels on this 1080 × 1920 screen
    const struct {
        float distance;
        float expected;  // pixels; 0: as tall as the world height there
    } cases[] = {{16.0f, 0.0f}, {3.0f, own * anchor->sizeLimits.y}, {80.0f, own * anchor->sizeLimits.x}};
    for (const auto& c : cases) {
        character->transform().SetPosition({0.0f, -1.0f, c.distance});
        Frames(1);
        const eng::Vec3 point = character->transform().position() + eng::Vec3{0.0f, 2.0f, 0.0f};
        const float worldTall =
            0.7f * anchor->worldHeight * (OnScreen(point) - OnScreen(point + eng::Vec3{0, 1, 0})).y;
        const float expected = c.expected > 0.0f ? c.expected : worldTall;
        EXPECT_NEAR(rect->ScreenBounds().height, expected, 1.0f) << "at " << c.distance << " units";
        EXPECT_NEAR(HangsFrom(*rect).y, OnScreen(point).y, 1.0f) << "it still hangs from its point";
    }
}

}  // namespace
