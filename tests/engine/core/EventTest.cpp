/*
 * Checks subscribing, raising and disconnecting on events, above all when handlers change the
 * subscriber list while a raise is walking it. Handlers write into local logs or counters, so the
 * tests can compare who ran and in what order, and Count() shows whether dropped handlers really
 * left the list. Subscriptions end by method pointer, connection, scope or the owner's death.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnHit(int v) { log->push_back(name + std::to_string(v)); }
};

TEST(Event, SameHandlerAddedTwiceIsRemovedOncePerRemoval) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    eng::Event<int> e;
    e.Subscribe(&a, &Listener::OnHit);
    e.Subscribe(&a, &Listener::OnHit);
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1"}));

    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnHit));
    log.clear();
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));

    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnHit));
    EXPECT_FALSE(e.Unsubscribe(&a, &Listener::OnHit));
    log.clear();
    e.Raise(3);
    EXPECT_TRUE(log.empty());
}

TEST(Event, HandlerRemovingItselfAndAnotherDuringRaise) {
    eng::Event<> e;
    std::vector<int> calls;
    eng::Connection second, third;
    // The lambda captures the connections by reference because they are assigned only after
    // Subscribe returns; it uses them only during Raise, when all three are set.
    eng::Connection first = e.Subscribe([&] {
        calls.push_back(1);
        first.Disconnect();  // itself
        third.Disconnect();  // one later in the list: not called any more
    });
    second = e.Subscribe([&] { calls.push_back(2); });
    third = e.Subscribe([&] { calls.push_back(3); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, HandlerAddedDuringRaiseWaitsForTheNextRaise) {
    eng::Event<> e;
    int added = 0, outer = 0;
    e.Subscribe([&] {
        ++outer;
        // Without the guard each raise would add one more counter. The one added in the first
        // raise runs once, in the second.
        if (outer == 1) e.Subscribe([&] { ++added; });
    });
    e.Raise();
    EXPECT_EQ(added, 0);
    e.Raise();
    EXPECT_EQ(added, 1);
}

TEST(Event, NestedRaiseKeepsOrderAndCompactsAfterwards) {
    eng::Event<int> e;
    std::vector<int> seen;
    eng::Connection c;
    c = e.Subscribe([&](int depth) {
        seen.push_back(depth);
        if (depth == 0) {
            // The outer raise logs 0, the nested one runs both handlers (1, 11), then this handler
            // disconnects and the outer raise still reaches the second handler (10).
            e.Raise(1);
            c.Disconnect();
        }
    });
    e.Subscribe([&](int depth) { seen.push_back(10 + depth); });
    e.Raise(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 10}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, LifetimeBoundHandlerIsDroppedWhenItsOwnerDies) {
    eng::Event<> e;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    // The event gets a weak pointer, so subscribing does not keep the owner alive.
    e.Subscribe(std::weak_ptr<const void>(owner), [&] { ++calls; });
    e.Raise();
    owner.reset();
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.Count(), 0u);
}

// An event that outlives its subscribers (a class-wide one, heard by each new scene's screens) lets go of a
// dead subscriber's handler when the next one subscribes, even if it is never raised.
TEST(Event, ANeverRaisedEventLetsGoOfDeadSubscribersHandlersAtTheNextSubscription) {
    eng::Event<> e;
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch(captured);
    auto owner = std::make_shared<int>(0);
    eng::Connection first = e.Subscribe(std::weak_ptr<const void>(owner), [captured] { ++*captured; });
    // Now the handler's copy is the only owner, so watch expires exactly when the handler is
    // destroyed.
    captured.reset();
    ASSERT_FALSE(watch.expired()) << "the handler holds what it captured";
    owner.reset();
    auto next = std::make_shared<int>(0);
    e.Subscribe(std::weak_ptr<const void>(next), [] {});
    EXPECT_TRUE(watch.expired()) << "the dead subscriber's handler is gone";
    EXPECT_FALSE(first.Connected());
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, ConnectionOutlivingTheEventIsHarmless) {
    eng::Connection c;
    {
        eng::Event<> e;
        c = e.Subscribe([] {});
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    // Must do nothing: the event it belonged to no longer exists.
    c.Disconnect();
}

TEST(Event, ScopedConnectionEndsWithItsScope) {
    eng::Event<> e;
    int calls = 0;
    {
        eng::ScopedConnection s = e.Subscribe([&] { ++calls; });
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
}

}  // namespace
