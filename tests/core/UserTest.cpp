/*
 * Drives the User hub through start-up, play, win, failure, revival, pause, quit and restart. The
 * fixture subscribes to the hub before its first frame and appends a name to a log for each event,
 * so the order of events is tested by comparing that list. Its saved handler also writes a key,
 * which lets a test reopen the store file and see whether a save reached the disk. Tests of later
 * states run a frame first, because the hub loads its data there, and clear the log when the
 * start-up entries would get in the way.
 */
#include "core/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/Prefs.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "shooting/TimeManager.h"
#include "support/EngineTest.h"

namespace {

class Hub : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    User* user = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::TweenManager>();
        // This flag is static and survives from one test to the next. Left true by an earlier
        // test, it would keep onFirstGameRun from being raised and "firstRun" would be missing
        // from the log.
        User::gameLoaded = false;
        // Adding the component raises none of the start-up events yet, so the subscriptions below
        // are in time for all of them.
        user = world().CreateGameObject("Hub")->AddComponent<User>();
        // Makes a handler that logs a fixed name. It keeps only the pointer, which is fine for the
        // string literals passed here, as they live as long as the program.
        auto record = [this](const char* name) { return [this, name] { log.push_back(name); }; };
        user->onGamePreInit.Subscribe(record("preInit"));
        user->onApplicationLoaded.Subscribe(record("loaded"));
        user->onFirstGameRun.Subscribe(record("firstRun"));
        user->onGameInit.Subscribe(record("init"));
        user->onGameFinished.Subscribe(record("finished"));
        user->onGameFailed.Subscribe(record("failed"));
        // A subscriber that owns a key, as the wallet does.
        user->onApplicationSaved.Subscribe([this] {
            log.push_back("saved");
            eng::Prefs::SetInt("moneys", 300);
        });
    }
    // The engine tears its world down without game hooks; the class-wide hub must not outlive it.
    void TearDown() override { User::instance = nullptr; }
};

TEST_F(Hub, FirstFrameRaisesTheStartUpEventsInOrderAndOnlyTheFirstSceneIsAFirstRun) {
    EXPECT_EQ(User::instance, user);
    EXPECT_EQ(engine.targetFrameRate(), 60);
    EXPECT_EQ(eng::TweenManager::Current()->tweenCapacity(), User::kTweenCapacity);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"preInit", "loaded", "firstRun", "init"}));
    EXPECT_TRUE(user->dataLoaded());
    EXPECT_TRUE(User::gameLoaded);

    log.clear();
    // The first hub has already set gameLoaded, so this one stands for the hub of a later scene.
    auto* second = world().CreateGameObject("Hub 2")->AddComponent<User>();
    second->onFirstGameRun.Subscribe([this] { log.push_back("firstRun again"); });
    Frames(1);
    // An empty log shows two things: the second hub is no first run, and the first hub does not
    // repeat its start-up events on its second frame.
    EXPECT_TRUE(log.empty());
}

TEST_F(Hub, ALevelRunFromAnInitHandlerStartsOnceEveryInitHandlerHasRun) {
    // As the director does on a retry: its init handler starts the level at once.
    user->onGameInit.Subscribe([this] { user->RunGame(); });
    // Subscribed after the handler that calls RunGame, so it runs later in the same event. It logs
    // "late init" without "running" only if the hub holds the start back until the event is over.
    user->onGameInit.Subscribe(
        [this] { log.push_back(user->gameIsRunning() ? "late init, running" : "late init"); });
    user->onGameRunned.Subscribe([this] { log.push_back("run"); });
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"preInit", "loaded", "firstRun", "init", "late init", "run"}));
    EXPECT_TRUE(user->gameIsRunning());
    EXPECT_TRUE(user->gameStarted());
    user->RunGame();  // running already: nothing more
    EXPECT_EQ(log.back(), "run");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(Hub, NothingIsSavedBeforeTheDataIsLoaded) {
    user->SaveData();
    // The refused save does not even raise onApplicationSaved, so no subscriber can write its
    // defaults over stored values.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(eng::Prefs::HasKey("moneys"));
    Frames(1);
    user->SaveData();
    eng::Store reopened(dir / "store.db");
    EXPECT_EQ(reopened.GetInt("moneys"), 300);
}

