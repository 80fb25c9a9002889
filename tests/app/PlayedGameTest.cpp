// Whole games played headless by the autoplay bot through the game's own engine and shipped game scene,
// with a small pack of test levels (tests/app/data/levels) in place of the shipped one: the start screen,
// every area, the finish or failure screen, the scene reload, the next level, and the quit at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "support/EngineTest.h"

namespace {

std::filesystem::path LevelFile(const std::string& name) {
    return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "app") / "data" / "levels" / (name + ".json");
}

// Gives every game scene's level manager the test pack and a factory that creates its levels from the
// test data (compiled once against the shipped assets, so the placed enemies are the game's own).
class TestPack final : public eng::EngineModule {
public:
    TestPack(eng::Engine& engine, std::vector<std::string> levels)
        : engine_(engine), levels_(std::move(levels)) {}

    void SceneLoaded(int) override {
        StageManager* m = StageManager::instance.get();
        if (!m) return;
        StageManager::PackList list;
        StageManager::StagesPackData pack{"tests", {}};
        for (size_t i = 0; i < levels_.size(); ++i)
            pack.stageData.push_back(
                StageManager::StageData{static_cast<int>(i + 1), false, false, false,
                                        "Assets/Resources/tests/" + levels_[i] + ".prefab"});
        list.stagesPacks.push_back(pack);
        m->SetPackList(list);
        m->stageFactory = [this](const std::string& key) -> eng::GameObject* {
            const std::string name = key.substr(key.rfind('/') + 1);
            auto t = Compile(name);
            return t ? t->Instantiate(engine_.world()) : nullptr;
        };
    }

    std::shared_ptr<const eng::Template> Compile(const std::string& name) {
        if (auto it = compiled_.find(name); it != compiled_.end()) return it->second;
        std::ifstream in(LevelFile(name));
        if (!in) return nullptr;
        const nlohmann::json data = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
        eng::Assets* assets = engine_.GetModule<eng::Assets>();
        eng::ParseContext ctx(LevelFile(name).string(), assets->registry(), assets);
        auto t = eng::Template::Compile(name, data, ctx, assets);
        errors_.insert(errors_.end(), ctx.errors().begin(), ctx.errors().end());
        compiled_[name] = t;
        return t;
    }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    eng::Engine& engine_;
    std::vector<std::string> levels_;
    std::map<std::string, std::shared_ptr<const eng::Template>> compiled_;
    std::vector<std::string> errors_;
};

// Frames one level may take at most (three simulated minutes).
constexpr int kFramesPerLevel = 60 * 180;

class PlayedGame : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::ostringstream log;
    app::HeadlessSession* session = nullptr;
    app::AutoplayBot* bot = nullptr;
    TestPack* pack = nullptr;

    std::filesystem::path StorePath() const { return dir / "store.db"; }

    void Start(std::vector<std::string> levels, int levelLimit, app::AutoplayBot::Aim aim,
               app::AutoplayBot::Style style = app::AutoplayBot::Style::Perfect()) {
        engine = app_tests::CreateHeadlessGame(StorePath());
        pack = &engine->AddModule<TestPack>(*engine, std::move(levels));
        session = &engine->AddModule<app::HeadlessSession>(*engine, &log, levelLimit);
        bot = &engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(), aim, style);
        // As the application starts: the start scene with its loading bar, which loads the game scene.
        engine->scenes().LoadScene(0);
    }
    // Runs until the session has quit through the application's quit path, within a bound.
    bool RunToQuit(int levels) {
        for (int i = 0; i < levels * kFramesPerLevel && !engine->quitRequested(); ++i) engine->Tick();
        return engine->quitRequested();
    }
    void TearDown() override {
        engine.reset();
        app_tests::ForgetGame();
    }
    std::vector<nlohmann::json> Events(const std::string& name = "") const {
        std::vector<nlohmann::json> out;
        std::istringstream in(log.str());
        for (std::string l; std::getline(in, l);) {
            auto j = nlohmann::json::parse(l);
            if (name.empty() || j.at("event") == name) out.push_back(j);
        }
        return out;
    }
    // The event names so far, for failure messages.
    std::string Story() const {
        std::string out;
        for (auto& e : Events()) out += e.at("event").get<std::string>() + " ";
        return out;
    }
    // A saved int as the store holds it once the engine is gone; `fallback` when absent.
    int Saved(const std::string& key, int fallback) {
        eng::Store store(StorePath());
        return store.GetInt(key, fallback);
    }
};

