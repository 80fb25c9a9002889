// The shipped start and game scenes, played headless through the game's own engine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "ads/AdvertisingAdapter.h"
#include "ads/EventsHandler.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "core/AudioHandler.h"
#include "core/Database.h"
#include "core/DifficultyManager.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/Names.h"
#include "core/PoolManager.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "levels/IdleStage.h"
#include "levels/StageManager.h"
#include "shooting/CameraManager.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TimeManager.h"
#include "shooting/UserInput.h"
#include "support/EngineTest.h"
#include "ui/UIGame.h"
#include "ui/UIManager.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Plays the shipped start scene (build index 0) and game scene (build index 1) in a headless
// engine and checks what a player would meet: the loading bar, the hub and its singletons, a
// restart, and the click that starts a level. The tests load a scene, step the engine with Tick or
// RunFrames, then read the result through the class-wide instances, the world or the UI modules.
// The engine saves into a store in the fixture's own temporary directory, so no test starts with
// another's progress. TearDown must destroy the engine before ForgetGame clears the class-wide
// pointers, as ForgetGame expects the engine to be gone.
class ShippedScenes : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;

    void SetUp() override { engine = app_tests::CreateHeadlessGame((dir / "store.db")); }
    void TearDown() override {
        engine.reset();
        app_tests::ForgetGame();
    }
};

TEST_F(ShippedScenes, TheLoadingBarFillsForAtLeastASecondThenTheGameSceneStartsItsHub) {
    // Opened before the scene loads, so the messages of loading both scenes are in it for the
    // check at the end.
    eng::log::Capture capture;
    engine->scenes().LoadScene(0);
    engine->Tick();
    Loading* loading = engine->world().FindObjectOfType<Loading>();
    ASSERT_NE(loading, nullptr);
    eng::Slider* bar = loading->loadingBar.get();
    ASSERT_NE(bar, nullptr) << "the bar is wired in the scene data";

    float last = 0.0f;
    int frames = 0;
    // The `loading` pointer belongs to scene 0, so the build index is tested before each use of
    // it. The limit of 600 frames turns a load that never finishes into a failed assertion below
    // instead of an endless loop.
    while (engine->scenes().activeBuildIndex() == 0 && frames < 600) {
        // Fetched anew each round instead of reusing `bar`, so a bar that is gone is skipped and
        // not read through an old pointer.
        if (eng::Slider* b = loading->loadingBar.get()) {
            EXPECT_GE(b->value, last) << "the bar never goes back";
            last = b->value;
        }
        engine->Tick();
        ++frames;
    }
    ASSERT_EQ(engine->scenes().activeBuildIndex(), 1);
    // The clock runs from the engine's start, not from the bar's first frame, so this is a lower
    // bound on the whole wait.
    EXPECT_GE(engine->time().realtimeSinceStartup(), 1.0) << "the bar takes at least one second";

    engine->Tick();  // the hub's first frame
    ASSERT_NE(User::instance, nullptr);
    EXPECT_TRUE(User::instance->dataLoaded());
    EXPECT_TRUE(User::gameLoaded);
    EXPECT_EQ(engine->targetFrameRate(), 60);
    EXPECT_NE(UserData::instance, nullptr);
    EXPECT_NE(StageManager::instance.get(), nullptr);
    ASSERT_NE(AudioHandler::instance, nullptr);
    EXPECT_TRUE(AudioHandler::instance->gameObject().persistent()) << "the sound service outlives the scene";
    // Every type and reference in the scene data resolves (the level list itself is content still to come).
    for (const auto& line : capture.lines()) {
        // Warnings and plain messages are passed over; an error is accepted only if its text
        // mentions the pack list.
        if (line.level != eng::log::Level::Error) continue;
        EXPECT_NE(line.text.find("pack list"), std::string::npos) << line.text;
    }
}

TEST_F(ShippedScenes, ARestartReloadsTheGameSceneWithAFreshHubAndKeepsTheSavedWallet) {
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_NE(UserData::instance, nullptr);
    UserData::instance->AddMoneys(120, false, MoneyType::MainCurrency, 0.0f);
    // A weak reference turns false when its object is destroyed. Comparing raw pointers would not
    // prove that the hub is new, since a new object can be placed at the old address.
    eng::WeakRef<User> first(User::instance);
    first->Restart();
    engine->RunFrames(2);
    ASSERT_NE(User::instance, nullptr);
    EXPECT_FALSE(first) << "the old hub went with its scene";
    // Read through the class-wide pointer again, after the reload. The store began empty in this
    // test, so the balance must be exactly the 120 added before the restart.
    EXPECT_EQ(UserData::instance->GetMoneys(false, MoneyType::MainCurrency), 120);
}

