// The screens the player sees together — the start screen, the head-up display, the pause menu, the win and
// fail screens, each with the wallet and keys counters of the top-left corner and the debug screen — laid out
// in phone-shaped portrait windows and landscape desktop windows: nothing drawn by one screen lies over a
// button, a label or a picture of another, and every button is what the hit test finds at its centre. The
// shop, open on each tab with a long balance, keeps its title clear of the coin panel. On the start screen,
// which a tap anywhere starts, what looks like a control is one: a word naming where a button leads stands on
// that button, and no picture that is not a control is as large as the controls' icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/Utf8.h"
#include "ui/UIDebug.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIMoneys.h"
#include "ui/UIShop.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

struct Window {
    const char* name;
    int width, height;
};

// What one screen draws at a place of the window.
struct Piece {
    std::string screen, name;
    eng::ClipRectF box;
};

// The screens drawn from the topmost one that dims the whole window (a modal backdrop) on: what lies under
// such a backdrop is out of play.
struct Layer {
    std::vector<eng::GameObject*> screens;
    std::vector<Piece> pieces;
};

constexpr float kVisibleAlpha = 0.02f;
constexpr float kTolerance = 2.0f;  // pixels two pieces may touch by

float GroupAlpha(const eng::Transform* t) {
    float a = 1.0f;
    for (; t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<eng::CanvasGroup>()) a *= g->alpha;
    return a;
}