TEST_F(PlayedGame, TheBotWinsEveryLevelAndTheStoreHoldsTheNextLevelAndTheSumOfTheEarnings) {
    eng::log::Capture quiet;
    // one_area: 2 kills in its only area (35 x 2); two_areas: 1 then 2 (35 x 1 + 35 x 3).
    Start({"one_area", "two_areas", "one_area"}, 3, app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunToQuit(3)) << "the run never reached its level limit: " << Story();
    ASSERT_TRUE(pack->errors().empty()) << pack->errors().front();

    const app::SessionSummary s = session->Summary();
    EXPECT_EQ(s.won, 3);
    EXPECT_EQ(s.failed, 0);
    EXPECT_EQ(s.levelsPlayed, 3);
    EXPECT_EQ(bot->shotsFired(), 4) << "one bullet per area";
    const auto finished = Events("onGameFinished");
    ASSERT_EQ(finished.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(finished[i].at("level").get<int>(), i + 1);
    EXPECT_EQ(Events("kill").size(), 7u);
    EXPECT_FALSE(Events("onApplicationQuit").empty()) << "the run ends through the quit path";

    engine.reset();
    EXPECT_EQ(Saved("Stage", 0), 4) << "the last level's advance was saved on quit";
    EXPECT_EQ(Saved("moneys", -1), 70 + 140 + 70);
}

TEST_F(PlayedGame, AMissFailsTheLevelAndTheRetryPlaysTheSameLevelAgain) {
    eng::log::Capture quiet;
    Start({"one_area", "two_areas"}, 2, app::AutoplayBot::Aim::Miss);
    ASSERT_TRUE(RunToQuit(2)) << Story();
    const app::SessionSummary s = session->Summary();
    EXPECT_EQ(s.failed, 2);
    EXPECT_EQ(s.won, 0);
    const auto failed = Events("onGameFailed");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].at("level").get<int>(), 1);
    EXPECT_EQ(failed[1].at("level").get<int>(), 1) << "retry plays the same level";
    EXPECT_TRUE(Events("onAreaСompleted").empty());
    engine.reset();
    EXPECT_EQ(Saved("Stage", 1), 1);
    EXPECT_EQ(Saved("moneys", 0), 0);
}

TEST_F(PlayedGame, ARetryIsInitialisedThenRunAndReportedAsStartedLikeTheFirstTry) {
    eng::log::Capture quiet;
    Start({"one_area"}, 2, app::AutoplayBot::Aim::Miss);
    ASSERT_TRUE(RunToQuit(2)) << Story();
    ASSERT_EQ(session->Summary().failed, 2);
    // Each try of the level, from its init on: its lifecycle events and the publisher's reports.
    std::vector<std::vector<std::string>> tries;
    for (const auto& e : Events()) {
        const std::string name = e.at("event");
        if (name == "onGameInit") tries.emplace_back();
        if (tries.empty()) continue;
        if (name == "onGameInit" || name == "onGameRunned" || name == "onGameFailed")
            tries.back().push_back(name);
        if (name == "report") {
            tries.back().push_back(e.at("report").at("event"));
            EXPECT_EQ(e.at("report").at("level"), 1) << "the stage's events number";
        }
    }
    ASSERT_EQ(tries.size(), 2u) << Story();
    for (const auto& t : tries) {
        auto at = [&t](const char* name) { return std::find(t.begin(), t.end(), name) - t.begin(); };
        const std::string seen = testing::PrintToString(t);
        EXPECT_LT(at("onGameInit"), at("onGameRunned")) << seen;
        EXPECT_LT(at("onGameRunned"), at("onGameFailed")) << seen;
        EXPECT_EQ(std::count(t.begin(), t.end(), "level_started"), 1) << seen;
        EXPECT_EQ(std::count(t.begin(), t.end(), "level_failed"), 1) << seen;
        EXPECT_LT(at("level_started"), at("level_failed")) << seen;
    }
}

