// Scenes from templates: the project file, the asynchronous job's progress and creation order.
#include <gtest/gtest.h>

#include "engine/assets/TemplateSceneBuilder.h"
#include "tests/engine/assets/AssetsTestSupport.h"

namespace assets_test {
namespace {

using eng::log::Level;

TEST_F(AssetsTest, ProjectFileListsScenesAndNamesLayers) {
    eng::log::Capture capture;
    eng::TemplateSceneBuilder builder(assets);
    EXPECT_TRUE(builder.ok());
    ASSERT_EQ(builder.sceneCount(), 2);
    EXPECT_EQ(builder.sceneName(0), "first");
    EXPECT_EQ(builder.sceneKey(1), "scenes/second");
    EXPECT_EQ(builder.sceneName(2), "");
    EXPECT_EQ(builder.BeginLoad(2), nullptr);
    EXPECT_EQ(eng::Layers::LayerToName(24), "Custom");
    EXPECT_EQ(builder.tags(), std::vector<std::string>{"Enemy"});
    // Layer 40 does not exist: one line, the rest applies.
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    EXPECT_TRUE(capture.Contains(Level::Error, "project.json: /layers/40"));
}

TEST_F(AssetsTest, AsyncSceneLoadReportsRisingProgressAndCreatesInOrder) {
    eng::log::Capture capture;  // the fixture project names a layer that does not exist
    auto builder = std::make_shared<eng::TemplateSceneBuilder>(assets);
    engine.scenes().SetBuilder(builder);
    auto op = engine.scenes().LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;

    std::vector<float> seen;
    for (int frame = 0; frame < 40 && op->progress() < 0.9f; ++frame) {
        Frames(1);
        seen.push_back(op->progress());
        // Nothing of the scene exists while it is being prepared.
        EXPECT_TRUE(Order::Log().empty());
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    // Four files read one per step, then four compiled one per step.
    EXPECT_GE(seen.size(), 8u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    EXPECT_LT(seen.front(), 0.5f);
    EXPECT_TRUE(assets.IsLoaded("parts/c"));
    EXPECT_FALSE(op->isDone());

    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.scenes().activeSceneName(), "second");
    EXPECT_EQ(Order::Log(), (std::vector<std::string>{"Second", "Camera", "A", "B", "C", "A", "Last"}));
    EXPECT_EQ(capture.Count(Level::Error), 1u);
    eng::GameObject* root = world().Find("Second");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(world().Find("Second/B/C/A again"), nullptr);
}

TEST_F(AssetsTest, SceneLoadedAtOnceAndReloaded) {
    eng::log::Capture capture;
    auto builder = std::make_shared<eng::TemplateSceneBuilder>(assets);
    engine.scenes().SetBuilder(builder);
    engine.scenes().LoadScene(1);
    Frames(1);
    EXPECT_EQ(Order::Log().size(), 7u);
    engine.scenes().LoadScene(0);
    Frames(1);
    EXPECT_EQ(world().Find("Second"), nullptr);
    EXPECT_NE(world().Find("First"), nullptr);
}

// The scenes' own content is the game's; tests/app plays them with the game's types registered.
TEST_F(AssetsTest, GameProjectFileNamesTheGameLayersAndItsScenes) {
    eng::Assets game(SLOWSHOT_ASSETS_DIR);
    eng::log::Capture capture;
    auto builder = std::make_shared<eng::TemplateSceneBuilder>(game);
    ASSERT_TRUE(builder->ok());
    ASSERT_EQ(builder->sceneCount(), 2);
    EXPECT_EQ(eng::Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(eng::Layers::NameToLayer("Destructible"), 20);
    EXPECT_EQ(eng::Layers::NameToLayer("Effects"), 23);
    EXPECT_EQ(eng::Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(builder->sceneName(0), "start");
    EXPECT_EQ(builder->sceneName(1), "game");
    EXPECT_EQ(capture.Count(Level::Error), 0u);
}

}  // namespace
}  // namespace assets_test
