// The puzzle area's turn as a state machine: every way it moves and every call it refuses, what the pieces
// and the hub see of it while each event is raised, and the replay skipped while the replay settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StageTestSupport.h"
#include "characters/Enemy.h"
#include "engine/core/Log.h"
#include "levels/PuzzleArea.h"
#include "shooting/Gun.h"

namespace {

using stage_test::TestGoal;
using State = PuzzleArea::TurnState;
using Level = eng::log::Level;

class TurnTest : public stage_test::StageWorld {
protected:
    PuzzleArea* area = nullptr;
    // Every event of "Area" and the hub's win and fail, each with the area's turn as it stood then.
    std::vector<std::string> trace;
    eng::ScopedConnection areaLog, winLog, failLog;
    eng::log::Capture quiet;  // the gun's missing bullet template, the refused calls

    // "Area" with one goal and one plain puzzle, optionally replayed, optionally followed by "Next"; the
    // gunner holds a gun without a bullet template, so each of its shots ends right after the wind-up.
    void Build(bool replay, bool nextArea) {
        MakeStage();
        {
            eng::World::CreationBatch batch(world());
            area = MakeArea("Area", 1, 1);
            area->enableReplay = replay;
            if (nextArea) MakeArea("Next", 1);
        }
        MakePlayer();
        player->currentGun = player->gameObject().AddComponent<Gun>();
        RunLevel();
        areaLog = PuzzleArea::onAnyAreaEvent.Subscribe([this](PuzzleArea& a, std::string_view name) {
            if (&a == area) trace.push_back(std::string(name) + " " + Turn());
        });
        winLog = hub->onGameFinished.Subscribe([this] { trace.push_back("win " + Turn()); });
        failLog = hub->onGameFailed.Subscribe([this] { trace.push_back("fail " + Turn()); });
    }
    // The state, then the queries as letters: entered, running, started, replaying, settling, finished.
    std::string Turn() const {
        std::string s(PuzzleArea::TurnStateName(area->turnState()));
        s += ' ';
        s += area->areaEnabled() ? 'e' : '.';
        s += area->turnIsRunning() ? 'r' : '.';
        s += area->turnIsStarted() ? 't' : '.';
        s += area->turnIsReplaying() ? 'p' : '.';
        s += area->settling() ? 's' : '.';
        s += area->areaFinished() ? 'f' : '.';
        return s;
    }
    void WaitOutTheDelay() {
        for (int i = 0; i < 600 && area->settling(); ++i) engine.Tick();
        ASSERT_FALSE(area->settling()) << "the settling delay never ended";
    }
    template <class F>
    void TickUntil(F done) {
        for (int i = 0; i < 600 && !done(); ++i) engine.Tick();
    }
    // A shot made with the area's own calls, reaching the goal or not, up to the end of its bullet.
    void ShotEnds(bool reach) {
        area->StartTurn();
        if (reach)
            for (TestGoal* g : Pieces<TestGoal>(*area)) g->Reach();
        area->EndTurn();
    }
    // The gunner fires its one bullet for real; returns once the area settles.
    void LastBulletEnds() {
        player->LaunchShell(nullptr);
        TickUntil([&] { return area->settling(); });
        ASSERT_EQ(player->bulletsCount(), 0);
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(events.begin(), events.end(), entry));
    }
};

// ---------------------------------------------------------------------------------------------------------
// Each way out of each state, and the calls each state refuses

enum class From {
    Waiting,
    Aiming,
    ShotInFlight,
    SettlingAfterAHit,
    SettlingAfterAMiss,
    SettlingAfterTheLastBullet,
    Replaying,
    ReplaySettling,
    Lost,
    Finished
};
enum class Call { EnableArea, StartTurn, EndTurn, EndTurnInstant, ResetArea, ReplayArea, WaitOutTheDelay };

struct StepCase {
    const char* name;
    From from;
    bool replay;  // the area replays its winning shot
    Call call;
    State to;
    std::vector<std::string> raised;  // the area's events raised by the call, in order
    bool refused;                     // the call is ignored with an info line
};

