// The two general widgets of the shop's family, on a canvas of their own: a page strip swiped one page at a
// time (UIScrollSwipe) and a row of tabs of which one is on (UIToggles).
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "tests/ui/shop/ShopTestSupport.h"
#include "ui/UIScrollSwipe.h"
#include "ui/UIScrollView.h"
#include "ui/UIToggles.h"

namespace {

using shop_test::ShopTest;

class ScrollSwipe : public ShopTest {
protected:
    UIScrollSwipe* swipe = nullptr;
    eng::RectTransform* strip = nullptr;
    std::vector<eng::Toggle*> dots;
    static constexpr float kPage = 1000.0f;

    // Three pages of 1000 units with 50 between them, in a view the width of one page.
    void Build() {
        eng::World::CreationBatch batch(world());
        eng::RectTransform* view = eng::CreateUiObject(world(), "View", canvasRoot);
        view->SetFixed(eng::Vec2{0.5f}, eng::Vec2{kPage, 600.0f});
        view->gameObject().AddComponent<eng::RectMask2D>();
        view->gameObject().AddComponent<eng::UiImage>()->color.a = 0.0f;
        strip = eng::CreateUiObject(world(), "Strip", view);
        strip->anchorMin = eng::Vec2{0.0f, 0.0f};
        strip->anchorMax = eng::Vec2{0.0f, 1.0f};
        strip->pivot = eng::Vec2{0.0f, 0.5f};
        strip->sizeDelta = eng::Vec2{3 * kPage + 100.0f, 0.0f};
        auto* scroll = view->gameObject().AddComponent<UIScrollView>();
        scroll->content = strip;
        scroll->viewport = view;
        scroll->vertical = false;
        swipe = view->gameObject().AddComponent<UIScrollSwipe>();
        swipe->scroll = scroll;
        swipe->pagesRect = strip;
        for (int i = 0; i < 3; ++i) {
            eng::RectTransform* dot = eng::CreateUiObject(world(), "Dot", canvasRoot);
            auto* t = dot->gameObject().AddComponent<eng::Toggle>();
            t->isOn = false;
            dots.push_back(t);
            swipe->pages.push_back({-(kPage + 50.0f) * static_cast<float>(i), eng::WeakRef<eng::Toggle>(t)});
        }
    }
    void Drag(float dx, int frames) {
        eng::ScriptedPointer pointer(*input);
        const float x0 = dx < 0 ? 900.0f : 180.0f;
        pointer.At(time().frameCount() + 1).DragPathAndRelease({{x0, 960.0f}, {x0 + dx, 960.0f}}, frames);
        Frames(frames + 20);
    }
};

TEST_F(ScrollSwipe, ShownItGoesToTheFirstPageAfterTheLayoutAndAFlickOrASlowDragPicksThePage) {
    eng::log::Capture capture;
    Build();
    strip->anchoredPosition.x = -700.0f;  // left somewhere by an earlier visit
    Frames(2);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, -700.0f) << "it waits for three frames' layout";
    Frames(2);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, 0.0f);
    EXPECT_EQ(swipe->currentPage, 0);
    EXPECT_TRUE(dots[0]->isOn);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "yes"));

    Drag(-150.0f, 4);  // a flick
    EXPECT_EQ(swipe->currentPage, 1);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, swipe->pages[1].pagePosition);
    EXPECT_TRUE(dots[1]->isOn);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "yes2"));

    Drag(-400.0f, 80);  // slow: settles on the nearest page, still this one
    EXPECT_EQ(swipe->currentPage, 1);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, swipe->pages[1].pagePosition);
    Drag(-700.0f, 120);  // slow but past the middle: the next page is nearer
    EXPECT_EQ(swipe->currentPage, 2);
    EXPECT_FLOAT_EQ(strip->anchoredPosition.x, swipe->pages[2].pagePosition);

    // While it is running, drags are left to the scroll view alone.
    swipe->isRunning = true;
    Drag(200.0f, 4);
    EXPECT_EQ(swipe->currentPage, 2);
    EXPECT_EQ(swipe->swipe, -1);
}

TEST_F(ShopTest, TogglesShowOneTabOnRaiseTheSwitchAndTheMarkersCallForAttention) {
    UIToggles* toggles = nullptr;
    eng::RectTransform* marker = nullptr;
    std::vector<int> switched;
    {
        eng::World::CreationBatch batch(world());
        eng::RectTransform* row = eng::CreateUiObject(world(), "Tabs", canvasRoot);
        toggles = row->gameObject().AddComponent<UIToggles>();
        for (int i = 0; i < 3; ++i) {
            toggles->activeToggle.emplace_back(&eng::CreateUiObject(world(), "On", row)->gameObject());
            toggles->notActiveToggle.emplace_back(&eng::CreateUiObject(world(), "Off", row)->gameObject());
        }
        marker = eng::CreateUiObject(world(), "News", row);
        toggles->togglesNotifications.emplace_back(marker);
    }
    toggles->OnSwitch.Subscribe([&](int i) { switched.push_back(i); });
    Frames(1);
    ASSERT_EQ(switched, std::vector<int>{0}) << "tab 0 when first shown";
    toggles->SwitchToggle(2);
    EXPECT_EQ(toggles->current, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(toggles->activeToggle[i]->activeSelf(), i == 2) << i;
        EXPECT_EQ(toggles->notActiveToggle[i]->activeSelf(), i != 2) << i;
    }
    EXPECT_EQ(switched.back(), 2);
    Frames(18);  // 0.3 s: the marker at the top of its bob
    EXPECT_NEAR(marker->anchoredPosition.y, 5.0f, 0.5f);
    EXPECT_NEAR(marker->transform().localScale().x, 1.1f, 0.02f);
    Frames(18);
    EXPECT_NEAR(marker->anchoredPosition.y, 0.0f, 0.5f) << "and back, forever";
}

}  // namespace