// The game scene's objects are created in the order the scene lists them (the engine creates a template's
// objects in order): the hub first, so its instance exists before anything subscribes to it, then the
// director, whose handlers therefore run first on every hub event, then every other singleton of a level;
// once loaded, each is registered as the one instance.
TEST_F(ShippedScenes, TheGameSceneCreatesTheHubFirstThenTheDirectorThenEverySingleton) {
    // Where the scene lists each component type: the position of the object (pre-order) that carries it.
    std::ifstream in(std::filesystem::path(SLOWSHOT_ASSETS_DIR) / "scenes/game.json");
    // The scene file may hold comments, which plain JSON forbids, so the parser is told to skip
    // them. A syntax error throws and so fails the test.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
    std::vector<std::string> order;  // component types, in creation order
    // Pre-order walk: an object's own components come first, then its template, then its children.
    // It is a std::function because a lambda cannot call itself by name.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        for (const auto& c : node.value("components", nlohmann::json::array()))
            order.push_back(c.value("type", ""));
        // A template is noted as one entry with a prefix, such as "template:ui/ui_root"; the
        // components inside it are not listed.
        if (node.contains("template")) order.push_back("template:" + node["template"].get<std::string>());
        for (const auto& child : node.value("children", nlohmann::json::array())) walk(child);
    };
    walk(scene);
    // Gives the index of the first entry of that type, or -1 if the scene has none. The index
    // counts components and template entries, not objects.
    auto position = [&](const std::string& type) {
        auto it = std::find(order.begin(), order.end(), type);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    };
    ASSERT_EQ(position("User"), 0) << "the hub is the scene's first component";
    EXPECT_EQ(position("GameManager"), 2) << "the director follows the hub (and its time scale service)";
    EXPECT_EQ(position("TimeManager"), 1);
    // The director sits at index 2, so a missing type, at -1, fails the same comparison as one
    // that is listed too early.
    for (const char* type :
         {"Database", "DifficultyManager", "Names", "PoolManager", "UserData", "StageManager", "AudioHandler",
          "AdvertisingAdapter", "EventsHandler", "CameraManager", "IdleStage", "template:ui/ui_root"})
        EXPECT_GT(position(type), position("GameManager"))
            << type << " is missing or created before the director";

    // From here the running world is checked, where the part above checked the scene file alone.
    eng::log::Capture quiet;
    engine->scenes().LoadScene(1);
    engine->Tick();
    eng::World& w = engine->world();
    ASSERT_NE(User::instance, nullptr);
    EXPECT_EQ(User::instance, w.FindObjectOfType<User>());
    EXPECT_EQ(GameManager::instance, w.FindObjectOfType<GameManager>());
    EXPECT_EQ(TimeManager::instance, w.FindObjectOfType<TimeManager>());
    ASSERT_NE(w.FindObjectOfType<UserInput>(), nullptr);
    EXPECT_EQ(User::instance->userInput.get(), w.FindObjectOfType<UserInput>())
        << "the hub's reference to the touch input, bound by the input's registration";
    EXPECT_EQ(Database::instance, w.FindObjectOfType<Database>());
    EXPECT_EQ(DifficultyManager::instance, w.FindObjectOfType<DifficultyManager>());
    EXPECT_NE(w.FindObjectOfType<Names>(), nullptr);
    EXPECT_EQ(PoolManager::instance, w.FindObjectOfType<PoolManager>());
    EXPECT_EQ(UserData::instance, w.FindObjectOfType<UserData>());
    EXPECT_EQ(StageManager::instance.get(), w.FindObjectOfType<StageManager>());
    EXPECT_EQ(AudioHandler::instance, w.FindObjectOfType<AudioHandler>());
    EXPECT_EQ(Core::Advertisement::AdvertisingAdapter::instance,
              w.FindObjectOfType<Core::Advertisement::AdvertisingAdapter>());
    EXPECT_NE(w.FindObjectOfType<EventsHandler>(), nullptr);
    EXPECT_EQ(CameraManager::instance, w.FindObjectOfType<CameraManager>());
    EXPECT_NE(w.FindObjectOfType<IdleStage>(), nullptr);
    EXPECT_EQ(UIManager::instance, w.FindObjectOfType<UIManager>());
}