class TurnStepTest : public TurnTest, public testing::WithParamInterface<StepCase> {
protected:
    void Reach(From from, bool replay) {
        Build(replay, true);
        if (from == From::Waiting) return;
        area->EnableArea(player);
        switch (from) {
            case From::ShotInFlight: area->StartTurn(); break;
            case From::SettlingAfterAHit:
            case From::Finished:
            case From::Replaying:
            case From::ReplaySettling: ShotEnds(true); break;
            case From::SettlingAfterAMiss: ShotEnds(false); break;
            case From::SettlingAfterTheLastBullet:
            case From::Lost: LastBulletEnds(); break;
            default: break;
        }
        if (from == From::Finished || from == From::Replaying || from == From::ReplaySettling ||
            from == From::Lost)
            WaitOutTheDelay();
        if (from == From::ReplaySettling)
            TickUntil([&] { return area->settling(); });  // the replayed shot ends
    }
    void Make(Call call) {
        switch (call) {
            case Call::EnableArea: area->EnableArea(player); break;
            case Call::StartTurn: area->StartTurn(); break;
            case Call::EndTurn: area->EndTurn(); break;
            case Call::EndTurnInstant: area->EndTurnInstant(); break;
            case Call::ResetArea: area->ResetArea(); break;
            case Call::ReplayArea: area->ReplayArea(); break;
            case Call::WaitOutTheDelay: WaitOutTheDelay(); break;
        }
    }
};

State StateOf(From from) {
    switch (from) {
        case From::Waiting: return State::Waiting;
        case From::Aiming: return State::Aiming;
        case From::ShotInFlight: return State::ShotInFlight;
        case From::Replaying: return State::Replaying;
        case From::ReplaySettling: return State::ReplaySettling;
        case From::Lost: return State::Lost;
        case From::Finished: return State::Finished;
        default: return State::Settling;
    }
}

TEST_P(TurnStepTest, MovesOrRefuses) {
    const StepCase& c = GetParam();
    Reach(c.from, c.replay);
    ASSERT_EQ(area->turnState(), StateOf(c.from)) << PuzzleArea::TurnStateName(area->turnState());
    const size_t before = events.size();
    eng::log::Capture log;
    Make(c.call);
    EXPECT_EQ(area->turnState(), c.to) << PuzzleArea::TurnStateName(area->turnState());
    std::vector<std::string> raised(events.begin() + static_cast<std::ptrdiff_t>(before), events.end());
    for (std::string& e : raised) e.erase(0, std::string("Area:").size());
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(log.Contains(Level::Info, "is ignored while the turn is"), c.refused);
}

