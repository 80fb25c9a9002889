// The advertisement card drawn through the real GL path (SDL's offscreen driver on Mesa's software
// rasteriser) on a portrait phone screen and a landscape window: the panel, its white lettering inside each
// label's rectangle, the red close button with its white cross, and the dimmed game around it. Checks are
// properties of the frame, never golden images. SLOWSHOT_RENDER_TEST_OUT=<folder> keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AdsTestSupport.h"
#include "ads/AdvertisingTags.h"
#include "core/ContentRegistration.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {

using namespace ads_test;
using Core::Advertisement::AdvertisingAdapter;

// Renders the card into real frames and judges it by counting coloured pixels. SetUp creates the
// offscreen window, the renderer on its GL context and a UI of the same size. A test then opens a
// card through the adapter, and Draw runs one frame and copies its pixels into `frame`, which At
// and Count read; nothing can be counted before Draw. The panel, cross and bar thresholds are
// shares of a rectangle's area, so they hold on both screen sizes.
struct Rgb {
    int r, g, b;
};

// The name ends up in the test's name and in the saved picture's file name, so it must be letters,
// digits and underscores only.
struct PictureScreen {
    const char* name;
    int width, height;
};

class CardPicture : public AdsTest, public ::testing::WithParamInterface<PictureScreen> {
protected:
    std::unique_ptr<eng::Window> window;
    eng::Renderer* renderer = nullptr;
    eng::Image frame;

    void SetUp() override {
        AdsTest::SetUp();
        RegisterIcons(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());  // the card's video and cross
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the window is created, because SDL reads it when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = GetParam().width;
        o.height = GetParam().height;
        window = eng::Window::Create(o);
        ASSERT_NE(window, nullptr) << "no offscreen GL context";
        // The GL context must be current on this thread before InitGraphics makes its GL calls.
        window->MakeCurrent();
        renderer = &engine.AddModule<eng::Renderer>(engine);
        ASSERT_TRUE(renderer->InitGraphics());
        int w = 0, h = 0;
        // Renderer and UI both take the drawable's real size, not the requested one. They must
        // agree, since the tests use UI rectangles as pixel positions in the frame.
        window->GetDrawableSize(w, h);
        renderer->SetDrawableSize(w, h);
        ui->SetScreenSize(w, h, 1.0f);
        eng::UiSystem* u = ui;
        renderer->SetOverlaySource([u] { return &u->drawList(); });
    }
    void TearDown() override {
        // The GL resources go while the window and its context still exist. The renderer is null
        // when SetUp stopped at the window assertion.
        if (renderer) renderer->ShutdownGraphics();
        window.reset();
        eng::Screen::ResetToDefault();
    }

