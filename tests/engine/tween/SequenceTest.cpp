// Sequences: placement by time, Join/Insert/intervals/callbacks, loops, and chained tweens that never drift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using eng::Ease;
using eng::Tween;
using eng::TweenHandle;
using tween_test::TweenTest;

// gtest builds a new fixture for each test, so the values, the clock and the events start from
// zero.
class Sequences : public TweenTest {
protected:
    float a = 0.0f, b = 0.0f, c = 0.0f;
    double clock = 0.0;  // seconds stepped so far
    std::vector<std::string> events;

    // The tween keeps a reference to `v`, which must outlive it. With linear easing a value that
    // starts at 0 is simply end * elapsed / duration, which gives the numbers expected below.
    TweenHandle Linear(float& v, float end, float duration) {
        return Tween::To([&v] { return v; }, [&v](float f) { v = f; }, end, duration).SetEase(Ease::Linear);
    }
    void Tick(float dt) {
        // Advanced before the step, so an event fired during the step is stamped with the time at
        // which the step ends.
        clock += dt;
        Step(dt);
    }
    auto Mark(std::string name) {
        // to_string gives six decimals, and the first five characters of "0.250000" are "0.250".
        // That form holds for times below 10 s.
        return [this, name] { events.push_back(name + "@" + std::to_string(clock).substr(0, 5)); };
    }
};

TEST_F(Sequences, AChainedTweenEndsExactlyWhenTheChainDoesWhateverTheFrameSteps) {
    bool done = false;
    Tween::Sequence().Append(Linear(a, 1.0f, 0.7f)).Append(Linear(b, 1.0f, 0.3f)).OnComplete([&] {
        done = true;
    });
    // The steps miss the joint at 0.7 s on purpose. The time left over in the second step must go
    // to the next child; if that child waited for the next frame, `b` would still be 0 at 0.9 s
    // and the chain would end late.
    Tick(0.45f);
    EXPECT_NEAR(a, 0.45f / 0.7f, 1e-5f);
    EXPECT_EQ(b, 0.0f);
    Tick(0.45f);  // 0.9 s: the first is done at 0.7, the second has had 0.2 of its 0.3 s
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 2.0f / 3.0f, 1e-4f);
    EXPECT_FALSE(done);
    Tick(0.1f);  // exactly 1.0 s
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_TRUE(done);
}

TEST_F(Sequences, OneHugeStepRunsEveryChildAndCallbackInTimeOrder) {
    Tween::Sequence()
        .Append(Linear(a, 1.0f, 0.5f).OnComplete(Mark("a")))
        .AppendCallback(Mark("cb"))
        .Append(Linear(b, 1.0f, 0.5f).OnStart(Mark("b-start")).OnComplete(Mark("b")))
        .OnComplete(Mark("seq"));
    // One step covers the whole second of play, so all stamps read 5.000 and only the order is
    // tested. `b` has to start and complete within that step.
    Tick(5.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"a@5.000", "cb@5.000", "b-start@5.000", "b@5.000", "seq@5.000"}));
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

