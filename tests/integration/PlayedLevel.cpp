#include "integration/PlayedLevel.h"

#include <fstream>

#include "app/GameEngine.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "levels/StageManager.h"

namespace integration {

namespace {

// Gives every game scene's level manager a one-stage list and a factory that creates the test level.
class TestLevelFactory final : public eng::EngineModule {
public:
    TestLevelFactory(eng::Engine& engine, std::shared_ptr<const eng::Template> level)
        : engine_(engine), level_(std::move(level)) {}

    void SceneLoaded(int) override {
        StageManager* m = StageManager::instance.get();
        if (!m) return;
        StageManager::PackList list;
        list.stagesPacks.push_back({"tests", {StageManager::StageData{1, false, false, false,
                                                                      "Assets/Resources/tests/" + level_->key() +
                                                                          ".prefab"}}});
        m->SetPackList(list);
        m->stageFactory = [this](const std::string&) { return level_->Instantiate(engine_.world()); };
    }

private:
    eng::Engine& engine_;
    std::shared_ptr<const eng::Template> level_;
};

}  // namespace

std::filesystem::path DataPath(const std::string& name) {
    return std::filesystem::path(__FILE__).parent_path() / "data" / name;
}

void PlayedLevel::SetUp() {
    app::AppOptions o;
    o.headless = true;
    o.storePath = (dir / "store.db").string();
    engine = app::CreateGameEngine(o);
    session = &engine->AddModule<app::HeadlessSession>(*engine, &log, 0);
    pointer = std::make_unique<eng::ScriptedPointer>(*engine->GetModule<eng::Input>());
}

void PlayedLevel::TearDown() {
    pointer.reset();
    engine.reset();
    User::instance = nullptr;
    AudioHandler::ResetClassState();
}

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
    engine->AddModule<TestLevelFactory>(*engine, level);
    engine->scenes().LoadScene(User::kGameSceneIndex);
    engine->RunFrames(2);
}

void PlayedLevel::AddBot(app::AutoplayBot::Aim aim) {
    bot = &engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(), aim);
}

bool PlayedLevel::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine->Tick();
    }
    return done();
}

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