// The win's save comes after its finished handlers, so what they write (the level manager's advance, the
// keys won) is in the same commit as the coins; Fail still saves first.
TEST_F(Hub, WinSavesAfterItsFinishedHandlersInOneCommitAndHappensOnce) {
    Frames(1);
    log.clear();
    user->Win();  // not running yet: refused
    EXPECT_TRUE(log.empty());
    user->onGameFinished.Subscribe([] { eng::Prefs::SetInt("Stage", 2); });
    std::vector<bool> commits;
    // The handler opens the file itself while the event is being raised, so the keys it finds must
    // have been committed before the announcement.
    user->onSaveCommitted.Subscribe([&](bool ok) {
        commits.push_back(ok);
        eng::Store file(dir / "store.db");
        EXPECT_EQ(file.GetInt("Stage"), 2) << "the finished handler's key is in the win's commit";
        EXPECT_EQ(file.GetInt("moneys"), 300);
    });
    user->RunGame();
    EXPECT_TRUE(user->gameStarted());
    user->Win();
    // The first Win ended the run, so this call and the Fail after it find no running game and add
    // neither an event nor a commit.
    user->Win();
    user->Fail();  // not running any more
    EXPECT_EQ(log, (std::vector<std::string>{"finished", "saved"}));
    EXPECT_EQ(commits, std::vector<bool>{true}) << "one commit, announced after it reached the disk";
    EXPECT_TRUE(user->gameWinned());
    EXPECT_FALSE(user->gameIsRunning());
}

TEST_F(Hub, FailThenReviveThenFailAgain) {
    Frames(1);
    log.clear();
    user->RunGame();
    user->Fail();
    // Revive clears the failed state and sets the game running again, without which the second
    // Fail would be refused.
    user->Revive();
    EXPECT_TRUE(user->gameIsRunning());
    EXPECT_FALSE(user->gameFailed());
    user->Fail();
    // Each failure saves before it raises its event, the reverse of the order in Win.
    EXPECT_EQ(log, (std::vector<std::string>{"saved", "failed", "saved", "failed"}));
}

TEST_F(Hub, PauseAndResumeGuards) {
    Frames(1);
    user->RunGame();
    user->PauseGame();
    // A second pause must change nothing; if the call toggled, the game would be running again
    // here.
    user->PauseGame();
    EXPECT_TRUE(user->gameIsPaused());
    EXPECT_FALSE(user->gameIsRunning());
    user->ResumeGame();
    EXPECT_TRUE(user->gameIsRunning());
    EXPECT_FALSE(user->gameIsPaused());
}

TEST_F(Hub, ApplicationPauseAndQuitSave) {
    Frames(1);
    log.clear();
    bool pausedSeen = false;
    user->onApplicationPaused.Subscribe([&](bool p) { pausedSeen = p; });
    engine.SetApplicationPaused(true);
    EXPECT_TRUE(pausedSeen);
    EXPECT_EQ(log, (std::vector<std::string>{"saved"}));
    engine.SetApplicationPaused(false);
    EXPECT_EQ(log.size(), 1u);  // resuming does not save
    user->onApplicationQuit.Subscribe([this] { log.push_back("quit"); });
    engine.Quit();
    // The log was not cleared after the pause, so its first "saved" belongs to the pause and only
    // the last two entries to the quit.
    EXPECT_EQ(log, (std::vector<std::string>{"saved", "quit", "saved"})) << "quit is raised, then saved";
    eng::Store reopened(dir / "store.db");
    EXPECT_EQ(reopened.GetInt("moneys"), 300) << "the save pass reached the disk";
}

TEST_F(Hub, RestartKillsTweensResetsTheTimeScaleSavesAndReloadsTheGameScene) {
    auto builder = std::make_shared<eng::FunctionSceneBuilder>();
    builder->Add("start", [](eng::World&) {});
    builder->Add("game", [](eng::World& w) { w.CreateGameObject("Fresh Hub")->AddComponent<User>(); });
    engine.scenes().SetBuilder(builder);
    Frames(1);
    bool fired = false;
    eng::Tween::DelayedCall(5.0f, [&] { fired = true; });
    TimeManager::SetTimescale(0.2f);
    int global = 0;
    // The event is static and outlives this test. The scoped connection, declared after the
    // counter, is released before it, so no handler is left holding a dead reference.
    eng::ScopedConnection c = User::onRestartGlobal.Subscribe([&] { ++global; });
    // Starts at a value no time scale has here, so the check also fails if onRestart is never
    // raised.
    float scaleHeardByRestart = -1.0f;
    user->onRestart.Subscribe([&] { scaleHeardByRestart = time().timeScale(); });
    log.clear();
    user->Restart();
    EXPECT_EQ(eng::TweenManager::Current()->activeCount(), 0);
    EXPECT_FLOAT_EQ(time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(scaleHeardByRestart, 1.0f) << "the scale is back to normal before onRestart is raised";
    EXPECT_FALSE(TimeManager::isTimeScaleChanged);
    EXPECT_EQ(global, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"saved"}));
    // Restart only requests the scene; the world is swapped during this frame. The old hub goes
    // with it, so the checks below look objects up in the world and no longer use the fixture's
    // pointer.
    Frames(1);
    ASSERT_NE(world().Find("Fresh Hub"), nullptr);
    EXPECT_EQ(world().Find("Hub"), nullptr);
    EXPECT_EQ(User::instance, world().Find("Fresh Hub")->GetComponent<User>());
    // Runs past the 5 s delay of the call made before the restart, which proves that the call was
    // killed and not merely postponed.
    RealSeconds(6.0);
    EXPECT_FALSE(fired);
}

}  // namespace
