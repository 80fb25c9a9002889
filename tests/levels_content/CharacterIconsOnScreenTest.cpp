// The icons above characters, seen in real frames of a shipped level: the autoplay bot plays level 4 (a
// hostage in the first room) headless while the game draws through SDL's offscreen driver (Mesa's software
// rasteriser), on a phone-shaped portrait screen and on a landscape one.
//
// A frame with the icon is compared with the same moment drawn again with the icon's picture switched off:
// the pixels of the icon's colours that only the first picture has are the icon. They must be there in
// number, above the character's head, and nowhere else; a later frame shows them at the same place relative
// to the character as it moves on screen. Checks are tolerances on those pixels, never golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/AutoplayBot.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "app/OneLevel.h"
#include "characters/Character.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "characters/Ragdoll.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "levels/IdleStage.h"
#include "levels/StageManager.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"
#include "ui/PopupBase.h"
#include "ui/UIManager.h"
#include "ui/UIPopups.h"
#include "ui/UIShop.h"

namespace {

using app::OneLevel;

struct Rgb {
    int r, g, b;
};
using Palette = std::function<bool(Rgb)>;

// The body colours of the two icons (the code-drawn "help" and "surprise" bubbles), sheen included.
bool HelpBubbleWhite(Rgb c) {
    return c.r > 225 && c.g > 225 && c.b > 225;
}
bool SurpriseBubbleYellow(Rgb c) {
    return c.r > 215 && c.g > 170 && c.b < 160 && c.r - c.b > 90;
}

struct ScreenShape {
    const char* name;
    int width, height;
};

struct IconPixels {
    int count = 0;          // pixels of the icon's colours in the frame with the icon only
    int insideBox = 0;      // of those, inside the box the icon should cover
    eng::Vec2 centroid{0};  // their mean position (top-left pixels)
};

class CharacterIconsOnScreen : public ::testing::TestWithParam<ScreenShape> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const ScreenShape s = GetParam();
        eng::WindowOptions o;
        o.headless = true;
        o.width = s.width;
        o.height = s.height;
        window = eng::Window::Create(o);
        ASSERT_NE(window, nullptr) << "no offscreen GL context";
        window->MakeCurrent();

        engine = app_tests::CreateHeadlessGame(dir / "store.db");
        session = &engine->AddModule<app::HeadlessSession>(*engine, &events, 0);
        renderer = &engine->AddModule<eng::Renderer>(*engine);
        ASSERT_TRUE(renderer->InitGraphics());
        int w = 0, h = 0;
        window->GetDrawableSize(w, h);
        ASSERT_EQ(w, s.width);
        ASSERT_EQ(h, s.height);
        renderer->SetDrawableSize(w, h);
        auto* ui = engine->GetModule<eng::UiSystem>();
        ui->SetScreenSize(w, h, 1.0f);
        engine->GetModule<eng::Input>()->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        renderer->SetOverlaySource([ui] { return &ui->drawList(); });
        renderer->SetDrawing(false);