TEST_F(Sequences, JoinInsertIntervalsAndCallbacksLandAtTheirTimes) {
    auto seq = Tween::Sequence();
    seq.Append(Linear(a, 1.0f, 1.0f))
        .Join(Linear(b, 1.0f, 0.5f).OnComplete(Mark("b")))  // with a, from 0
        .Insert(0.25f, Linear(c, 1.0f, 0.5f).OnStart(Mark("c-start")))
        .AppendCallback(Mark("end-of-a"))  // at 1.0
        .InsertCallback(0.5f, Mark("half"))
        .AppendInterval(0.5f)
        .AppendCallback(Mark("after-interval"))  // at 1.5
        .OnComplete(Mark("seq"));
    // The insert ends at 0.25 + 0.5 = 0.75 s, inside the first child, so it adds no length. The
    // total is 1.0 plus the interval of 0.5.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    // Steps of 1/8 s are exact, so every event lands on a known step.
    for (int i = 0; i < 4; ++i) Tick(0.125f);
    // At 0.5 s `c` has run for 0.25 of its 0.5 s, while `b` has just ended.
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    // Runs to 2.0 s, half a second past the end, to show that nothing fires twice.
    for (int i = 0; i < 12; ++i) Tick(0.125f);
    // "b" and "half" both fall at 0.5 s, and the child's completion is expected ahead of the
    // callback.
    EXPECT_EQ(events, (std::vector<std::string>{"c-start@0.250", "b@0.500", "half@0.500", "end-of-a@1.000",
                                                "after-interval@1.500", "seq@1.500"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, PrependIntervalAndPrependShiftEverythingLater) {
    auto seq = Tween::Sequence();
    // Each prepend pushes back what is already there: `b` runs from 0 to 0.25, the gap lasts to
    // 0.5 and `a` runs from 0.5 to 1.0.
    seq.Append(Linear(a, 1.0f, 0.5f)).PrependInterval(0.25f).Prepend(Linear(b, 1.0f, 0.25f));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Tick(0.25f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(a, 0.0f);
    Tick(0.5f);
    // At 0.75 s `a` has had 0.25 of its 0.5 s.
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(Sequences, ChainedMovesOfOneTargetReadTheirStartWhenTheyBeginAndRestartFromTheFirst) {
    auto& t = MakeTransform();
    int loopsDone = 0;
    auto seq = Tween::Sequence();
    seq.Append(eng::DoMoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Append(eng::DoMoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, eng::LoopType::Restart)
        .OnStepComplete([&] { ++loopsDone; });
    Tick(0.75f);
    // Had the second move read its start when it was built, it would go from 0 to 2 and stand at
    // 1.0 here.
    EXPECT_NEAR(t.position().x, 1.5f, 1e-5f);  // the second move started from 1, where the first ended
    Tick(0.5f);                                // 0.25 s into the second loop
    EXPECT_EQ(loopsDone, 1);
    // The second loop plays the first move from 0 again, not from the 2 where the first loop
    // ended.
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
    Tick(1.0f);
    EXPECT_EQ(loopsDone, 2);
    EXPECT_NEAR(t.position().x, 2.0f, 1e-5f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, AYoyoSequencePlaysBackwardsEveryOtherLoop) {
    int half = 0;
    auto seq = Tween::Sequence();
    seq.Append(Linear(a, 1.0f, 0.5f)).Append(Linear(b, 1.0f, 0.5f)).InsertCallback(0.5f, [&] { ++half; });
    seq.SetLoops(2, eng::LoopType::Yoyo);
    // Each loop lasts 1 s, so 1.25 s puts the playhead at 0.75 on its way back: `a` is still
    // complete and `b` is halfway.
    Tick(1.25f);  // back 0.25 s from the end
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    Tick(0.5f);
    // 1.75 s is position 0.25, where `b` is back at its start and `a` is halfway.
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, 0.0f);
    Tick(0.5f);
    EXPECT_EQ(a, 0.0f);
    // The callback sits at 0.5, which is crossed at 0.5 s going forward and at 1.5 s going back.
    EXPECT_EQ(half, 2);  // passed once each way
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, AnEndlessSequenceRepeatsItsCallbacksEveryLoop) {
    int flashes = 0;
    auto seq = Tween::Sequence();
    seq.AppendInterval(0.5f).AppendCallback([&] { ++flashes; }).SetLoops(-1).SetIgnoreTimeScale();
    // Scaled time stands still from here, so flashes can come only from real time.
    time().SetTimeScale(0.0f);
    RealSeconds(2.6);
    // 2.6 s holds five full loops of 0.5 s. The spare 0.1 s keeps the count clear of a loop
    // boundary.
    EXPECT_EQ(flashes, 5);
    EXPECT_TRUE(seq.IsActive());
    seq.Kill();
    RealSeconds(1.0);
    EXPECT_EQ(flashes, 5);
}

TEST_F(Sequences, ChildrenAreDrivenByTheSequenceAndRefuseDirectControl) {
    auto child = Linear(a, 1.0f, 1.0f);
    auto seq = Tween::Sequence();
    seq.AppendInterval(1.0f).Append(child);
    Tick(0.5f);
    EXPECT_EQ(a, 0.0f);  // not updated on its own
    eng::log::Capture capture;
    // Refused with a warning: the sequence owns the child's time, and the child must go on as if
    // nothing had been called.
    child.Kill();
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "inside a sequence"));
    EXPECT_TRUE(child.IsActive());
    Tick(1.0f);
    // At 1.5 s the child, which begins at 1.0, has run half of its second.
    EXPECT_FLOAT_EQ(a, 0.5f);
    seq.Kill();
    EXPECT_FALSE(child.IsActive());  // children go with their sequence
}

TEST_F(Sequences, CompletingASequenceRunsEverythingLeftAndKillingItRunsNothingMore) {
    int fired = 0;
    auto s1 = Tween::Sequence();
    s1.Append(Linear(a, 1.0f, 1.0f)).AppendCallback([&] { ++fired; }).Append(Linear(b, 1.0f, 1.0f));
    auto s2 = Tween::Sequence();
    s2.Append(Linear(c, 1.0f, 1.0f)).AppendCallback([&] { fired += 10; });
    Tick(0.5f);
    // Complete plays the rest at once, including the callback between the two children, whereas
    // Kill leaves `c` where it was.
    s1.Complete();
    s2.Kill();
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    EXPECT_EQ(fired, 1);
    // Goes past both natural ends. A late callback would show as 2 or 11 in `fired`.
    Tick(2.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(Sequences, ASequenceNestsInsideASequence) {
    auto inner = Tween::Sequence();
    // Two loops of 0.5 s make the inner sequence 1.0 s long, so it fills 0.5 to 1.5 s of the outer
    // one and `c` follows until 2.0.
    inner.Append(Linear(a, 1.0f, 0.25f)).Append(Linear(b, 1.0f, 0.25f)).SetLoops(2);
    bool done = false;
    Tween::Sequence().AppendInterval(0.5f).Append(inner).Append(Linear(c, 1.0f, 0.5f)).OnComplete([&] {
        done = true;
    });
    Tick(1.125f);  // 0.625 s into the inner sequence: its second loop, first child halfway
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(b, 0.0f);  // rewound for the second loop
    EXPECT_EQ(c, 0.0f);
    Tick(0.625f);  // 1.75 s: the inner sequence is over, c has run 0.25 s
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
    Tick(0.25f);
    EXPECT_TRUE(done);
}

TEST_F(Sequences, AChildWhoseTransformDiesIsSkippedAndTheRestPlaysOn) {
    eng::GameObject* go = world().CreateGameObject("mover");
    auto seq = Tween::Sequence();
    seq.Append(eng::DoMoveX(go->transform(), 5.0f, 0.5f)).Join(Linear(a, 1.0f, 1.0f));
    Tick(0.25f);
    // The move is halfway through when its target goes, so the next step meets a child whose
    // transform no longer exists.
    world().DestroyImmediate(go);
    Tick(0.5f);
    // The joined child keeps its own time: 0.75 s of 1 s.
    EXPECT_NEAR(a, 0.75f, 1e-5f);
    EXPECT_TRUE(seq.IsActive());
    Frames(2);  // the object's memory goes at the end of the frame; the sequence must not reach it
    Tick(0.5f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, ASequenceThatStartedTakesNoMoreChildren) {
    auto seq = Tween::Sequence();
    seq.Append(Linear(a, 1.0f, 1.0f));
    Tick(0.1f);
    eng::log::Capture capture;
    // Created after the sequence has run, so the append is refused with one warning.
    auto late = Linear(b, 1.0f, 1.0f);
    seq.Append(late);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    Tick(0.5f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);  // it plays on its own instead
}

}  // namespace
