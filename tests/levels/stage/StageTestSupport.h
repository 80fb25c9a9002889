#pragma once
// A small level for the stage tests: tweens, a hub holding test settings, a wallet, a stage root and the
// player gunner, plus test doubles of the puzzle pieces (a goal and a plain puzzle) that count what the
// area does to them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/assets/AssetRef.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "levels/IGoal.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"

namespace stage_test {

// A puzzle that counts its resets.
class CountingPuzzle : public eng::Component, public IPuzzle {
public:
    int resets = 0;
    void ResetPuzzle() override { ++resets; }
    PuzzleArea* puzzleArea() const override { return area_.get(); }
    void SetPuzzleArea(PuzzleArea* area) override { area_.Reset(area); }

private:
    eng::WeakRef<PuzzleArea> area_;
};

// A goal reached when the test says so (Reach); counts its resets.
class TestGoal : public eng::Component, public IGoal {
public:
    int resets = 0;
    void Reach() { condition_.Raise(); }
    void ResetPuzzle() override { ++resets; }
    PuzzleArea* puzzleArea() const override { return area_.get(); }
    void SetPuzzleArea(PuzzleArea* area) override { area_.Reset(area); }
    std::string GetGoalName() override { return "Test goal"; }
    eng::GameObject* GetGoalObject() override { return &gameObject(); }
    eng::Event<>& goalCondition() override { return condition_; }

private:
    eng::Event<> condition_;
    eng::WeakRef<PuzzleArea> area_;
};

class StageWorld : public testing_support::EngineTest {
protected:
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    User* hub = nullptr;
    UserData* wallet = nullptr;
    Stage* stage = nullptr;
    PlayerGunner* player = nullptr;
    // Every area event heard through the class-wide event, as "<area>:<event>".
    std::vector<std::string> events;
    eng::ScopedConnection eventLog;

    void SetUp() override {
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::PhysicsWorld>();
        if (eng::Layers::NameToLayer("Player") < 0) eng::Layers::SetName(kPlayerLayer, "Player");
        if (eng::Layers::NameToLayer("Shell") < 0) eng::Layers::SetName(kShellLayer, "Shell");
        settings->enableReplay = true;
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        hub->settings = eng::AssetRef<Settings>("test/settings", settings);
        wallet = world().CreateGameObject("Wallet")->AddComponent<UserData>();
        eventLog = PuzzleArea::onAnyAreaEvent.Subscribe([this](PuzzleArea& a, std::string_view name) {
            events.push_back(a.name() + ":" + std::string(name));
        });
    }
    void TearDown() override {
        eventLog.Disconnect();
        User::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }

    static constexpr int kPlayerLayer = 8;
    static constexpr int kShellLayer = 10;

    // The level's root with its stage; call before the areas so that they sit under it.
    Stage* MakeStage() {
        stage = world().CreateGameObject("Level")->AddComponent<Stage>();
        return stage;
    }
    // An area under the stage with `goals` test goals and `puzzles` plain puzzles as children.
    PuzzleArea* MakeArea(const std::string& name, int goals, int puzzles = 0) {
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject(name, stage ? &stage->transform() : nullptr);
        auto* area = root->AddComponent<PuzzleArea>();
        for (int i = 0; i < goals; ++i)
            world()
                .CreateGameObject(name + "_goal" + std::to_string(i), &root->transform())
                ->AddComponent<TestGoal>();
        for (int i = 0; i < puzzles; ++i)
            world()
                .CreateGameObject(name + "_puzzle" + std::to_string(i), &root->transform())
                ->AddComponent<CountingPuzzle>();
        return area;
    }
    template <class T>
    static std::vector<T*> Pieces(PuzzleArea& area) {
        return area.gameObject().GetComponentsInChildren<T>(true);
    }
    // The gunner, on the "Player" layer, made the current player.
    PlayerGunner* MakePlayer() {
        eng::GameObject* g = world().CreateGameObject("Gunner");
        g->SetLayer(eng::Layers::NameToLayer("Player"));
        player = g->AddComponent<PlayerGunner>();
        Player::instance = player;
        return player;
    }
    // Runs the level (the hub's run flag) and one frame so that every piece has started.
    void RunLevel() {
        Frames(1);
        hub->RunGame();
    }
    // Steps frames until `seconds` of game time have passed (the clock runs at 60 frames a second).
    void GameSeconds(double seconds) {
        const double end = time().time() + seconds - 1e-9;
        while (time().time() < end) engine.Tick();
    }
};

}  // namespace stage_test