TEST_F(PlayedGame, RetriesInQuickSuccessionShowOneInterstitialAMinuteAtMost) {
    eng::log::Capture quiet;
    {
        eng::Store store(StorePath());
        store.SetInt("Stage", 2);  // a retry's interstitial comes from level 2 on
        ASSERT_TRUE(store.Commit());
    }
    Start({"one_area", "one_area"}, 9, app::AutoplayBot::Aim::Miss);
    ASSERT_TRUE(RunToQuit(9)) << Story();
    ASSERT_EQ(session->Summary().failed, 9);
    // Headless cards last 0 s: each one shown closes a frame after it started.
    std::vector<double> shown;
    int none = 0;
    for (const auto& e : Events("ad")) {
        ASSERT_EQ(e.at("kind"), "interstitial") << e.dump();
        EXPECT_EQ(e.at("placement"), "ad_interstitial_level_failed") << e.dump();
        if (e.at("outcome") == "closed") shown.push_back(e.at("realtime").get<double>());
        if (e.at("outcome") == "none") ++none;
    }
    EXPECT_EQ(static_cast<int>(shown.size()) + none, 8) << "one request for each of the 8 retries";
    ASSERT_FALSE(shown.empty()) << "the first retry shows one";
    EXPECT_GT(none, 0) << "retries a few seconds apart are not each an interstitial";
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i] - shown[i - 1], 60.0 - 1.0 / 30.0) << "interstitials " << i << " and " << i + 1;
}

// A level whose only enemy stands behind something the bullet must not touch: the bot plans its way round.
class PlayedObstacleLevel : public PlayedGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayedObstacleLevel, TheBotGoesRoundWhatStandsInTheLineOfFire) {
    eng::log::Capture quiet;
    Start({GetParam()}, 1, app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunToQuit(1)) << Story();
    ASSERT_TRUE(pack->errors().empty()) << pack->errors().front();
    EXPECT_EQ(session->Summary().won, 1) << Story();
    EXPECT_EQ(bot->shotsFired(), 1);
    const auto kills = Events("kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].at("class"), "Enemy");
    for (const auto& hit : Events("hit")) EXPECT_NE(hit.at("class"), "Hostage") << "the hostage was hit";
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayedObstacleLevel, ::testing::Values("hostage_in_line", "wall_in_line"));

}  // namespace

// A level with a piece in the line of fire that the bullet flies through, breaking it: the bot flies
// straight on through it rather than round it.
struct PassCase {
    const char* level;
    const char* piece;  // the class of the piece that must break under the bullet
};

std::ostream& operator<<(std::ostream& os, const PassCase& c) {
    return os << c.level;
}

class PlayedPassLevel : public PlayedGame, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PlayedPassLevel, TheBotFliesThroughWhatLetsTheBulletPass) {
    eng::log::Capture quiet;
    Start({GetParam().level}, 1, app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunToQuit(1)) << Story();
    ASSERT_TRUE(pack->errors().empty()) << pack->errors().front();
    EXPECT_EQ(session->Summary().won, 1) << Story();
    EXPECT_EQ(bot->shotsFired(), 1);
    int broken = 0;
    for (const auto& d : Events("destruct"))
        if (d.at("class") == GetParam().piece && d.at("by") == "bullet" && !d.at("replay").get<bool>())
            ++broken;
    EXPECT_EQ(broken, 1) << "the bullet broke the " << GetParam().piece << " in its way";
}