// What a player sees on a desktop: the loading bar, then the idle stage showing the selected character
// under the start screen, where nothing happens until a click on the play control starts the level.
TEST_F(ShippedScenes, AfterTheLoadingBarTheIdleStageShowsTheSelectedCharacterAndAClickStartsTheLevel) {
    eng::log::Capture quiet;
    engine->scenes().LoadScene(0);
    UIStart* start = nullptr;
    // The start screen belongs to the second scene, so it is looked up afresh each frame, with a
    // null check for the frames before the UI exists.
    for (int i = 0; i < 600 && !start; ++i) {
        engine->Tick();
        if (UIStart* s = UIManager::GetModule<UIStart>(); s && s->isShown()) start = s;
    }
    ASSERT_NE(start, nullptr) << "the start screen never came up";
    EXPECT_EQ(engine->scenes().activeBuildIndex(), 1);

    IdleStage* idle = engine->world().FindObjectOfType<IdleStage>();
    ASSERT_NE(idle, nullptr);
    PlayerGunner* shown = idle->currentPlayer.get();
    ASSERT_NE(shown, nullptr) << "the idle stage shows no character";
    EXPECT_TRUE(shown->gameObject().activeInHierarchy());
    ASSERT_NE(idle->spawnPoint.get(), nullptr);
    // Compared by distance with a small tolerance, because positions are floats and need not match
    // exactly.
    EXPECT_LT(glm::length(shown->transform().position() - idle->spawnPoint->position()), 0.05f);
    UIShop* shop = UIManager::GetModule<UIShop>();
    ASSERT_NE(shop, nullptr);
    UIShopSlot* selected = shop->GetSelectedItem(IdleStage::kCharacterCategory);
    // The order matters: the slot, then its item, then the prefab, each tested before the next is
    // read through it.
    ASSERT_TRUE(selected && selected->item && selected->item->GetPrefab().get());
    // The character on stage and the shop's prefab are different objects, so they are matched by
    // name.
    EXPECT_EQ(shown->gameObject().name(), selected->item->GetPrefab()->name())
        << "the idle stage shows the selected character";

    // 120 frames without any input; a level that started by itself would show up here.
    engine->RunFrames(120);
    ASSERT_NE(User::instance, nullptr);
    EXPECT_FALSE(User::instance->gameStarted()) << "the level waits for the player";

    // A click in the middle of the play control, through the same input path as a mouse.
    eng::UiSystem* ui = engine->GetModule<eng::UiSystem>();
    eng::Input* input = engine->GetModule<eng::Input>();
    ASSERT_TRUE(ui && input && start->playButton.get());
    // Laid out right before the bounds are read, so the click aims at where the button is now.
    ui->Layout();
    const eng::ClipRectF r = start->playButton->ScreenBounds();
    // The bounds are measured from the top left, and FromTopLeft turns the centre into the input's
    // own coordinates. A button at x 100 with width 40 is clicked at x 120.
    const eng::Vec2 at = input->FromTopLeft({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    eng::ScriptedPointer mouse(*input);
    // Scripted events carry absolute frame numbers, so they are counted from the current frame. If
    // f is 250, the press falls on frame 251 and the release on 253, which keeps the two in
    // separate frames as with a real click.
    const uint64_t f = engine->time().frameCount();
    mouse.At(f + 1).Press(at);
    mouse.At(f + 3).Release(at);
    // Stops as soon as the level starts, and gives up after 60 frames so that a click without
    // effect fails below.
    for (int i = 0; i < 60 && !User::instance->gameStarted(); ++i) engine->Tick();
    EXPECT_TRUE(User::instance->gameStarted()) << "the click did not start the level";
    engine->RunFrames(60);
    EXPECT_FALSE(start->isShown());
    UIGame* hud = UIManager::GetModule<UIGame>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isShown()) << "the level's head-up display";
}

}  // namespace
