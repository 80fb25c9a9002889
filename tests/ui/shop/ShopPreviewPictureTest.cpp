// The shipped shop drawn for real (SDL's offscreen driver on Mesa's software rasteriser), in a portrait and
// a landscape window: the preview camera renders the selected gun into its texture and the picture stands in
// the shop between the tabs and the pages; a swipe across the pages brings the next page in. Checks are
// counts of pixels of a kind in a screen box, never golden images. SLOWSHOT_RENDER_TEST_OUT=<folder> saves
// the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/GameShaders.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIEffects.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIPreviewStage.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIScrollView.h"
#include "ui/UIShop.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"

namespace {

struct Rgb {
    int r, g, b;
};

struct WindowSize {
    const char* name;
    int width, height;
};

class ShopPicture : public meta_test::MetaTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    std::unique_ptr<eng::Window> window;
    eng::Renderer* renderer = nullptr;
    eng::Image frame;
    UIShop* shop = nullptr;
    int w = 0, h = 0;

    void SetUp() override {
        MetaTest::SetUp();
        RegisterGameShaders();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = GetParam().width;
        o.height = GetParam().height;
        window = eng::Window::Create(o);
        ASSERT_NE(window, nullptr) << "no offscreen GL context";
        window->MakeCurrent();
        renderer = &engine.AddModule<eng::Renderer>(engine);
        ASSERT_TRUE(renderer->InitGraphics());
        window->GetDrawableSize(w, h);
        renderer->SetDrawableSize(w, h);
        ui->SetScreenSize(w, h, 1.0f);
        input->SetScreenSize(eng::Vec2{static_cast<float>(w), static_cast<float>(h)});
        eng::UiSystem* u = ui;
        renderer->SetOverlaySource([u] { return &u->drawList(); });

        // The game's canvas: the portrait reference kept whole, a landscape window adding width.
        canvasRoot->GetComponent<eng::Canvas>()->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
        ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
        shop = Place<UIShop>("shop/screens/shop");
        ASSERT_NE(shop, nullptr);
        shop->currencyInterface = &wallet;
        shop->PreloadAllCategories(1);
    }
    void TearDown() override {
        if (renderer) renderer->ShutdownGraphics();
        window.reset();
        eng::Screen::ResetToDefault();
        MetaTest::TearDown();
    }

    void Draw(const std::string& picture) {
        Frames(1);
        frame = renderer->ReadPixels();
        if (const char* out = std::getenv("SLOWSHOT_RENDER_TEST_OUT"))
            eng::SavePng(
                frame,
                (std::filesystem::path(out) / ("shop_" + picture + "_" + GetParam().name + ".png")).string());
    }
    Rgb At(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    }
    template <class Test>
    int Count(const eng::ClipRectF& box, Test test) const {
        int n = 0;
        for (int y = std::max(0, int(box.y)); y < std::min(frame.height, int(box.y + box.height)); ++y)
            for (int x = std::max(0, int(box.x)); x < std::min(frame.width, int(box.x + box.width)); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    // The gun's lit grey, which nothing else of the shop around the preview has (its backdrop is blue).
    static bool Grey(Rgb c) {
        return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 16 && c.r > 25 && c.r < 200;
    }
    // The "SPECIAL" page's band (#8E44AD), on the second page of the weapons only.
    static bool Purple(Rgb c) { return c.r > 110 && c.b > 130 && c.g < 100; }
    static eng::ClipRectF Bounds(const eng::Component& c) {
        return c.GetComponent<eng::RectTransform>()->ScreenBounds();
    }
};

TEST_P(ShopPicture, ThePreviewCameraDrawsTheGunIntoTheShopAndASwipeBringsTheNextPage) {
    shop->OpenCategory(0);
    Frames(40);
    UIPreviewStage* stage = shop->previewStage.get();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(shop->previewsHandler->currentPreview.get(), nullptr) << "the selected gun is previewed";
    EXPECT_EQ(shop->previewsHandler->currentPreview->name(), "gun_pistol_preview");
    Draw("weapons");
    ASSERT_EQ(frame.width, w);

    // The camera drew into its texture: the gun, on a clear background, in the picture's shape.
    const eng::RenderTexture& texture = *stage->texture();
    ASSERT_GT(texture.renderCount, 0u);
    const eng::Image& picture = *texture.image;
    int opaque = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4) opaque += picture.rgba[i] > 128 ? 1 : 0;
    const int area = picture.width * picture.height;
    EXPECT_GT(opaque, area / 20) << "the gun fills part of the picture";
    EXPECT_LT(opaque, area / 2) << "around it the picture is clear";
    const eng::ClipRectF box = Bounds(*stage);
    EXPECT_NEAR(static_cast<float>(picture.width) / picture.height, box.width / box.height, 0.05f);

    // The shop shows it between the tabs and the pages; nothing of that grey lies outside the picture's box.
    EXPECT_TRUE(stage->showing());
    const int inBox = Count(box, Grey);
    EXPECT_GT(inBox, static_cast<int>(box.width * box.height) / 40) << "the gun's pixels in the shop";
    const eng::ClipRectF pages = Bounds(*shop->scroll);
    EXPECT_EQ(Count(pages, Purple), 0) << "the second page is out of view";

    // A quick swipe across the pages, right to left, as a finger would.
    eng::ScriptedPointer finger(*input);
    const float y = static_cast<float>(h) - (pages.y + pages.height * 0.5f);
    finger.At(time().frameCount() + 1)
        .DragPathAndRelease({{pages.x + pages.width * 0.8f, y}, {pages.x + pages.width * 0.3f, y}}, 5);
    Frames(40);
    EXPECT_EQ(shop->currentPage, 1);
    Draw("weapons_swiped");
    EXPECT_GT(Count(pages, Purple), 1000) << "the SPECIAL page's band is in view";
    EXPECT_GT(Count(box, Grey), inBox / 4) << "the preview stays";
}

INSTANTIATE_TEST_SUITE_P(Windows, ShopPicture,
                         ::testing::Values(WindowSize{"Portrait", 540, 960},
                                           WindowSize{"Landscape", 960, 540}),
                         [](const ::testing::TestParamInfo<WindowSize>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

namespace {

TEST_P(ShopPicture, TheSkinGiftShowsItsGunTurningInPlaceOfItsIcon) {
    UIGiveSkin* gift = Place<UIGiveSkin>("shop/screens/give_skin");
    ASSERT_NE(gift, nullptr);
    ISkin* rifle = shop->GetItemSlot("gun_rifle")->item.get();
    gift->EnableGift({rifle});
    Frames(90);  // the preview grows in over 1.15 s
    Draw("gift");
    UIPreviewStage* stage = gift->previewsHandler->GetComponent<UIPreviewStage>();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->showing());
    EXPECT_FALSE(gift->skinIcon->gameObject().activeSelf()) << "the flat icon steps aside";
    const eng::ClipRectF box = Bounds(*stage);
    EXPECT_GT(Count(box, Grey), static_cast<int>(box.width * box.height) / 40) << "the rifle's pixels";
}

}  // namespace
