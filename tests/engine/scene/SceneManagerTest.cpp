/*
 * Tests loading scenes by build index, directly and asynchronously. The fixture registers two
 * scenes as builder functions, and a load only asks for the change: the old objects give way to
 * the new ones when the frame ends, so each test runs a frame before looking at the result.
 */
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

struct Counter : eng::Component {
    static inline int created = 0;  // class-wide: survives scene loads
    void Awake() override { ++created; }
};

class SceneLoads : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The static count would otherwise carry over from the test before.
        Counter::created = 0;
        auto builder = std::make_shared<eng::FunctionSceneBuilder>();
        // The index follows the order of adding: "start" is 0 and "game" is 1.
        builder->Add("start", [](eng::World& w) { w.CreateGameObject("Loading"); });
        builder->Add("game", [](eng::World& w) {
            w.CreateGameObject("Hub")->AddComponent<Counter>();
            w.CreateGameObject("Director");
        });
        engine.scenes().SetBuilder(builder);
    }
};

TEST_F(SceneLoads, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    engine.scenes().LoadScene(0);
    EXPECT_EQ(world().Find("Loading"), nullptr);  // not before the frame ends
    Frames(1);
    ASSERT_NE(world().Find("Loading"), nullptr);
    auto* sound = world().CreateGameObject("Sound");
    world().DontDestroyOnLoad(sound);
    engine.scenes().LoadScene(1);
    Frames(1);
    EXPECT_EQ(world().Find("Loading"), nullptr);
    EXPECT_NE(world().Find("Sound"), nullptr);
    EXPECT_EQ(world().roots()[1]->name(), "Hub");  // created in scene order, after the survivor
    EXPECT_EQ(engine.scenes().activeBuildIndex(), 1);
    engine.scenes().ReloadActiveScene();
    Frames(1);
    // Built once by the load and once by the reload, yet only one counter is alive, because the
    // reload removed the first.
    EXPECT_EQ(Counter::created, 2);
    EXPECT_EQ(world().FindObjectsOfType<Counter>().size(), 1u);
    EXPECT_NEAR(time().timeSinceLevelLoad(), 0.0, 1e-9);
}

TEST_F(SceneLoads, AsyncLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = engine.scenes().LoadSceneAsync(1);
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world().Find("Hub"), nullptr);
    bool completed = false;
    // Subscribed while the load is still held back, so the notification cannot be missed.
    op->completed.Subscribe([&] { completed = true; });
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(world().Find("Hub"), nullptr);
}

TEST_F(SceneLoads, UnknownBuildIndexIsAnErrorAndChangesNothing) {
    engine.scenes().LoadScene(0);
    Frames(1);
    eng::log::Capture capture;
    EXPECT_EQ(engine.scenes().LoadSceneAsync(7), nullptr);
    engine.scenes().LoadScene(-1);
    Frames(1);
    // One error for index 7 and one for -1; the scene already loaded stays.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 2u);
    EXPECT_NE(world().Find("Loading"), nullptr);
}

}  // namespace