std::string PassName(const ::testing::TestParamInfo<PassCase>& p) {
    return p.param.level;
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayedPassLevel,
                         ::testing::Values(PassCase{"glass_in_line", "Glass"},
                                           PassCase{"crate_in_line", "Destructible"}),
                         PassName);

// A level whose enemies stand where no bullet reaches, in a walled pen: only a piece whose lethal space
// covers them wins, a barrel whose blast reaches them or a switch wired to a kill box over them. The
// enemies die by it, never by the bullet.
struct BlastCase {
    const char* level;
    const char* piece;  // the class of what the bullet must hit
};

std::ostream& operator<<(std::ostream& os, const BlastCase& c) {
    return os << c.level;
}

class PlayedBlastLevel : public PlayedGame, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(PlayedBlastLevel, TheBotSetsOffThePieceThatKillsTheEnemiesOutOfReach) {
    eng::log::Capture quiet;
    Start({GetParam().level}, 1, app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunToQuit(1)) << Story();
    ASSERT_TRUE(pack->errors().empty()) << pack->errors().front();
    EXPECT_EQ(session->Summary().won, 1) << Story();
    EXPECT_EQ(bot->shotsFired(), 1);
    int pieceHits = 0;
    for (const auto& hit : Events("hit")) {
        EXPECT_NE(hit.at("class"), "Enemy") << "the bullet reached into the pen";
        if (hit.at("class") == GetParam().piece) ++pieceHits;
    }
    EXPECT_GE(pieceHits, 1) << Story();
    int kills = 0;
    for (const auto& k : Events("kill"))
        if (k.at("class") == "Enemy" && !k.at("replay").get<bool>()) ++kills;
    EXPECT_EQ(kills, 2);
}

std::string BlastName(const ::testing::TestParamInfo<BlastCase>& p) {
    return p.param.level;
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayedBlastLevel,
                         ::testing::Values(BlastCase{"barrel_behind_cover", "Explosive"},
                                           BlastCase{"switch_behind_cover", "TrapHitActivator"}),
                         BlastName);

// The barrel's blast would reach the enemy and a hostage beside it: the bot leaves the barrel alone and
// goes round into the pen's opening; nothing explodes, the hostage lives.
TEST_F(PlayedGame, TheBotNeverSetsOffABlastThatReachesAHostage) {
    eng::log::Capture quiet;
    Start({"barrel_by_hostage"}, 1, app::AutoplayBot::Aim::Win);
    ASSERT_TRUE(RunToQuit(1)) << Story();
    ASSERT_TRUE(pack->errors().empty()) << pack->errors().front();
    EXPECT_EQ(session->Summary().won, 1) << Story();
    EXPECT_EQ(bot->shotsFired(), 1);
    for (const auto& hit : Events("hit")) EXPECT_NE(hit.at("class"), "Explosive") << "the barrel was shot";
    EXPECT_TRUE(Events("trap").empty()) << "a blast went off";
    for (const auto& k : Events("kill")) EXPECT_EQ(k.at("class"), "Enemy");
}

