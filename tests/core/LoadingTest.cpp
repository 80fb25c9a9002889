/*
 * Runs the Loading component through a real scene change and measures when the game scene takes
 * over and how the bar moved until then. LoadingScenes supplies both scenes, and SteppedJob
 * stretches a load over a chosen number of frames. The start scene is built by a callback that
 * wires up the bar, the consent query and the support hook, so a test must adjust these before it
 * loads scene 0. RunStartScene then ticks the engine frame by frame and records the timings the
 * tests compare.
 */
#include "core/Loading.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "support/EngineTest.h"

namespace {

// A scene whose preparation takes a given number of steps (one per frame).
class SteppedJob final : public eng::SceneLoadJob {
public:
    SteppedJob(int steps, std::function<void(eng::World&)> build) : steps_(steps), build_(std::move(build)) {}
    // Returns true on the call that completes the last step, so a job of 1 step is ready after its
    // first call.
    bool Step() override { return ++done_ >= steps_; }
    float progress() const override { return static_cast<float>(done_) / static_cast<float>(steps_); }
    void Instantiate(eng::World& world) override { build_(world); }

private:
    int steps_;
    int done_ = 0;
    std::function<void(eng::World&)> build_;
};

// Build index 0: the start scene with the loading bar; 1: a game scene that takes `gameSteps` frames to load.
class LoadingScenes final : public eng::SceneBuilder {
public:
    std::function<void(eng::World&)> buildStart;
    int gameSteps = 1;

    int sceneCount() const override { return 2; }
    std::string sceneName(int i) const override { return i == 0 ? "start" : "game"; }
    std::unique_ptr<eng::SceneLoadJob> BeginLoad(int i) override {
        // The callback is copied into the job here, so replacing buildStart later has no effect on
        // a load already begun.
        if (i == 0) return std::make_unique<SteppedJob>(1, buildStart);
        return std::make_unique<SteppedJob>(gameSteps, [](eng::World& w) { w.CreateGameObject("GameRoot"); });
    }
};

class LoadingBar : public testing_support::EngineTest {
protected:
    std::shared_ptr<LoadingScenes> scenes = std::make_shared<LoadingScenes>();
    // Weak references, because these objects are destroyed with the start scene; testing one tells
    // whether its object still exists.
    eng::WeakRef<Loading> loading;
    eng::WeakRef<eng::Slider> bar;
    // Left empty unless a test sets it. It is read when the start scene is built, not when the
    // fixture is set up.
    std::function<bool()> consent;
    // The starting text shows whether openSupport ran at all.
    std::string supportArgument = "not called";

    void SetUp() override {
        scenes->buildStart = [this](eng::World& w) {
            bar = w.CreateGameObject("Bar")->AddComponent<eng::Slider>();
            auto* l = w.CreateGameObject("Loading")->AddComponent<Loading>();
            l->loadingBar = bar.get();
            l->consentSettled = consent;
            l->openSupport = [this](const std::string& a) { supportArgument = a; };
            loading = l;
        };
        engine.scenes().SetBuilder(scenes);
    }
    bool GameActive() { return engine.scenes().activeBuildIndex() == 1; }