const std::string kStarted = "onAreaStarted", kTurnStart = "onAreaTurnStart",
                  kEndEarly = "onAreaTurnEndEarly", kTurnEnd = "onAreaTurnEnd", kReset = "onAreaTurnReset",
                  kCompleted = "onAreaСompleted";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnStepTest,
    testing::Values(
        StepCase{"Entry", From::Waiting, false, Call::EnableArea, State::Aiming, {kStarted}, false},
        StepCase{"Shot", From::Aiming, false, Call::StartTurn, State::ShotInFlight, {kTurnStart}, false},
        StepCase{"BulletGone", From::ShotInFlight, false, Call::EndTurn, State::Settling, {kEndEarly}, false},
        StepCase{"HitWithoutReplay", From::SettlingAfterAHit, false, Call::WaitOutTheDelay, State::Finished,
                 {kTurnEnd, kCompleted}, false},
        StepCase{"HitWithReplay", From::SettlingAfterAHit, true, Call::WaitOutTheDelay, State::Replaying,
                 {kTurnEnd, kCompleted, kTurnStart}, false},
        StepCase{"MissWithABulletLeft", From::SettlingAfterAMiss, false, Call::WaitOutTheDelay, State::Aiming,
                 {kTurnEnd, kReset}, false},
        StepCase{"MissWithTheLastBullet", From::SettlingAfterTheLastBullet, false, Call::WaitOutTheDelay,
                 State::Lost, {kTurnEnd}, false},
        StepCase{"ReplayedShotFired", From::Replaying, true, Call::StartTurn, State::Replaying, {kTurnStart}, false},
        StepCase{"ReplayedBulletGone", From::Replaying, true, Call::EndTurn, State::ReplaySettling, {kEndEarly},
                 false},
        StepCase{"ReplayOver", From::ReplaySettling, true, Call::WaitOutTheDelay, State::Finished, {kTurnEnd},
                 false},
        StepCase{"ReplaySkipped", From::Replaying, true, Call::EndTurnInstant, State::Finished, {}, false},
        StepCase{"ReplaySkippedWhileItSettles", From::ReplaySettling, true, Call::EndTurnInstant, State::Finished,
                 {}, false},
        // Without a player in the area: a shot is announced all the same, a piece's turn or replay runs.
        StepCase{"ShotBeforeTheEntry", From::Waiting, false, Call::StartTurn, State::Waiting, {kTurnStart}, false},
        StepCase{"ShotAfterTheFinish", From::Finished, false, Call::StartTurn, State::Finished, {kTurnStart}, false},
        StepCase{"ResetBeforeTheEntry", From::Waiting, false, Call::ResetArea, State::Aiming, {kReset}, false},
        StepCase{"ReplayBeforeTheEntry", From::Waiting, true, Call::ReplayArea, State::Replaying, {}, false},
        // Refused.
        StepCase{"TurnEndBeforeTheEntry", From::Waiting, false, Call::EndTurn, State::Waiting, {}, true},
        StepCase{"TurnEndBeforeATurnStart", From::Aiming, false, Call::EndTurn, State::Aiming, {}, true},
        StepCase{"SecondTurnEnd", From::SettlingAfterAHit, false, Call::EndTurn, State::Settling, {}, true},
        StepCase{"SecondEntry", From::Aiming, false, Call::EnableArea, State::Aiming, {}, true},
        StepCase{"ResetWhileTheShotFlies", From::ShotInFlight, false, Call::ResetArea, State::ShotInFlight, {}, true},
        StepCase{"ReplayWhileTheShotFlies", From::ShotInFlight, true, Call::ReplayArea, State::ShotInFlight, {},
                 true},
        StepCase{"ReplaySkipOutsideAReplay", From::Aiming, false, Call::EndTurnInstant, State::Aiming, {}, true},
        StepCase{"ResetWhileReplaying", From::Replaying, true, Call::ResetArea, State::Replaying, {}, true},
        StepCase{"SecondTurnEndOfTheReplay", From::ReplaySettling, true, Call::EndTurn, State::ReplaySettling, {},
                 true},
        StepCase{"TurnEndAfterTheLoss", From::Lost, false, Call::EndTurn, State::Lost, {}, true},
        StepCase{"ResetAfterTheLoss", From::Lost, false, Call::ResetArea, State::Lost, {}, true},
        StepCase{"ReplaySkipAfterTheLoss", From::Lost, false, Call::EndTurnInstant, State::Lost, {}, true},
        StepCase{"EntryAfterTheFinish", From::Finished, false, Call::EnableArea, State::Finished, {}, true},
        StepCase{"ResetAfterTheFinish", From::Finished, false, Call::ResetArea, State::Finished, {}, true},
        StepCase{"ReplayAfterTheFinish", From::Finished, false, Call::ReplayArea, State::Finished, {}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------------------
// What each event sees: the pieces read the queries from their handlers, so each event comes in the state
// it belongs to (the turn is still running while onAreaTurnEnd is raised, no longer for the completion, and
// still replaying while the replay's payout ends the level).

enum class Play { Hit, HitThenReplay, HitThenSkipTheReplay, HitThenSkipWhileTheReplaySettles, Miss, LastBullet };

struct TraceCase {
    const char* name;
    bool replay;
    bool nextArea;
    Play play;
    std::vector<std::string> expected;  // the trace, ending with the turn as the play left it
};

class TurnTraceTest : public TurnTest, public testing::WithParamInterface<TraceCase> {};

TEST_P(TurnTraceTest, EachEventSeesTheTurnAsItStands) {
    const TraceCase& c = GetParam();
    Build(c.replay, c.nextArea);
    area->EnableArea(player);
    switch (c.play) {
        case Play::Hit: ShotEnds(true); break;
        case Play::HitThenReplay:
            ShotEnds(true);
            WaitOutTheDelay();
            TickUntil([&] { return area->areaFinished(); });
            break;
        case Play::HitThenSkipTheReplay:
            ShotEnds(true);
            WaitOutTheDelay();
            area->EndTurnInstant();
            break;
        case Play::HitThenSkipWhileTheReplaySettles:
            ShotEnds(true);
            WaitOutTheDelay();
            TickUntil([&] { return area->settling(); });
            area->EndTurnInstant();
            break;
        case Play::Miss: ShotEnds(false); break;
        case Play::LastBullet: LastBulletEnds(); break;
    }
    TickUntil([] { return false; });  // whatever is still pending plays out
    trace.push_back("end " + Turn());
    EXPECT_EQ(trace, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnTraceTest,
    testing::Values(
        TraceCase{"WonWithoutReplay",
                  false,
                  true,
                  Play::Hit,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaСompleted Completed e.t...", "end Finished e.t..f"}},
        TraceCase{"LastAreaWonWithoutReplay",
                  false,
                  false,
                  Play::Hit,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaСompleted Completed e.t...", "win Finished e.t..f", "end Finished e.t..f"}},
        TraceCase{"LastAreaWonWithTheReplayPlayedOut",
                  true,
                  false,
                  Play::HitThenReplay,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaСompleted Completed e.t...", "onAreaTurnStart Replaying ertp..",
                   "onAreaTurnEndEarly Replaying ertp..", "onAreaTurnEnd ReplayEvaluating ertp..",
                   "win ReplayFinishing e.tp.f", "end Finished e.t..f"}},
        TraceCase{"ReplaySkippedDuringTheReplayedShot",
                  true,
                  true,
                  Play::HitThenSkipTheReplay,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaСompleted Completed e.t...", "onAreaTurnStart Replaying ertp..", "end Finished e.t..f"}},
        TraceCase{"ReplaySkippedWhileItSettles",
                  true,
                  true,
                  Play::HitThenSkipWhileTheReplaySettles,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaСompleted Completed e.t...", "onAreaTurnStart Replaying ertp..",
                   "onAreaTurnEndEarly Replaying ertp..", "end Finished e.t..f"}},
        TraceCase{"MissedWithABulletLeft",
                  false,
                  true,
                  Play::Miss,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...",
                   "onAreaTurnReset Resetting e.t...", "end Aiming ert..."}},
        TraceCase{"MissedWithTheLastBullet",
                  false,
                  true,
                  Play::LastBullet,
                  {"onAreaStarted Aiming er....", "onAreaTurnStart ShotInFlight ert...",
                   "onAreaTurnEndEarly ShotInFlight ert...", "onAreaTurnEnd Evaluating ert...", "fail Lost e.t...",
                   "end Lost e.t..."}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------------------

// The HUD's skip stays on screen until the replayed turn's end is announced, so the player can skip while the
// replay settles. The area then finishes at once; when the delay runs out there is nothing left to judge: no
// second completion, no second replay fired from a gunner already running on, no second payout.
TEST_F(TurnTest, ASkipWhileTheReplaySettlesFinishesTheAreaForGood) {
    MakeStage();
    Enemy* enemy = nullptr;
    {
        eng::World::CreationBatch batch(world());
        area = MakeArea("Area", 0);
        enemy = world().CreateGameObject("Enemy", &area->transform())->AddComponent<Enemy>();
        area->enableReplay = true;
        MakeArea("Next", 1);
    }
    MakePlayer();
    player->currentGun = player->gameObject().AddComponent<Gun>();
    RunLevel();
    area->EnableArea(player);
    area->StartTurn();
    enemy->goalCondition().Raise();
    area->EndTurn();
    WaitOutTheDelay();
    ASSERT_TRUE(area->turnIsReplaying());
    TickUntil([&] { return area->settling(); });
    ASSERT_EQ(area->turnState(), State::ReplaySettling);

    area->EndTurnInstant();
    EXPECT_TRUE(area->areaFinished());
    EXPECT_EQ(wallet->currentStageMoneys, 35);
    EXPECT_FALSE(player->isPlayerEngaged) << "the gunner runs on to the next area";
    TickUntil([] { return false; });
    EXPECT_EQ(area->turnState(), State::Finished);
    EXPECT_EQ(Count("Area:onAreaСompleted"), 1);
    EXPECT_EQ(Count("Area:onAreaTurnStart"), 2) << "the winning shot and its replay, no second replay";
    EXPECT_EQ(Count("Area:onAreaTurnEnd"), 1) << "the skipped replay's end is not judged";
    EXPECT_FALSE(player->isShooting);
    EXPECT_EQ(wallet->currentStageMoneys, 35) << "paid once";
    EXPECT_EQ(player->totalKillsCount, 1);
    EXPECT_TRUE(quiet.Contains(Level::Info, "the end of the settling delay is ignored while the turn is Finished"));
}

}  // namespace