// The human style's limits, watched from outside the bot: the gunner's state and the pointer the game
// reads each frame.
class PlayedHuman : public PlayedGame {
protected:
    struct Watch {
        std::vector<int> reactions;  // frames from each bullet's offer to its shot
        float largestMove = 0.0f;    // the largest finger movement in one frame while it stays down
        int moves = 0;               // frames the held finger moved
        std::vector<eng::Vec2> trace;
    };
    // Whether the gunner is ready to shoot in a playable area: a bullet is on offer.
    static bool Offered() {
        auto* gunner = Player::GetInstance<PlayerGunner>();
        PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
        return area && area->areaEnabled() && !area->settling() && !area->areaFinished() &&
               !area->turnIsReplaying() && gunner->enableShooting && !gunner->isShooting &&
               gunner->bulletsCount() > 0;
    }
    Watch RunWatched(int levels) {
        Watch w;
        const eng::Input& in = *engine->GetModule<eng::Input>();
        int offeredAt = -1;  // the frame the bullet on offer was offered; -1: none
        bool wasHeld = false;
        const PlayerGunner* lastGunner = nullptr;
        int lastBullets = 0;
        eng::Vec2 last{0.0f};
        for (int i = 0; i < levels * kFramesPerLevel && !engine->quitRequested(); ++i) {
            engine->Tick();
            // A shot spends one of the gunner's bullets the moment the release fires it.
            auto* gunner = Player::GetInstance<PlayerGunner>();
            const int bullets = gunner ? gunner->bulletsCount() : 0;
            if (gunner && gunner == lastGunner && bullets < lastBullets)
                w.reactions.push_back(offeredAt >= 0 ? i - offeredAt : -1);
            lastGunner = gunner;
            lastBullets = bullets;
            if (Offered()) {
                if (offeredAt < 0) offeredAt = i;
            } else {
                offeredAt = -1;
            }
            const eng::Vec2 p = in.pointerPosition();
            if (in.GetPointer() && wasHeld && !in.GetPointerDown()) {
                const float move = glm::length(p - last);
                w.largestMove = std::max(w.largestMove, move);
                if (move > 0.0f) ++w.moves;
            }
            if (in.GetPointer()) w.trace.push_back(p);
            wasHeld = in.GetPointer();
            last = p;
        }
        return w;
    }
};

TEST_F(PlayedHuman, NoBulletIsFiredBeforeTheReactionTimeAndTheLevelsAreStillWon) {
    eng::log::Capture quiet;
    app::AutoplayBot::Style style = app::AutoplayBot::Style::Human();
    style.reactionMin = style.reactionMax = 2.0f;  // 120 frames
    style.wrongTargetChance = 0.0f;
    Start({"one_area", "two_areas"}, 2, app::AutoplayBot::Aim::Win, style);
    const Watch w = RunWatched(2);
    ASSERT_TRUE(engine->quitRequested()) << Story();
    EXPECT_EQ(session->Summary().won, 2) << Story();
    ASSERT_EQ(w.reactions.size(), 3u) << "one bullet per area";
    for (int frames : w.reactions) EXPECT_GE(frames, 120) << "fired before the reaction time";
}

TEST_F(PlayedHuman, TheFingerNeverMovesFasterThanItsBound) {
    eng::log::Capture quiet;
    const app::AutoplayBot::Style style = app::AutoplayBot::Style::Human();
    Start({"one_area", "two_areas"}, 2, app::AutoplayBot::Aim::Win, style);
    const Watch w = RunWatched(2);
    ASSERT_TRUE(engine->quitRequested()) << Story();
    EXPECT_GT(w.moves, 10) << "the bullets were never steered";
    EXPECT_LE(w.largestMove, style.maxDragPixels + 1e-3f);
}

// One seed, one game: the human's draws all come from the shared generator. Another seed, another hand.
TEST_F(PlayedHuman, ARunRepeatsUnderOneSeedAndDiffersUnderAnother) {
    eng::log::Capture quiet;
    auto play = [this](uint64_t seed) {
        Start({"two_areas"}, 1, app::AutoplayBot::Aim::Win, app::AutoplayBot::Style::Human());
        eng::Random::Shared().Seed(seed);
        Watch w = RunWatched(1);
        EXPECT_TRUE(engine->quitRequested()) << Story();
        engine.reset();
        app_tests::ForgetGame();
        log.str("");
        std::filesystem::remove(StorePath());
        return w;
    };
    const Watch a = play(7), b = play(7), c = play(8);
    ASSERT_GT(a.trace.size(), 10u);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.reactions, b.reactions);
    EXPECT_NE(a.trace, c.trace);
    EXPECT_NE(a.reactions, c.reactions) << "the reaction times are the bot's own draws";
}
