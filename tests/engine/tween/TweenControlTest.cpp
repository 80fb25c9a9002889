// Kill and complete, targets, owners, handles, callbacks that change the tween set, and capacity.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using eng::Ease;
using eng::Tween;
using eng::TweenHandle;
using tween_test::ExpectVec;
using tween_test::TweenTest;

// The getter and setter work on x by reference to the fixture, so a test reads the tween's
// progress straight from x. The two counters tell a completion from a kill, since a tween can end
// with either or both.
class Control : public TweenTest {
protected:
    float x = 0.0f;
    int completes = 0, kills = 0;
    // Linear ease makes the expected values plain arithmetic: with the default end and duration,
    // 0.3 s gives x = 3. The end value is absolute, not an offset from the start.
    TweenHandle MakeX(float end = 10.0f, float duration = 1.0f) {
        return Tween::To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            .SetEase(Ease::Linear)
            .OnComplete([this] { ++completes; })
            .OnKill([this] { ++kills; });
    }
};

// Killing leaves x at the last value written, 0.3 of the way to 10, and runs OnKill but not
// OnComplete. The second Kill must find nothing to end, or kills would reach 2.
TEST_F(Control, KillStopsWhereItIsWithoutCompleting) {
    auto h = MakeX();
    Step(0.3f);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    EXPECT_NEAR(x, 3.0f, 1e-4f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    Step(1.0f);
    EXPECT_NEAR(x, 3.0f, 1e-4f);
    h.Kill();  // a stale handle is harmless
    EXPECT_EQ(kills, 1);
}

// Incremental loops add 10 each, so the end of three loops is 30, not 10. Completing skips the
// remaining loops in one go: OnComplete runs once for the whole tween, and OnKill follows because
// the tween is gone as well.
TEST_F(Control, KillWithCompleteJumpsToTheEndAndRunsTheCompletion) {
    auto h = MakeX().SetLoops(3, eng::LoopType::Incremental);
    Step(0.3f);
    h.Kill(/*complete*/ true);
    EXPECT_FALSE(h.IsActive());
    EXPECT_NEAR(x, 30.0f, 1e-4f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

// Completing cuts through the 5 s delay that has not begun to run down. With a start of 4 the
// result is still 10, which shows that the end value is not added to the start.
TEST_F(Control, CompleteBeforeTheFirstUpdateStillReadsTheStartAndEndsOnTheEndValue) {
    x = 4.0f;
    auto h = MakeX().SetDelay(5.0f);
    h.Complete();
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
}

// Kill ends the tween at once but the slot comes back only with an update, so the Step before the
// new tween is needed for the index to be reused. From there the generation alone separates the
// two handles.
TEST_F(Control, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    auto old = MakeX();
    old.Kill();
    Step(0.1f);  // the slot is released here
    float y = 0.0f;
    auto fresh = Tween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
    EXPECT_EQ(fresh.id().index, old.id().index);  // the slot was reused...
    EXPECT_FALSE(old.IsActive());                 // ...under a new generation
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(TweenHandle{}.IsActive());
}

// The 0.4 s step while paused does not count: 0.4 s before and 0.6 s after make up the full
// second. Restart goes back to the start and plays on, while Rewind goes back and stays there, so
// the last Step leaves x at 0.
TEST_F(Control, PausePlayRestartAndRewind) {
    auto h = MakeX().SetAutoKill(false);
    Step(0.4f);
    h.Pause();
    Step(0.4f);
    EXPECT_NEAR(x, 4.0f, 1e-4f);
    EXPECT_FALSE(h.IsPlaying());
    h.Play();
    Step(0.6f);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_TRUE(h.IsActive());  // kept: auto-kill is off
    EXPECT_TRUE(h.IsComplete());
    EXPECT_EQ(completes, 1);
    h.Restart();
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    Step(0.25f);
    EXPECT_NEAR(x, 2.5f, 1e-4f);
    EXPECT_NEAR(h.Elapsed(), 0.25f, 1e-5f);
    h.Rewind();
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    Step(0.5f);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(h.Duration(), 1.0f);
}

// Kill and Complete by target return how many tweens they ended. The tween on b must survive the
// kill on a, and the u check shows that a plain kill did not push the value to its end.
TEST_F(Control, KillAndCompleteByTarget) {
    int a = 0, b = 0;
    float u = 0.0f, v = 0.0f, w = 0.0f;
    auto t1 = Tween::To([&] { return u; }, [&](float f) { u = f; }, 1.0f, 1.0f).SetTarget(&a);
    auto t2 = Tween::To([&] { return v; }, [&](float f) { v = f; }, 1.0f, 1.0f).SetTarget(&a);
    auto t3 = Tween::To([&] { return w; }, [&](float f) { w = f; }, 1.0f, 1.0f).SetTarget(&b);
    Step(0.2f);
    EXPECT_TRUE(tweens.IsTweening(&a));
    EXPECT_EQ(tweens.Kill(&a), 2);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(t2.IsActive());
    EXPECT_FALSE(tweens.IsTweening(&a));
    EXPECT_TRUE(t3.IsActive());
    EXPECT_EQ(tweens.Complete(&b), 1);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_LT(u, 1.0f);
}

TEST_F(Control, PauseAndPlayByTargetHoldOnlyThatTargetsTweensDelaysIncluded) {
    int a = 0, b = 0;
    float u = 0.0f, v = 0.0f, w = 0.0f;
    auto t1 =
        Tween::To([&] { return u; }, [&](float f) { u = f; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&a);
    // Waiting in its delay when the hold comes: the delay is held too.
    auto t2 = Tween::To([&] { return v; }, [&](float f) { v = f; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .SetTarget(&a);
    auto t3 =
        Tween::To([&] { return w; }, [&](float f) { w = f; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&b);
    Step(0.25f);
    EXPECT_EQ(tweens.Pause(&a), 2);
    EXPECT_EQ(tweens.Pause(&a), 0) << "already held";
    // These 2.5 s are longer than any tween here including its delay, so u and v would have
    // reached 1 if the hold leaked.
    Steps(10, 0.25f);
    EXPECT_NEAR(u, 0.25f, 1e-4f) << "held where it was";
    EXPECT_FLOAT_EQ(v, 0.0f) << "still in its delay";
    EXPECT_FLOAT_EQ(w, 1.0f) << "another target's tween ran on";
    EXPECT_TRUE(t1.IsActive());
    EXPECT_FALSE(t1.IsPlaying());
    EXPECT_FALSE(t2.IsPlaying());
    EXPECT_EQ(tweens.Play(&a), 2);
    Step(0.25f);  // t2's delay: 0.25 s were spent before the hold, 0.25 s now
    EXPECT_NEAR(u, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    // t1 has now played 0.25 + 0.25 + 0.5 = 1 s and is done. The delay of t2 ran out exactly at
    // the previous step, so this whole half second goes into its value.
    Step(0.5f);
    EXPECT_NEAR(u, 1.0f, 1e-4f);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    EXPECT_FALSE(t3.IsActive());
    EXPECT_EQ(tweens.Play(&b), 0) << "a finished tween does not play again";
    // t2 is still active at this point, so a count of 0 shows that a null target does not stand
    // for every tween.
    EXPECT_EQ(tweens.Pause(nullptr), 0);
}

// A paused tween does not advance, yet the update must still notice that its owner is gone.
// Otherwise it would stay in the active count for good and hold a reference to a destroyed
// transform.
TEST_F(Control, APausedTweenStillDiesWithItsOwner) {
    eng::GameObject* go = world().CreateGameObject("mover");
    bool killed = false;
    auto h = eng::DoMove(go->transform(), {10, 0, 0}, 1.0f).OnKill([&] { killed = true; });
    Step(0.25f);
    EXPECT_EQ(tweens.Pause(&go->transform()), 1);
    world().DestroyImmediate(go);
    Step(0.25f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(killed);
    EXPECT_EQ(tweens.activeCount(), 0);
    Frames(3);
}

// Neither call sets a target by hand; completing by the transform's address finds both, so the
// shortcuts register it themselves.
TEST_F(Control, TransformShortcutsTargetTheirTransform) {
    auto& t = MakeTransform();
    eng::DoMove(t, {5, 0, 0}, 1.0f);
    eng::DoScale(t, 2.0f, 1.0f);
    EXPECT_EQ(tweens.Complete(&t), 2);
    ExpectVec(t.position(), {5, 0, 0});
    ExpectVec(t.localScale(), {2, 2, 2});
}

// Both ways of tying a tween to an object are covered: the shortcut does it by itself, the custom
// tween through SetLink. Losing the owner counts as a kill, so OnKill runs and OnComplete does
// not.
TEST_F(Control, ATweenDiesWithItsOwnerWithoutTouchingIt) {
    eng::GameObject* go = world().CreateGameObject("mover");
    eng::Transform& t = go->transform();
    bool completed = false, killed = false;
    auto h = eng::DoMove(t, {10, 0, 0}, 1.0f)
                 .SetEase(Ease::Linear)
                 .OnComplete([&] { completed = true; })
                 .OnKill([&] { killed = true; });
    // A custom tween linked to the same object.
    float f = 0.0f;
    auto linked = Tween::To([&] { return f; }, [&](float v) { f = v; }, 1.0f, 1.0f).SetLink(*go);
    Step(0.5f);
    ExpectVec(t.position(), {5, 0, 0});
    world().DestroyImmediate(go);  // hooks ran, lifetime gone; the memory lives until the end of the frame
    // Taken after the destruction, so the comparison below covers just the next update: the linked
    // tween must end before its setter writes again, even though f itself is still valid.
    const float fBefore = f;
    Step(0.25f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_TRUE(killed);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(f, fBefore);
    Frames(3);  // the object's memory goes; nothing may reach it
}

// Destroy is deferred, unlike DestroyImmediate, so this test runs whole frames instead of calling
// Step, which updates the tweens alone and would never get to the end of a frame.
TEST_F(Control, ADeferredDestroyEndsTheTweenInTheFollowingFrames) {
    eng::GameObject* go = world().CreateGameObject("mover");
    auto h = eng::DoLocalMove(go->transform(), {10, 0, 0}, 1.0f);
    Frames(5);
    world().Destroy(go);
    Frames(5);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(Control, ACallbackThatKillsEveryTweenMidUpdateIsSafe) {
    std::vector<float> values(5, 0.0f);
    std::vector<TweenHandle> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(
            Tween::To([&, i] { return values[i]; }, [&, i](float v) { values[i] = v; }, 1.0f, 1.0f)
                .SetEase(Ease::Linear));
    int killedCount = 0;
    // Tween 1 calls this from inside the manager's update, after tween 0 had its turn and before
    // tweens 2 to 4. The count of 5 includes tween 0 and the calling tween itself.
    handles[1].OnUpdate([&] { killedCount = tweens.KillAll(); });
    // The restart case: kill everything, then start afresh from the same callback.
    float after = 0.0f;
    // This runs while KillAll is still going through the tweens. The new one must neither be
    // counted nor killed by that same call, which is why one tween is left active afterwards.
    handles[1].OnKill([&] { Tween::To([&] { return after; }, [&](float v) { after = v; }, 1.0f, 1.0f); });
    Step(0.5f);
    EXPECT_EQ(killedCount, 5);
    for (const auto& h : handles) EXPECT_FALSE(h.IsActive());
    EXPECT_NEAR(values[0], 0.5f, 1e-5f);  // updated before the kill
    EXPECT_EQ(values[2], 0.0f);           // killed before their turn
    EXPECT_EQ(values[4], 0.0f);
    EXPECT_EQ(after, 0.0f);  // created during the update: starts with the next one
    EXPECT_EQ(tweens.activeCount(), 1);
    Step(0.5f);
    EXPECT_GT(after, 0.0f);
}

TEST_F(Control, KillAllFromADelayedCallAndCompletingTheRunningTweenFromItsOwnUpdate) {
    auto h = MakeX();
    // The callback holds h by reference, so h has to stay in scope while the tween can still
    // update.
    h.OnUpdate([&] {
        if (x > 5.0f) h.Complete();
    });
    int fired = 0;
    tweens.DelayedCall(0.2f, [&] {
        ++fired;
        tweens.KillAll();
    });
    float other = 0.0f;
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    Steps(1, 0.1f);
    // The elapsed time is 0.6 s, so x is first set to 6 and Complete then moves it to 10. The
    // completion must not run again when the update returns from the callback.
    Step(0.5f);  // x passes 5: completes itself; the delayed call fires and kills the rest
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
    Step(1.0f);
    EXPECT_EQ(fired, 1);
}

// One tween is under way, one is in its delay and one is a call 100 s ahead; all three are
// counted. completes stops at 2 because the delayed call has its own callback, checked through
// called.
TEST_F(Control, KillAllWithCompleteRunsEveryCompletion) {
    MakeX();
    MakeX().SetDelay(3.0f);
    bool called = false;
    tweens.DelayedCall(100.0f, [&] { called = true; });
    Step(0.1f);
    EXPECT_EQ(tweens.KillAll(/*complete*/ true), 3);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(called);
}

TEST_F(Control, GoingPastTheCapacityGrowsThePoolWithOneWarningAndDropsNothing) {
    tweens.SetCapacity(4, 1);
    const int n = 300;  // past the first chunk of the pool too
    int done = 0;
    eng::log::Capture capture;
    std::vector<float> values(n, 0.0f);
    for (int i = 0; i < n; ++i)
        Tween::To([&, i] { return values[i]; }, [&, i](float v) { values[i] = v; }, 1.0f, 0.5f)
            .OnComplete([&] { ++done; });
    // The second sequence passes the capacity of 1 and brings the second warning. The intervals
    // add nothing to the active count, which is n + 2.
    tweens.Sequence().AppendInterval(0.1f);
    tweens.Sequence().AppendInterval(0.1f);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2u);  // one for tweens, one for sequences
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "more than 4 tweens"));
    EXPECT_EQ(tweens.activeCount(), n + 2);
    // 0.6 s is enough for all the 0.5 s tweens to finish, including those created after the pool
    // had to grow.
    Steps(6, 0.1f);
    EXPECT_EQ(done, n);
    EXPECT_GE(tweens.poolSize(), n);
    for (float v : values) EXPECT_FLOAT_EQ(v, 1.0f);
}

// Each bad number brings its own warning: the negative duration, the zero loop count and the NaN
// delay. The tween still runs and ends normally on the first step, so the NaN must not leave it
// waiting in a delay that never runs out.
TEST_F(Control, BadNumbersAreReportedAndMadeSafe) {
    eng::log::Capture capture;
    auto h = MakeX(10.0f, -1.0f).SetLoops(0).SetDelay(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 3u);
    Step(0.01f);
    EXPECT_FLOAT_EQ(x, 10.0f);  // no duration: done at once
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
}

}  // namespace