    struct Run {
        // Stays negative if the game scene never took over, which the tests catch with ASSERT_GT.
        double activatedAt = -1.0;  // real seconds since the start scene's first frame
        float barAtActivation = -1.0f;
        float maxLead = -1.0f;  // the most the bar was ever ahead of progress / 0.9
        bool barFollowsValue = true;
    };
    // Runs the start scene until the game scene replaces it (or `limit` real seconds).
    Run RunStartScene(double limit) {
        Run r;
        engine.scenes().LoadScene(0);
        // Lets the start scene come up first, so that its own load does not count in the measured
        // time.
        Frames(1);
        const double start = time().realtimeSinceStartup();
        while (!GameActive() && time().realtimeSinceStartup() - start < limit) {
            // Read before the tick: the tick that activates the game scene also destroys Loading,
            // and the bar's last value would be lost with it.
            const float lastBar = loading ? loading->barValue() : r.barAtActivation;
            engine.Tick();
            if (GameActive()) {
                r.activatedAt = time().realtimeSinceStartup() - start;
                r.barAtActivation = lastBar;
                break;
            }
            // Both are dereferenced below, so the run ends with a failure here instead of
            // crashing.
            if (!loading || !loading->operation()) {
                ADD_FAILURE() << "the load must have begun";
                break;
            }
            // A progress of 0.9 counts as a full bar, so 0.45 allows the bar to stand at 0.5. A
            // positive lead means the bar shows more than has been loaded.
            const float lead = loading->barValue() - loading->operation()->progress() / 0.9f;
            r.maxLead = std::max(r.maxLead, lead);
            if (bar->value != loading->barValue()) r.barFollowsValue = false;
        }
        return r;
    }
};

TEST_F(LoadingBar, AnInstantLoadStillTakesASecondAndActivatesOnlyAtAFullBar) {
    scenes->gameSteps = 1;
    const Run r = RunStartScene(5.0);
    ASSERT_GT(r.activatedAt, 0.0) << "the game scene never replaced the start scene";
    // The load itself needs a single step, so the full second can only come from the pace of the
    // bar.
    EXPECT_GE(r.activatedAt, 1.0);
    EXPECT_LT(r.activatedAt, 1.2);
    EXPECT_GE(r.barAtActivation, 1.0f);
    EXPECT_TRUE(r.barFollowsValue);
    EXPECT_NE(world().Find("GameRoot"), nullptr);
    EXPECT_FALSE(loading) << "the start scene was unloaded";
}

TEST_F(LoadingBar, ASlowLoadHoldsTheBarBackAndItNeverRunsAhead) {
    // One step per frame, so 150 steps in 2.5 s means 60 frames a second. The limits below allow
    // 0.2 s beyond that.
    scenes->gameSteps = 150;  // 2.5 s of preparation
    const Run r = RunStartScene(10.0);
    ASSERT_GT(r.activatedAt, 0.0);
    EXPECT_LE(r.maxLead, 1e-6f) << "the bar ran ahead of the load";
    EXPECT_GE(r.activatedAt, 2.5);
    EXPECT_LT(r.activatedAt, 2.7);
    EXPECT_GE(r.barAtActivation, 1.0f);
}

TEST_F(LoadingBar, AnUnsettledConsentSlowsTheSecondHalfButTheGameStillLoads) {
    consent = [] { return false; };
    scenes->gameSteps = 1;
    const Run r = RunStartScene(10.0);
    ASSERT_GT(r.activatedAt, 0.0) << "the load must not hang on the consent answer";
    // The first half takes its usual 0.5 s and the second, at half speed, about 1 s. That makes
    // roughly 1.5 s, inside the 1.4 to 1.7 window.
    EXPECT_GE(r.activatedAt, 1.4) << "past half way each step waits one extra frame";
    EXPECT_LT(r.activatedAt, 1.7);
}

TEST_F(LoadingBar, TheStartScenesSupportControlOpensThePublisherPage) {
    eng::WeakRef<eng::Button> support;
    // Keeps the fixture's builder. The replacement calls this copy, because calling
    // scenes->buildStart from inside itself would recurse without end.
    auto buildStart = scenes->buildStart;
    scenes->buildStart = [&, buildStart](eng::World& w) {
        support = w.CreateGameObject("Support")->AddComponent<eng::Button>();
        eng::World::CreationBatch batch(w);  // the loading bar's fields are set before it is created
        buildStart(w);
        loading->supportButton = support.get();
    };
    engine.scenes().LoadScene(0);
    Frames(1);
    ASSERT_TRUE(support);
    // Goes through the button's event, so it also proves that Loading subscribed to the button it
    // was given.
    support->onClick.Raise();
    EXPECT_EQ(supportArgument, "");
}

TEST_F(LoadingBar, SupportOpensThePublisherPageWithAnEmptyArgument) {
    engine.scenes().LoadScene(0);
    Frames(1);
    ASSERT_TRUE(loading);
    // No support button is assigned in this test; the method must work when called directly.
    loading->ShowSupport();
    EXPECT_EQ(supportArgument, "");
}

}  // namespace
