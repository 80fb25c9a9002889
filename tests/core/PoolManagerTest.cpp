/*
 * Drives PoolManager inside a running engine, against an asset folder with a single template
 * written to a temporary directory. The tests build settings with Pool, hand them to
 * CreateManager, then take copies with CreateFast and give them back with DisableFast, reading the
 * outcome through IdleCount or the live poolInstances list. Timed fills move on as RunUntil ticks
 * the engine. PoolManager::instance is shared by the whole class, so the fixture clears it after
 * each test.
 */
#include "core/PoolManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

class Pools : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    PoolManager* manager = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(dir / "pool");
        std::ofstream(dir / "pool" / "bullet.json") << R"({"name": "Bullet"})";
        // The temporary directory is the asset root, so the key "pool/bullet" used by Pool
        // resolves to the file written just above, without its extension.
        engine.AddModule<eng::Assets>(dir.path());
    }
    // The class-wide pointer would otherwise still hold this test's manager when the next test
    // starts.
    void TearDown() override { PoolManager::instance = nullptr; }

    static PoolManager::PoolsSettings Pool(int size, int instant, int perBatch, float delay, bool autoResize,
                                           int autoResizeCount = 1) {
        PoolManager::PoolsSettings p;
        p.PoolPrefab = eng::AssetRef<eng::Template>("pool/bullet");
        p.poolSize = size;
        p.instantlyFilledCount = instant;
        p.fillCountToDelay = perBatch;
        p.fillDelay = delay;
        p.autoResize = autoResize;
        p.autoResizeCount = autoResizeCount;
        return p;
    }
    // The manager is created the way a scene creates it: its pools are set before it is created.
    void CreateManager(PoolManager::PoolsSettings settings) {
        // The batch lives until the end of this function, so the manager's creation completes only
        // after its pools are set. Without it the manager would be created with no "bullet" pool
        // to fill.
        eng::World::CreationBatch batch(world());
        manager = world().CreateGameObject("Pools")->AddComponent<PoolManager>();
        manager->pools["bullet"] = std::move(settings);
    }
    // Stops at the first tick that reaches the given game time and so may overshoot by up to one
    // frame. The tests therefore check a little before and a little after a batch is due. The game
    // clock has to be moving, or the loop does not end.
    void RunUntil(double gameSeconds) {
        while (time().time() < gameSeconds) engine.Tick();
    }
};

TEST_F(Pools, FillsPartAtOnceAndTheRestInTimedBatches) {
    CreateManager(Pool(10, 4, 2, 0.5f, false));
    EXPECT_EQ(PoolManager::instance, manager);
    // No tick has run yet, so both parts are filled during creation: 4 + 2 = 6. The later batches
    // of 2 are due at 0.5 s and 1.0 s, giving 8 and then 10.
    EXPECT_EQ(manager->IdleCount("bullet"), 6) << "the 4 instant copies and the first delayed batch";
    RunUntil(0.45);
    EXPECT_EQ(manager->IdleCount("bullet"), 6);
    RunUntil(0.52);
    EXPECT_EQ(manager->IdleCount("bullet"), 8);
    RunUntil(0.98);
    EXPECT_EQ(manager->IdleCount("bullet"), 8);
    RunUntil(1.02);
    EXPECT_EQ(manager->IdleCount("bullet"), 10);
    RunUntil(2.0);
    EXPECT_EQ(manager->IdleCount("bullet"), 10) << "the fill stops at the pool size";
    for (auto& idle : manager->pools["bullet"].poolInstances) {
        ASSERT_TRUE(idle.instance);
        EXPECT_FALSE(idle.instance->activeSelf());
        EXPECT_EQ(idle.instance->transform().parent(), &manager->transform());
    }
}

TEST_F(Pools, TakingPlacesAndActivatesTheCopyAtTheSceneRoot) {
    CreateManager(Pool(2, 2, 1, 0.0f, false));
    const eng::Vec3 at(1.0f, 2.0f, 3.0f);
    const eng::Quat turn = eng::Euler(eng::Vec3(0.0f, 90.0f, 0.0f));
    eng::GameObject* taken = manager->CreateFast("bullet", at, turn, false);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->activeSelf());
    EXPECT_EQ(taken->transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(taken->transform().position(), at), 0.0f, 1e-5f);
    // A quaternion and its negation are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(taken->transform().rotation(), turn)), 1.0f, 1e-5f);
    EXPECT_EQ(manager->IdleCount("bullet"), 1);

    eng::GameObject* hidden = manager->CreateFast("bullet", at, turn, true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf()) << "asked for disabled";
    EXPECT_EQ(manager->CreateFast("no such pool", at, turn, false), nullptr);
}

TEST_F(Pools, AReturnedCopyQueuesBehindTheOlderIdleOnes) {
    CreateManager(Pool(3, 3, 1, 0.0f, false));
    const auto& idle = manager->pools["bullet"].poolInstances;
    // The plain pointers are read before anything is taken, because idle refers to the live list
    // and its entries shift as copies leave and return.
    eng::GameObject* first = idle[0].instance.get();
    eng::GameObject* second = idle[1].instance.get();
    eng::GameObject* third = idle[2].instance.get();

    EXPECT_EQ(manager->CreateFast("bullet", {}, {}, false), first);
    manager->DisableFast("bullet", first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform().parent(), &manager->transform());
    EXPECT_EQ(manager->CreateFast("bullet", {}, {}, false), second);
    EXPECT_EQ(manager->CreateFast("bullet", {}, {}, false), third);
    EXPECT_EQ(manager->CreateFast("bullet", {}, {}, false), first);
}

TEST_F(Pools, AnEmptyPoolWithAutoResizeWarnsWithItsKeyAndStillHandsOutACopy) {
    CreateManager(Pool(1, 1, 1, 0.5f, true, 3));
    ASSERT_NE(manager->CreateFast("bullet", {}, {}, false), nullptr);
    eng::log::Capture capture;
    eng::GameObject* grown = manager->CreateFast("bullet", {}, {}, false);
    EXPECT_NE(grown, nullptr);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "bullet reached max, auto resize is running"));
    // The resize adds 3 copies in batches of 1. The first is made at once and handed out, and the
    // other two follow after 0.5 s and 1.0 s, which gives the 2 checked below.
    EXPECT_EQ(manager->IdleCount("bullet"), 0) << "the refill's first batch of 1 was handed out";
    RunUntil(1.1);
    EXPECT_EQ(manager->IdleCount("bullet"), 2) << "the rest of the refill arrives on its delays";
}

TEST_F(Pools, AnEmptyPoolWithoutAutoResizeRefusesWithAWarning) {
    CreateManager(Pool(1, 1, 1, 0.0f, false));
    ASSERT_NE(manager->CreateFast("bullet", {}, {}, false), nullptr);
    // Capturing starts after the first copy is taken, so the single warning counted below belongs
    // to the refused call.
    eng::log::Capture capture;
    EXPECT_EQ(manager->CreateFast("bullet", {}, {}, false), nullptr);
    EXPECT_TRUE(
        capture.Contains(eng::log::Level::Warning, "Pool is empty. Enable Auto resize to auto fill pool"));
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

TEST_F(Pools, AnObjectReturnedUnderAnUnknownKeyIsParkedButNotRecorded) {
    CreateManager(Pool(0, 0, 1, 0.0f, false));
    eng::GameObject* stray = world().CreateGameObject("Stray");
    manager->DisableFast("elsewhere", stray);
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_EQ(stray->transform().parent(), &manager->transform());
    EXPECT_EQ(manager->IdleCount("bullet"), 0);
}

}  // namespace