        engine->AddModule<OneLevel>(*engine, "levels/level_04");
        engine->scenes().LoadScene(User::kGameSceneIndex);
        engine->RunFrames(2);
        GivePlayerWithoutShop();
        engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                            app::AutoplayBot::Aim::Win);
    }

    void TearDown() override {
        if (HasFailure()) ADD_FAILURE() << "event log:\n" << events.str();
        if (renderer) renderer->ShutdownGraphics();
        engine.reset();
        window.reset();
        eng::Screen::ResetToDefault();
        app_tests::ForgetGame();
    }

    void GivePlayerWithoutShop() {
        if (Player::instance || engine->world().FindObjectOfType<UIShop>(true)) return;
        IdleStage* idle = engine->world().FindObjectOfType<IdleStage>();
        eng::Assets* assets = engine->GetModule<eng::Assets>();
        ASSERT_NE(idle, nullptr);
        auto character = assets->Load<eng::Template>("player/gunner_default");
        ASSERT_NE(character, nullptr);
        PlayerGunner* gunner = idle->SpawnPlayer(*character);
        ASSERT_NE(gunner, nullptr);
        eng::GameObject* gunObject = assets->Instantiate("player/gun_pistol");
        Gun* gun = gunObject ? gunObject->GetComponentInChildren<Gun>(true) : nullptr;
        ASSERT_NE(gun, nullptr);
        gunner->WearGun(gun);
    }

    // The live icon popup shown for a character of class C (its data names the character as the parent),
    // once it has faded in.
    template <class C>
    IconPopup* ShownIconOver(C*& character) {
        auto* popups = UIManager::GetModule<Core::UIPopups>();
        if (!popups) return nullptr;
        for (auto& p : popups->activePopups) {
            auto* icon = dynamic_cast<IconPopup*>(p.get());
            eng::Transform* parent = icon ? icon->data().parent.get() : nullptr;
            C* c = parent ? parent->gameObject().GetComponent<C>() : nullptr;
            if (!c || !icon->data().worldPosition || !icon->sprite || !icon->group ||
                icon->group->alpha < 0.99f)
                continue;
            character = c;
            return icon;
        }
        return nullptr;
    }

    template <class C>
    IconPopup* PlayUntilIconOver(C*& character, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (IconPopup* icon = ShownIconOver<C>(character)) return icon;
            engine->Tick();
        }
        return nullptr;
    }

    // Steps one frame and draws it.
    eng::Image DrawFrame(const char* saveAs = nullptr) {
        renderer->SetDrawing(true);
        engine->Tick();
        renderer->Finish();
        renderer->SetDrawing(false);
        eng::Image img = renderer->ReadPixels();
        if (const char* out = std::getenv("SLOWSHOT_ICON_SHOTS_DIR"); out && saveAs)
            eng::SavePng(img, std::string(out) + "/" + GetParam().name + "_" + saveAs + ".png");
        return img;
    }

    // The same moment drawn again (no frame stepped) with `graphic` switched off.
    eng::Image DrawAgainWithout(eng::Graphic& graphic) {
        auto* ui = engine->GetModule<eng::UiSystem>();
        graphic.SetEnabled(false);
        ui->Layout();
        ui->BuildDrawList();
        renderer->SetDrawing(true);
        renderer->Render();
        renderer->Finish();
        renderer->SetDrawing(false);
        eng::Image img = renderer->ReadPixels();
        graphic.SetEnabled(true);
        ui->Layout();
        ui->BuildDrawList();
        return img;
    }

    static Rgb At(const eng::Image& img, int x, int y) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
        return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
    }

    // The pixels of the palette that `with` has and `without` lacks; `box` is where the icon should be.
    static IconPixels Difference(const eng::Image& with, const eng::Image& without, const Palette& palette,
                                 const eng::ClipRectF& box) {
        IconPixels out;
        double sx = 0, sy = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                if (!palette(At(with, x, y)) || palette(At(without, x, y))) continue;
                ++out.count;
                sx += x;
                sy += y;
                if (box.Contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}))
                    ++out.insideBox;
            }
        if (out.count > 0)
            out.centroid = {static_cast<float>(sx / out.count), static_cast<float>(sy / out.count)};
        return out;
    }

    // A world point on the drawn image (top-left pixels).
    eng::Vec2 OnImage(const eng::Vec3& world) const {
        const eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        return {s.x, static_cast<float>(GetParam().height) - s.y};
    }
    // The point the icon was asked over, in its character's space (the characters of this room stand still
    // until they are hit, so the pose the icon was asked at is the pose now).
    static eng::Vec3 LocalPoint(IconPopup& icon, const Character& c) {
        return c.transform().InverseTransformPoint(*icon.data().worldPosition);
    }
    static eng::Vec3 Hip(const Character& c) {
        eng::Transform* hip = c.ragdoll ? c.ragdoll->originalHip.get() : nullptr;
        return hip ? hip->position() : c.transform().position() + eng::Vec3{0.0f, 1.0f, 0.0f};
    }

    // Draws the icon's frame and the next one without its picture, and checks what the icon adds: enough of
    // its colour, inside its box only, above the character's head. Returns the icon pixels' centroid relative
    // to where the camera shows the icon's point in that frame, in icon sizes (the icon is sized in the
    // world, so it grows as the camera comes nearer). `local` is the icon's point in the character's space.
    eng::Vec2 ExpectIconAbove(IconPopup& icon, const Character& character, const eng::Vec3& local,
                              const Palette& palette, const char* shot) {
        const eng::Image with = DrawFrame(shot);
        // What the icon covers and where the character is in that frame (the layout of the drawn frame).
        const eng::ClipRectF box = icon.sprite->GetComponent<eng::RectTransform>()->ScreenBounds();
        const eng::Vec2 hip = OnImage(Hip(character));
        const eng::Vec2 head = OnImage(Hip(character) + eng::Vec3{0.0f, 0.9f, 0.0f});
        const eng::Vec2 pointOnImage = OnImage(character.transform().TransformPoint(local));
        const eng::Image without = DrawAgainWithout(*icon.sprite);

        const ScreenShape s = GetParam();
        const float side = std::max(box.width, box.height);
        const float shorter = static_cast<float>(std::min(s.width, s.height));
        EXPECT_GE(side, 0.05f * shorter) << "big enough to read";
        EXPECT_LE(side, 0.22f * shorter) << "small enough to leave the view to the level";

        const IconPixels px = Difference(with, without, palette, box);
        EXPECT_GE(px.count, std::max(200, static_cast<int>(0.15f * side * side)))
            << "the icon's colour is on screen";
        EXPECT_GE(px.insideBox, px.count * 9 / 10) << "and nowhere but where the icon is";
        EXPECT_LT(px.centroid.y, head.y) << "above the head (centroid " << px.centroid.x << ", "
                                         << px.centroid.y << "; head " << head.x << ", " << head.y << ")";
        EXPECT_NEAR(px.centroid.x, hip.x, 0.5f * side) << "over the character";
        return (px.centroid - pointOnImage) / side;
    }

    testing_support::TempDir dir;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Engine> engine;
    eng::Renderer* renderer = nullptr;
    std::ostringstream events;
    app::HeadlessSession* session = nullptr;
};