eng::ClipRectF Box(const eng::RectTransform& rect, eng::Vec2 localMin, eng::Vec2 localMax) {
    const eng::Vec2 a = rect.LocalToScreen(localMin), b = rect.LocalToScreen(localMax);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

bool Overlap(const eng::ClipRectF& a, const eng::ClipRectF& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kTolerance && h > kTolerance;
}

class ScreenComposition : public DirectorTest, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(2);
        const Window w = GetParam();
        engine->GetModule<eng::UiSystem>()->SetScreenSize(w.width, w.height, 1.0f);
        engine->GetModule<eng::Input>()->SetScreenSize(eng::Vec2{float(w.width), float(w.height)});
        // The debug screen too, as the developers play: it must not hide the player's controls either.
        if (auto* debug = Module<UIDebug>()) debug->Show();
        RealSeconds(1.0);  // the opening fade is gone
    }

    // Everything visible that the screens under the interface root draw, images and the glyphs of labels,
    // from the topmost modal backdrop on. The backdrops themselves (anything that fills the window) are not
    // pieces: each screen may dim what lies behind it.
    Layer Top() {
        auto* ui = engine->GetModule<eng::UiSystem>();
        ui->Layout();
        const eng::Vec2 window = ui->screenSize();
        Layer layer;
        for (eng::Transform* child : UIManager::instance->transform().children()) {
            eng::GameObject& screen = child->gameObject();
            if (!screen.activeInHierarchy() || GroupAlpha(child) < kVisibleAlpha) continue;
            std::vector<Piece> own;
            bool backdrop = false;
            for (eng::Graphic* g : screen.GetComponentsInChildren<eng::Graphic>(false)) {
                if (!g->gameObject().activeInHierarchy()) continue;
                auto* rect = g->GetComponent<eng::RectTransform>();
                const float alpha = g->finalColor().a * GroupAlpha(&g->transform());
                if (!rect || alpha < kVisibleAlpha) continue;
                eng::ClipRectF box = rect->ScreenBounds();
                if (auto* text = dynamic_cast<eng::Text*>(g)) {
                    if (text->text.empty()) continue;
                    const eng::TextLayoutResult& layout = text->Rebuild(*rect);
                    if (layout.quads.empty()) continue;
                    eng::Vec2 lo{1e9f}, hi{-1e9f};
                    for (const auto& q : layout.quads) {
                        lo = glm::min(lo, q.min);
                        hi = glm::max(hi, q.max);
                    }
                    const eng::UiRect& r = rect->rect();  // y up; the quads count y down from the top
                    box = Box(*rect, {r.xMin() + lo.x, r.yMax() - hi.y}, {r.xMin() + hi.x, r.yMax() - lo.y});
                } else if (box.width >= window.x * 0.9f && box.height >= window.y * 0.9f) {
                    backdrop = backdrop || alpha >= 0.5f;
                    continue;
                }
                if (box.width <= kTolerance || box.height <= kTolerance) continue;
                own.push_back({screen.name(), g->gameObject().name(), box});
            }
            if (backdrop) layer = {};
            layer.screens.push_back(&screen);
            layer.pieces.insert(layer.pieces.end(), own.begin(), own.end());
        }
        return layer;
    }

    // Pieces of different screens that lie over one another, and buttons the hit test does not find.
    std::string Problems() {
        std::ostringstream out;
        const Layer layer = Top();
        const std::vector<Piece>& pieces = layer.pieces;
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j)
                if (pieces[i].screen != pieces[j].screen && Overlap(pieces[i].box, pieces[j].box))
                    out << pieces[i].screen << "/" << pieces[i].name << " overlaps " << pieces[j].screen
                        << "/" << pieces[j].name << "; ";
        auto* ui = engine->GetModule<eng::UiSystem>();
        const eng::Vec2 window = ui->screenSize();
        for (eng::GameObject* screen : layer.screens) {
            for (eng::Selectable* s : screen->GetComponentsInChildren<eng::Selectable>(false)) {
                auto* rect = s->GetComponent<eng::RectTransform>();
                if (!rect || !s->gameObject().activeInHierarchy() || !s->interactable) continue;
                if (GroupAlpha(&s->transform()) < kVisibleAlpha) continue;
                const eng::ClipRectF r = rect->ScreenBounds();
                if (r.width >= window.x * 0.9f && r.height >= window.y * 0.9f)
                    continue;  // a tap-anywhere area under the screen's own controls
                eng::Graphic* hit = ui->Raycast({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
                bool inside = false;
                for (eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
                    if (&t->gameObject() == &s->gameObject()) inside = true;
                if (!inside)
                    out << screen->name() << "/" << s->gameObject().name() << " is covered by "
                        << (hit ? hit->gameObject().name() : "nothing") << "; ";
            }
        }
        return out.str();
    }

    // What on the start screen looks like a control without being one, or names a control away from it.
    std::string StartScreenLooks() {
        std::ostringstream out;
        auto* ui = engine->GetModule<eng::UiSystem>();
        ui->Layout();
        const eng::Vec2 window = ui->screenSize();
        UIStart* start = Module<UIStart>();
        eng::Button* shop = start->shopButton.get();
        if (!shop) return "the start screen has no shop button; ";
        const eng::ClipRectF shopBox = shop->GetComponent<eng::RectTransform>()->ScreenBounds();
        auto inside = [](const eng::ClipRectF& a, const eng::ClipRectF& box) {
            return a.x >= box.x - kTolerance && a.y >= box.y - kTolerance &&
                   a.x + a.width <= box.x + box.width + kTolerance &&
                   a.y + a.height <= box.y + box.height + kTolerance;
        };
        // The controls' icons: the pictures on the start screen's corner buttons.
        float smallestIcon = 1e9f;
        for (eng::Button* b : {start->settingsButton.get(), shop})
            for (eng::UiImage* icon : b->gameObject().GetComponentsInChildren<eng::UiImage>(false))
                if (icon != b->GetComponent<eng::UiImage>()) {
                    const eng::ClipRectF r = icon->GetComponent<eng::RectTransform>()->ScreenBounds();
                    smallestIcon = std::min(smallestIcon, std::min(r.width, r.height));
                }
        bool shopNamed = false;
        for (eng::Graphic* g :
             UIManager::instance->gameObject().GetComponentsInChildren<eng::Graphic>(false)) {
            if (!g->gameObject().activeInHierarchy() || GroupAlpha(&g->transform()) < kVisibleAlpha) continue;
            if (g->finalColor().a < kVisibleAlpha) continue;
            auto* rect = g->GetComponent<eng::RectTransform>();
            if (!rect) continue;
            const eng::ClipRectF box = rect->ScreenBounds();
            if (box.width >= window.x * 0.9f && box.height >= window.y * 0.9f) continue;  // backdrops
            const eng::Selectable* control = g->gameObject().GetComponentInParent<eng::Selectable>();
            const bool onControl =
                control &&
                !(control->GetComponent<eng::RectTransform>()->ScreenBounds().width >= window.x * 0.9f);
            if (auto* text = dynamic_cast<eng::Text*>(g)) {
                if (text->text != "SHOP") continue;
                if (inside(box, shopBox))
                    shopNamed = true;
                else
                    out << "\"SHOP\" (" << g->gameObject().name() << ") stands away from the shop button; ";
                continue;
            }
            auto* image = dynamic_cast<eng::UiImage*>(g);
            if (!image || onControl || !image->sprite || image->sprite == eng::IconFactory::RoundedPanel())
                continue;
            if (std::min(box.width, box.height) >= smallestIcon * 0.95f)
                out << "the picture " << g->gameObject().name() << " (" << box.width
                    << " px) is as large as a "
                    << "button's icon (" << smallestIcon << " px) but is no button; ";
        }
        if (!shopNamed) out << "the shop button does not say SHOP; ";
        return out.str();
    }

    // The head-up display with everything it can show: five bullets, five passed areas, the replay banner.
    void FullHud() {
        User::instance->RunGame();
        UIGame* hud = Module<UIGame>();
        ASSERT_NE(hud, nullptr);
        hud->SetBulletsCount(5);
        hud->SetSubstagePassed(5, 5);
        hud->ShowReplay();
        RealSeconds(1.0);
        ASSERT_TRUE(Shown<UIGame>());
    }
};

TEST_P(ScreenComposition, TheStartScreenTheHudThePauseMenuAndTheWinScreenKeepClearOfTheCounters) {
    ASSERT_TRUE(Shown<UIStart>());
    Module<UIStart>()->SetUsername("Sharpshooter Maximilian");  // a long name shrinks to fit between them
    EXPECT_EQ(Problems(), "") << "the start screen in " << GetParam().name;
    EXPECT_EQ(StartScreenLooks(), "") << "the start screen in " << GetParam().name;

    FullHud();
    EXPECT_EQ(Problems(), "") << "the head-up display in " << GetParam().name;

    ASSERT_TRUE(Tap(Module<UIGame>()->pauseButton.get())) << "the pause button is where the player touches";
    RealSeconds(1.0);
    ASSERT_TRUE(Shown<UIHome>());
    EXPECT_EQ(Problems(), "") << "the pause menu in " << GetParam().name;
    // Its buttons show what they do: resume a play arrow, restart (the level again) a circular arrow.
    const auto iconOf = [](eng::Button* b) -> eng::SpritePtr {
        for (eng::UiImage* i : b->gameObject().GetComponentsInChildren<eng::UiImage>(false))
            if (i->gameObject().name() == "Icon") return i->sprite;
        return nullptr;
    };
    EXPECT_EQ(iconOf(Module<UIHome>()->resumeButton.get()), eng::IconFactory::Get("play"));
    EXPECT_EQ(iconOf(Module<UIHome>()->homeButton.get()), eng::IconFactory::Get("restart"));
    ASSERT_TRUE(Tap(Module<UIHome>()->resumeButton.get()));
    RealSeconds(0.5);
    ASSERT_FALSE(Shown<UIHome>());

    User::instance->Win();
    ads->CloseInterstitial();
    RealSeconds(2.0);
    ASSERT_TRUE(Shown<UIFinish>());
    EXPECT_FALSE(Shown<UIGame>()) << "the win screen stands alone";
    EXPECT_EQ(Problems(), "") << "the win screen in " << GetParam().name;
}

TEST_P(ScreenComposition, TheFailScreenKeepsClearOfTheCounters) {
    FullHud();
    User::instance->Fail();
    RealSeconds(2.0);
    ASSERT_TRUE(Shown<UIFailed>());
    EXPECT_FALSE(Shown<UIGame>()) << "the fail screen stands alone";
    EXPECT_EQ(Problems(), "") << "the fail screen in " << GetParam().name;
}

TEST_P(ScreenComposition, TheShopKeepsItsTitleClearOfTheCoinPanelOnEveryTab) {
    UserData::instance->moneys = 1234567;  // the longest balance a player is likely to have
    if (auto* moneys = Module<UIMoneys>()) moneys->UpdateMoneyText(false, MoneyType::MainCurrency, 0.0f);
    UIShop* shop = Module<UIShop>();
    ASSERT_NE(shop, nullptr);
    for (size_t c = 0; c < shop->categories.size(); ++c) {
        if (shop->categories[c].disabled) continue;
        shop->OpenCategory(static_cast<int>(c));
        RealSeconds(1.0);
        ASSERT_TRUE(shop->gameObject().activeInHierarchy());
        EXPECT_EQ(Problems(), "") << "the shop's " << shop->categories[c].categoryName << " tab in "
                                  << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenComposition,
                         ::testing::Values(Window{"Phone1080x1920", 1080, 1920},
                                           Window{"Phone720x1280", 720, 1280},
                                           Window{"TallPhone1080x2400", 1080, 2400},
                                           Window{"Desktop1280x720", 1280, 720},
                                           Window{"Desktop1920x1080", 1920, 1080}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
