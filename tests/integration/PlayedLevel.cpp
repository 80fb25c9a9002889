/*
 * Drives a headless game for the integration tests: it boots an engine, puts a level read from a
 * JSON data file into the game scene, and plays it through a scripted pointer. Input is queued for
 * coming frames and takes effect only as the engine is ticked, so the helpers either step frames
 * themselves or leave that to the caller. What happened is read back from the event log that the
 * headless session writes. A test calls Load first, then TapStart, and only then fires or drags,
 * since each step relies on the state the one before it left.
 */
#include "integration/PlayedLevel.h"

#include <fstream>

#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "levels/IdleStage.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "ui/UIShop.h"
#include "ui/UIStart.h"

namespace integration {

namespace {

// Gives every game scene's level manager a one-stage list and a factory that creates the test level.
class TestLevelFactory final : public eng::EngineModule {
public:
    TestLevelFactory(eng::Engine& engine, std::shared_ptr<const eng::Template> level)
        : engine_(engine), level_(std::move(level)) {}

    // Runs on a scene load, so the module has to be added before the scene is loaded. A scene
    // without a stage manager is left alone.
    void SceneLoaded(int) override {
        StageManager* m = StageManager::instance.get();
        if (!m) return;
        StageManager::PackList list;
        list.stagesPacks.push_back(
            {"tests",
             {StageManager::StageData{1, false, false, false,
                                      "Assets/Resources/tests/" + level_->key() + ".prefab"}}});
        m->SetPackList(list);
        // The path argument is ignored: whatever stage the manager asks for, it gets a new
        // instance of the compiled test level. The lambda captures this module, which therefore
        // has to outlive its use by the manager.
        m->stageFactory = [this](const std::string&) { return level_->Instantiate(engine_.world()); };
    }

private:
    eng::Engine& engine_;
    std::shared_ptr<const eng::Template> level_;
};

}  // namespace

std::filesystem::path DataPath(const std::string& name) {
    return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "integration") / "data" / name;
}

void PlayedLevel::SetUp() {
    engine = app_tests::CreateHeadlessGame((dir / "store.db"));
    // The session is given the address of the fixture's log, the same stream that Events parses
    // and TearDown dumps on failure.
    session = &engine->AddModule<app::HeadlessSession>(*engine, &log, 0);
    pointer = std::make_unique<eng::ScriptedPointer>(*engine->GetModule<eng::Input>());
}

void PlayedLevel::TearDown() {
    if (HasFailure()) {
        // What the game did and said, to see where a played level went another way.
        std::string dump = "event log:\n" + log.str() + "game log (last lines):\n";
        const auto& lines = gameLog->lines();
        for (size_t i = 0; i < lines.size(); ++i) dump += lines[i].text + "\n";
        ADD_FAILURE() << dump;
    }
    // The pointer was built on the engine's Input module, so it goes before the engine does.
    pointer.reset();
    engine.reset();
    // The next test's engine starts as a new process would: no class-wide instance of this one survives.
    app_tests::ForgetGame();
}

// A failed ASSERT returns from this function only; the calling test carries on unless it checks
// for the failure itself. Malformed JSON throws instead, because the parser is called with
// exceptions enabled.
void PlayedLevel::Load(const std::string& levelFile) {
    const std::filesystem::path file = DataPath("levels/" + levelFile + ".json");
    std::ifstream in(file);
    ASSERT_TRUE(in) << "cannot open " << file;
    const nlohmann::json data = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
    eng::Assets* assets = engine->GetModule<eng::Assets>();
    ASSERT_NE(assets, nullptr);
    eng::ParseContext ctx(file.string(), assets->registry(), assets);
    level = eng::Template::Compile(levelFile, data, ctx, assets);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(ctx.errors().empty()) << ctx.errors().front();
    // Added before LoadScene so that its SceneLoaded can replace the stage list and factory for
    // this scene.
    engine->AddModule<TestLevelFactory>(*engine, level);
    engine->scenes().LoadScene(User::kGameSceneIndex);
    engine->RunFrames(2);
    GiveIdlePlayerWithoutShop();
}

void PlayedLevel::GiveIdlePlayerWithoutShop() {
    // The skin shop's saved selection is what spawns the idle player and hands it its gun. A game scene
    // without the shop gets the same through the idle stage's own spawn, with the default character and the
    // first gun, so these tests play the level either way.
    if (Player::instance || engine->world().FindObjectOfType<UIShop>(true)) return;
    IdleStage* idle = engine->world().FindObjectOfType<IdleStage>();
    eng::Assets* assets = engine->GetModule<eng::Assets>();
    ASSERT_NE(idle, nullptr) << "the game scene has no idle stage";
    auto character = assets->Load<eng::Template>(kDefaultCharacter);
    ASSERT_NE(character, nullptr) << kDefaultCharacter;
    PlayerGunner* gunner = idle->SpawnPlayer(*character);
    ASSERT_NE(gunner, nullptr);
    eng::GameObject* gunObject = assets->Instantiate(kDefaultGun);
    Gun* gun = gunObject ? gunObject->GetComponentInChildren<Gun>(true) : nullptr;
    ASSERT_NE(gun, nullptr) << kDefaultGun;
    gunner->WearGun(gun);
}