    void Draw(const std::string& picture) {
        Frames(1);
        frame = renderer->ReadPixels();
        if (const char* out = std::getenv("SLOWSHOT_RENDER_TEST_OUT"))
            eng::SavePng(frame,
                         (std::filesystem::path(out) / (picture + "_" + GetParam().name + ".png")).string());
    }
    // Four bytes per pixel, row after row: in a frame 540 wide, pixel (10, 2) starts at byte (2 *
    // 540 + 10) * 4 = 4360. There is no range check here; Count clips its box first.
    Rgb At(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    }
    // Pixels of the box (top-left pixels) that pass `test`.
    template <class Test>
    int Count(const eng::ClipRectF& box, Test test) const {
        int n = 0;
        // Edges are cut to whole pixels, and the right and bottom ones are exclusive: x 10.6 with
        // width 4 covers columns 10 to 13. A box wholly outside the frame counts 0.
        for (int y = std::max(0, int(box.y)); y < std::min(frame.height, int(box.y + box.height)); ++y)
            for (int x = std::max(0, int(box.x)); x < std::min(frame.width, int(box.x + box.width)); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    static bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    // Blue must lead red by more than 60, so white lettering, bright in all channels, does not
    // count as panel.
    static bool PanelBlue(Rgb c) { return c.b > 150 && c.b > c.r + 60; }
    static bool Red(Rgb c) { return c.r > 170 && c.g < 110 && c.b < 110; }
    static eng::ClipRectF Bounds(const eng::Component& c) {
        return c.GetComponent<eng::RectTransform>()->ScreenBounds();
    }
};

TEST_P(CardPicture, ShowsItsLabelsCloseButtonAndPanelOverTheDimmedGame) {
    SetPlacement("bonus_level_multiplier", Counting(5.0f));
    InitKit();
    MakeAdvertising(world());
    AdvertisingAdapter::ShowRewardedAd([](bool) {}, "bonus_level_multiplier");
    ASSERT_NE(card(), nullptr);
    Draw("ad_card_rewarded");
    ASSERT_EQ(frame.width, GetParam().width);

    const eng::ClipRectF panel = Bounds(*card()->panel()->GetComponent<eng::RectTransform>());
    EXPECT_GT(Count(panel, PanelBlue), panel.width * panel.height * 0.5f) << "the panel is drawn";
    EXPECT_LT(Count({0, 0, 8, 8}, [](Rgb c) { return c.r + c.g + c.b < 60; }), 65) << "the game is dimmed";
    // The corner box holds 64 pixels; a single one with a channel sum of 60 or more fails this.
    EXPECT_EQ(Count({0, 0, 8, 8}, [](Rgb c) { return c.r + c.g + c.b >= 60; }), 0) << "the game is dimmed";

    for (eng::Text* t : card()->root()->GetComponentsInChildren<eng::Text>(false)) {
        const eng::ClipRectF box = Bounds(*t);
        EXPECT_GT(Count(box, White), 20)
            << t->gameObject().name() << " \"" << t->text << "\" shows no lettering";
        // No letter outside its rectangle: a band just above and below it holds panel colour only.
        const eng::ClipRectF above{box.x, box.y - 3, box.width, 2},
            below{box.x, box.y + box.height + 1, box.width, 2};
        // Each band is 2 pixels high and stays 1 pixel away from the rectangle, so a soft letter
        // edge on the border itself is not taken for a spill.
        EXPECT_EQ(Count(above, White) + Count(below, White), 0) << t->text << " spills out of its rectangle";
    }
    const eng::ClipRectF close = Bounds(*card()->closeButton());
    EXPECT_GT(Count(close, White), close.width * close.height * 0.3f) << "the close button stands out white";
    EXPECT_GT(Count(close, Red), close.width * close.height * 0.05f) << "its red cross is drawn";
}

TEST_P(CardPicture, TheCountdownBarFillsAsTheInterstitialRuns) {
    SetPlacement(Core::Advertisement::AdvertisingTags::InterstitialLevelFailed, Counting(4.0f));
    InitKit();
    MakeAdvertising(world());
    AdvertisingAdapter::ShowInterstitialAd(Core::Advertisement::AdvertisingTags::InterstitialLevelFailed,
                                           nullptr);
    // One of four seconds gives a progress of 0.25; the tolerance below takes in the extra frame
    // that Draw runs and the rounding of the bar's edges.
    RealSeconds(1.0);
    Draw("ad_card_interstitial");
    eng::RectTransform* track = nullptr;
    // The track is found by its object's name. Its rectangle is the full length of the bar, so the
    // yellow share of it equals the progress.
    for (eng::RectTransform* r : card()->panel()->GetComponentsInChildren<eng::RectTransform>(false))
        if (r->gameObject().name() == "Progress") track = r;
    ASSERT_NE(track, nullptr);
    const eng::ClipRectF bar = track->ScreenBounds();
    auto yellow = [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 120; };
    const float filled = float(Count(bar, yellow)) / (bar.width * bar.height);
    EXPECT_NEAR(filled, 0.25f, 0.06f) << "a quarter of the 4 s has run";
    // With a quarter filled, the first fifth must be nearly all yellow. A bar growing from the
    // right or from the middle would leave this part empty.
    const eng::ClipRectF leftQuarter{bar.x, bar.y, bar.width * 0.2f, bar.height};
    EXPECT_GT(Count(leftQuarter, yellow), leftQuarter.width * leftQuarter.height * 0.8f)
        << "it fills from the left";
}

INSTANTIATE_TEST_SUITE_P(Screens, CardPicture,
                         ::testing::Values(PictureScreen{"Portrait540x960", 540, 960},
                                           PictureScreen{"Landscape1280x720", 1280, 720}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
