/*
 * Checks when routines start, resume and stop: each kind of wait against its clock, nesting,
 * stopping from outside and from within, and the end of the owner. A test hands a coroutine lambda
 * to a Runner component, which stores it and starts it, then runs frames or seconds through the
 * fixture and looks at the locals the lambda captured. Those locals have to outlive every resume,
 * so the frames are run inside the test that declares them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace {

// Runs whatever routine body a test gives it. The bodies are lambdas, whose captures live in the lambda
// object: the runner keeps each one alive for as long as its routine may run.
class Runner : public eng::Component {
public:
    // A coroutine lambda reads its captures through the lambda object after each wait, so the body
    // is stored first and the stored one is called. Calling the parameter would leave the routine
    // with a dead object once Run returns.
    eng::RoutineHandle Run(std::function<eng::Routine(Runner&)> body) {
        bodies_.push_back(std::make_unique<std::function<eng::Routine(Runner&)>>(std::move(body)));
        return StartRoutine((*bodies_.back())(*this));
    }

private:
    // The pointers keep each function at a fixed address while the vector grows. Entries stay
    // until the component is destroyed, even when their routine has ended.
    std::vector<std::unique_ptr<std::function<eng::Routine(Runner&)>>> bodies_;
};

class Routines : public testing_support::EngineTest {
protected:
    // Initialised after the EngineTest base, so world() can already be used. The world owns the
    // component.
    Runner* runner = world().CreateGameObject("runner")->AddComponent<Runner>();
};

struct WaitCase {
    const char* name;
    float timeScale;
    bool realtime;
    double waitSeconds;
    double expectResumeAfterReal;  // < 0: never within the test window
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeAfterTheRightClock) {
    const WaitCase c = GetParam();
    time().SetTimeScale(c.timeScale);
    // Negative means not resumed yet.
    double resumedAt = -1.0;
    runner->Run([&](Runner&) -> eng::Routine {
        if (c.realtime)
            co_await eng::WaitSecondsRealtime(c.waitSeconds);
        else
            co_await eng::WaitSeconds(c.waitSeconds);
        resumedAt = time().realtimeSinceStartup();
    });
    // Longer than the slowest case, which resumes after 5 s.
    RealSeconds(8.0);
    if (c.expectResumeAfterReal < 0) {
        EXPECT_LT(resumedAt, 0.0) << c.name;
    } else {
        ASSERT_GE(resumedAt, 0.0) << c.name;
        // Routines resume only on frames, so the time may be off by one frame of 1/60 s.
        EXPECT_NEAR(resumedAt, c.expectResumeAfterReal, 1.0 / 60.0 + 1e-6) << c.name;
    }
}

// Waiting 1.0 s of game time at scale 0.2 takes 1.0 / 0.2 = 5.0 real seconds, and at scale 0 it
// never ends. Realtime waits ignore the scale.
INSTANTIATE_TEST_SUITE_P(Clocks, RoutineWaits,
                         ::testing::Values(WaitCase{"game time at scale 1", 1.0f, false, 1.0, 1.0},
                                           WaitCase{"game time at scale 0.2", 0.2f, false, 1.0, 5.0},
                                           WaitCase{"game time at scale 0", 0.0f, false, 1.0, -1.0},
                                           WaitCase{"real time at scale 0.2", 0.2f, true, 1.0, 1.0},
                                           WaitCase{"real time at scale 0", 0.0f, true, 1.0, 1.0}),
                         [](const auto& testParam) {
                             std::string n = testParam.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "game time at scale 0.2" becomes "game_time_at_scale_0_2". The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(Routines, StartedRoutineRunsAtOnceUpToItsFirstWait) {
    std::vector<int> steps;
    runner->Run([&](Runner&) -> eng::Routine {
        steps.push_back(1);
        co_await eng::NextFrame();
        steps.push_back(2);
        co_await eng::NextFrame();
        steps.push_back(3);
    });
    EXPECT_EQ(steps, (std::vector<int>{1}));
    Frames(1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    // Only one of these five frames has work to do; the finished routine is then no longer counted
    // as running.
    Frames(5);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(world().routines().runningCount(), 0u);
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterContinues) {
    std::vector<std::string> log;
    // Not stored by the Runner, so this named local keeps the captures alive across the inner
    // wait.
    auto inner = [&]() -> eng::Routine {
        log.push_back("inner start");
        co_await eng::NextFrame();
        log.push_back("inner end");
    };
    runner->Run([&](Runner&) -> eng::Routine {
        log.push_back("outer start");
        // Awaiting a routine starts it at once, and its end continues the outer one in the same
        // frame, so no frame is lost on either side.
        co_await inner();
        log.push_back("outer end");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(Routines, WaitUntilChecksEachFrame) {
    bool open = false, passed = false;
    runner->Run([&](Runner&) -> eng::Routine {
        // The condition is captured by reference and asked again on later frames, so setting open
        // takes effect on the next one.
        co_await eng::WaitUntil([&] { return open; });
        passed = true;
    });
    Frames(3);
    EXPECT_FALSE(passed);
    open = true;
    Frames(1);
    EXPECT_TRUE(passed);
}

TEST_F(Routines, StopOneStopAllAndSelfStop) {
    int a = 0, b = 0, self = 0;
    // The pointer is captured by value, because the parameter n is gone when the returned body
    // runs.
    auto counter = [](int* n) {
        return [n](Runner&) -> eng::Routine {
            for (;;) {
                ++*n;
                co_await eng::NextFrame();
            }
        };
    };
    const auto ha = runner->Run(counter(&a));
    runner->Run(counter(&b));
    runner->Run([&](Runner& r) -> eng::Routine {
        ++self;
        co_await eng::NextFrame();
        ++self;
        r.StopAllRoutines();  // from inside a routine, itself included
        ++self;               // the current run finishes its step
        co_await eng::NextFrame();
        ++self;
    });
    // Each body has run once by now, so a stays at 1. In the first frame b resumes and reaches 2,
    // then the third routine goes from 1 to 3 and stops them all, itself included.
    runner->StopRoutine(ha);
    EXPECT_FALSE(world().routines().IsRunning(ha));
    Frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);  // stopped by the self-stopping routine in the first frame
    EXPECT_EQ(self, 3);
    EXPECT_EQ(world().routines().runningCount(), 0u);
}

TEST_F(Routines, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
    int ticks = 0;
    auto forever = [&](Runner&) -> eng::Routine {
        for (;;) {
            ++ticks;
            co_await eng::NextFrame();
        }
    };
    runner->Run(forever);
    // Disabling the component leaves its routine running: one tick at the start and two frames
    // make 3. Deactivating the object below ends it.
    runner->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(ticks, 3);
    runner->gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(world().routines().runningCount(), 0u);

    // Reactivation does not bring the old routine back. The new one ticks once as it starts, from
    // 3 to 4, and the destruction keeps it from ticking again.
    runner->gameObject().SetActive(true);
    runner->Run(forever);
    world().Destroy(&runner->gameObject());
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(world().routines().runningCount(), 0u);
}

TEST_F(Routines, ARoutineThatDestroysItsOwnerEndsCleanly) {
    bool after = false;
    runner->Run([&](Runner& r) -> eng::Routine {
        co_await eng::NextFrame();
        // Destroys the Runner and with it the stored body that is running. Up to the next wait
        // nothing may touch r or a capture.
        r.world().DestroyImmediate(&r.gameObject());
        co_await eng::NextFrame();
        after = true;
    });
    Frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(world().routines().runningCount(), 0u);
}

TEST_F(Routines, FixedStepWaitsFollowPhysicsSteps) {
    int steps = 0;
    runner->Run([&](Runner&) -> eng::Routine {
        for (;;) {
            co_await eng::NextFixedStep();
            ++steps;
        }
    });
    RealSeconds(1.0);
    // Physics runs 50 steps in a second; one more or less depends on where the second falls
    // between steps.
    EXPECT_NEAR(steps, 50, 1);
    // At scale 0 no game time passes, so no step comes and the routine stays suspended.
    time().SetTimeScale(0.0f);
    const int before = steps;
    RealSeconds(1.0);
    EXPECT_EQ(steps, before);
}

// All of them wait at the same time and must resume within one frame, so a limit per frame or
// storage that moves while it grows would show here.
TEST_F(Routines, TenThousandRoutinesAllResume) {
    int resumed = 0;
    for (int i = 0; i < 10000; ++i)
        runner->Run([&](Runner&) -> eng::Routine {
            co_await eng::NextFrame();
            ++resumed;
        });
    Frames(1);
    EXPECT_EQ(resumed, 10000);
}

}  // namespace