// Returns true as soon as the user reports a running game, which may be several frames after the
// tap. While the button stays active and the pointer has played out its script, the tap is
// repeated, up to maxFrames ticks.
bool PlayedLevel::TapStart(int maxFrames) {
    eng::World& w = engine->world();
    eng::Input& input = *engine->GetModule<eng::Input>();
    for (int i = 0; i < maxFrames; ++i) {
        if (User::instance && User::instance->gameIsRunning()) return true;
        UIStart* start = w.FindObjectOfType<UIStart>();
        eng::RectTransform* button = start && start->isShown() ? start->playButton.get() : nullptr;
        if (button && button->gameObject().activeInHierarchy() && pointer->finished()) {
            // Layout is run first so that the button's bounds are current when the tap point is
            // taken from their centre.
            if (eng::UiSystem* ui = engine->GetModule<eng::UiSystem>()) ui->Layout();
            const eng::ClipRectF r = button->ScreenBounds();
            const eng::Vec2 at = input.FromTopLeft({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
            const uint64_t next = engine->time().frameCount() + 1;
            pointer->At(next).Press(at);
            pointer->At(next + 1).Release(at);
        }
        engine->Tick();
    }
    return User::instance && User::instance->gameIsRunning();
}

SmartBullet* PlayedLevel::FireStraight(int maxFrames) {
    eng::Input& input = *engine->GetModule<eng::Input>();
    auto* gunner = Player::GetInstance<PlayerGunner>();
    if (!gunner) return nullptr;
    // The input may be set to swallow the first release of the level (doubleFirstActivate): tap again while
    // the gunner has not started its shot.
    constexpr int kTapInterval = 20;
    // Starting at the full interval lets the first ready frame tap at once. After a tap the count
    // restarts at 0 and grows only in ready frames, so the next tap comes on the 20th ready frame
    // at the earliest.
    int sinceTap = kTapInterval;
    for (int i = 0; i < maxFrames; ++i) {
        // A shell counts as fired only once it has dragControl; until then the loop keeps ticking.
        if (Gun* gun = gunner->currentGun.get())
            if (SmartBullet* b = gun->currentShell(); b && b->dragControl) return b;
        PuzzleArea* area = gunner->currentArea.get();
        const bool ready = area && area->areaEnabled() && !area->settling() && !area->areaFinished() &&
                           !area->turnIsReplaying() && gunner->enableShooting && !gunner->isShooting &&
                           gunner->bulletsCount() > 0;
        if (ready && ++sinceTap >= kTapInterval && pointer->finished()) {
            // The tap goes to 40% of the screen height, or to 60% if interface lies under that
            // point: on a screen 1000 units high, y is 400 or 600.
            const eng::Vec2 size = input.screenSize();
            eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
            if (eng::UiSystem* ui = engine->GetModule<eng::UiSystem>();
                ui && ui->IsPointerOverUI(input.ToTopLeft(p)))
                p.y = size.y * 0.6f;
            const uint64_t next = engine->time().frameCount() + 1;
            pointer->At(next).Press(p);
            pointer->At(next + 1).Release(p);
            sinceTap = 0;
        }
        engine->Tick();
    }
    return nullptr;
}

// Only queues the gesture, so the caller must step the frames. A delta of {40, 0} over 10 frames
// drags from the screen centre to 40 units right of it, then lifts.
void PlayedLevel::Drag(eng::Vec2 delta, int frames) {
    const eng::Vec2 centre = engine->GetModule<eng::Input>()->screenSize() * 0.5f;
    const uint64_t next = engine->time().frameCount() + 1;
    pointer->At(next).DragPathAndRelease({centre, centre + delta}, frames);
}

bool PlayedLevel::HasTemplate(const std::string& key) const {
    eng::Assets* assets = engine->GetModule<eng::Assets>();
    return assets && assets->Load<eng::Template>(key) != nullptr;
}

void PlayedLevel::AddBot(app::AutoplayBot::Aim aim) {
    bot = &engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(), aim);
}

// The condition is tested before each tick and once more after the last, so one that already holds
// costs no frame. A condition that is always false simply plays maxFrames frames.
bool PlayedLevel::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine->Tick();
    }
    return done();
}

// Parses the whole log again on each call, one JSON object per line, and returns the events in the
// order they were logged. The result is a copy that later frames do not update.
std::vector<nlohmann::json> PlayedLevel::Events() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(log.str());
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}

std::vector<nlohmann::json> PlayedLevel::Events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (auto& e : Events())
        if (e.at("event") == name) out.push_back(e);
    return out;
}

}  // namespace integration