TEST_P(CharacterIconsOnScreen, AHostageCallsForHelpAndAFrightenedEnemyShowsItsFearAboveTheirHeads) {
    Hostage* hostage = nullptr;
    IconPopup* help = PlayUntilIconOver<Hostage>(hostage, 1200);
    ASSERT_NE(help, nullptr) << "no help icon over a hostage after the first area started";
    ExpectIconAbove(*help, *hostage, LocalPoint(*help, *hostage), HelpBubbleWhite, "help");

    // The bot's bullet flies at the enemies: the first one it is about to reach shows its fear.
    Enemy* enemy = nullptr;
    IconPopup* fear = PlayUntilIconOver<Enemy>(enemy, 2400);
    ASSERT_NE(fear, nullptr) << "no fear icon over an enemy during the first shot";
    const eng::Vec2 hipBefore = OnImage(Hip(*enemy));
    const eng::Vec3 local = LocalPoint(*fear, *enemy);
    const eng::Vec2 offsetBefore = ExpectIconAbove(*fear, *enemy, local, SurpriseBubbleYellow, "fear");

    // Some frames on, the camera has flown on behind the bullet and the enemy is elsewhere on screen: the
    // icon is still over it, at the same place relative to it.
    const eng::WeakRef<IconPopup> fearLater(fear);
    const eng::WeakRef<Enemy> enemyLater(enemy);
    engine->RunFrames(12);
    ASSERT_TRUE(fearLater && !fearLater->closing()) << "the icon lives 0.75 s of real time";
    ASSERT_TRUE(enemyLater && enemy->gameObject().activeInHierarchy()) << "the bullet has not reached it yet";
    const eng::Vec2 hipAfter = OnImage(Hip(*enemy));
    const eng::Vec2 offsetAfter = ExpectIconAbove(*fear, *enemy, local, SurpriseBubbleYellow, "fear_later");
    EXPECT_GT(glm::length(hipAfter - hipBefore), 8.0f) << "the enemy moved on screen";
    EXPECT_LT(glm::length(offsetAfter - offsetBefore), 0.06f) << "the icon followed it";
}

INSTANTIATE_TEST_SUITE_P(Screens, CharacterIconsOnScreen,
                         ::testing::Values(ScreenShape{"Portrait", 540, 960},
                                           ScreenShape{"Landscape", 960, 540}),
                         [](const ::testing::TestParamInfo<ScreenShape>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
