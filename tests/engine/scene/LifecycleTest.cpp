/*
 * Pins down the order in which the engine calls component hooks, module phases and routines, and
 * how activation, creation batches and destruction change that order. The probes append short
 * texts to a Log that belongs to the test, which runs frames through the fixture and then compares
 * the whole log or positions in it. The Log is a local of the test and goes before the fixture's
 * engine, so a probe must not write to it from its destructor. Frames may or may not hold a
 * physics step, so some tests drop the FixedUpdate entries before they compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace {

using Log = std::vector<std::string>;

// Records every hook it receives as "name:Hook".
class Probe : public eng::Component {
public:
    // The log is borrowed and must outlive every hook call; the tag tells several probes in one
    // log apart.
    explicit Probe(Log* log, std::string tag = "p") : log_(log), tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

protected:
    void Add(const std::string& hook) { log_->push_back(tag_ + ":" + hook); }
    Log* log_;
    std::string tag_;
};

// A module that records its phases.
class PhaseProbe : public eng::EngineModule {
public:
    explicit PhaseProbe(Log* log) : log_(log) {}
    void Input() override { log_->push_back("Input"); }
    void PhysicsStep(float) override { log_->push_back("PhysicsStep"); }
    void PhysicsEvents() override { log_->push_back("PhysicsEvents"); }
    void Animate() override { log_->push_back("Animate"); }
    void Tweens() override { log_->push_back("Tweens"); }
    void Render() override { log_->push_back("Render"); }
    void EndFrame() override { log_->push_back("EndFrame"); }

private:
    Log* log_;
};

// Runs one endless routine for each kind of wait, so the log shows where in the frame each kind
// resumes.
class RoutineProbe : public Probe {
public:
    using Probe::Probe;
    void Start() override {
        // Keeps the "Start" entry that the override would otherwise swallow.
        Probe::Start();
        StartRoutine(Frames());
        StartRoutine(Fixed());
        StartRoutine(End());
    }

private:
    // The wait comes before the entry, so starting the routine logs nothing and each resume logs
    // once. The two routines below work the same way.
    eng::Routine Frames() {
        for (;;) {
            co_await eng::NextFrame();
            Add("Routine");
        }
    }
    eng::Routine Fixed() {
        for (;;) {
            co_await eng::NextFixedStep();
            Add("FixedRoutine");
        }
    }
    eng::Routine End() {
        for (;;) {
            co_await eng::EndOfFrame();
            Add("EndOfFrameRoutine");
        }
    }
};

class Lifecycle : public testing_support::EngineTest {};

TEST_F(Lifecycle, OneFrameRunsInTheDocumentedOrder) {
    Log log;
    engine.AddModule<PhaseProbe>(&log);
    world().CreateGameObject("probe")->AddComponent<RoutineProbe>(&log);
    Frames(1);  // first frame: starts, routines begin
    Frames(1);  // the simulated clock advances 1/60 s a frame: this frame banks no step yet
    // Advance until a frame with a physics step.
    for (int i = 0; i < 5; ++i) {
        // Clearing before each frame leaves only the frame that held the step. If none of the five
        // has one, the comparison below fails for lack of the fixed entries.
        log.clear();
        Frames(1);
        if (std::find(log.begin(), log.end(), "PhysicsStep") != log.end()) break;
    }
    // The fixed part comes first: FixedUpdate, the step, its events, then routines waiting for a
    // step. Routines waiting for a frame resume right after Update and before Animate, those
    // waiting for the frame's end between Render and EndFrame.
    const Log expected = {"Input",    "p:FixedUpdate",       "PhysicsStep", "PhysicsEvents", "p:FixedRoutine",
                          "p:Update", "p:Routine",           "Animate",     "p:LateUpdate",  "Tweens",
                          "Render",   "p:EndOfFrameRoutine", "EndFrame"};
    EXPECT_EQ(log, expected);
}

TEST_F(Lifecycle, ABatchCreatesEverythingBeforeEnablingAnything) {
    Log log;
    {
        // The batch holds the hooks back until it goes out of scope. Then every Awake runs before
        // the first OnEnable, so an OnEnable can rely on the other objects being awake.
        eng::World::CreationBatch batch(world());
        auto* root = world().CreateGameObject("root");
        root->AddComponent<Probe>(&log, "a");
        auto* child = world().CreateGameObject("child", &root->transform());
        child->AddComponent<Probe>(&log, "b");
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (Log{"a:Awake", "b:Awake", "a:OnEnable", "b:OnEnable"}));
    log.clear();
    Frames(1);
    // Both Starts come before any other hook of either probe, in creation order, even if this
    // frame has a physics step.
    EXPECT_EQ(log[0], "a:Start");
    EXPECT_EQ(log[1], "b:Start");
}

TEST_F(Lifecycle, InactiveObjectsAreCreatedButNotEnabledUntilActivated) {
    Log log;
    auto* screen = world().CreateGameObject("screen");
    // Must come before AddComponent: on an active object the component would be enabled as soon as
    // it was added.
    screen->SetActive(false);
    screen->AddComponent<Probe>(&log, "s");
    // Created at once (a screen that starts hidden still reads its saved state), not enabled.
    EXPECT_EQ(log, (Log{"s:Awake"}));
    Frames(3);
    EXPECT_EQ(log, (Log{"s:Awake"}));
    screen->SetActive(true);
    EXPECT_EQ(log.back(), "s:OnEnable");
    Frames(1);
    // Whether this frame holds a physics step depends on the clock. Without those entries the log
    // is Awake, OnEnable, Start, Update, which fixes the indexes 2 and 3.
    std::erase(log, "s:FixedUpdate");
    EXPECT_EQ(log[2], "s:Start");
    EXPECT_EQ(log[3], "s:Update");
}

TEST_F(Lifecycle, ParentDeactivationDisablesChildrenAndReactivationEnablesThemOnce) {
    Log log;
    auto* parent = world().CreateGameObject("parent");
    auto* child = world().CreateGameObject("child", &parent->transform());
    child->AddComponent<Probe>(&log, "c");
    auto* hidden = world().CreateGameObject("hidden", &parent->transform());
    // Inactive before its probe is added, so that probe is awake but was never enabled. It
    // therefore has no OnDisable to log when the parent goes inactive.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>(&log, "h");
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (Log{"c:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag stays set while its parent is off; that is how reactivating the parent
    // knows to enable it again.
    EXPECT_TRUE(child->activeSelf());
    log.clear();
    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"c:OnEnable"}));  // the child that is itself inactive stays so
    EXPECT_FALSE(hidden->activeInHierarchy());
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdatesAndNoStartUntilEnabled) {
    Log log;
    auto* g = world().CreateGameObject("g");
    auto* p = g->AddComponent<Probe>(&log);
    p->SetEnabled(false);
    // Drops Awake, OnEnable and OnDisable, which adding and then disabling the component have
    // already logged.
    log.clear();
    Frames(2);
    EXPECT_TRUE(log.empty());
    // OnEnable is logged at once, while the Start held back so far waits for the next frame.
    p->SetEnabled(true);
    Frames(1);
    std::erase(log, "p:FixedUpdate");
    EXPECT_EQ(log, (Log{"p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"}));
}

// A module standing in for physics: creates an object from inside its event delivery at step 2.
class SpawnOnEvents : public eng::EngineModule {
public:
    SpawnOnEvents(eng::World* w, Log* log) : world_(w), log_(log) {}
    void PhysicsStep(float) override {
        ++steps_;
        log_->push_back("step" + std::to_string(steps_));
    }
    void PhysicsEvents() override {
        // steps_ equals 2 for a single delivery, so only one object is spawned.
        if (steps_ == 2) world_->CreateGameObject("spawned")->AddComponent<Probe>(log_, "new");
    }

private:
    eng::World* world_;
    Log* log_;
    int steps_ = 0;
};

TEST_F(Lifecycle, ObjectCreatedInsideEventDeliveryStartsBeforeTheNextStep) {
    Log log;
    // A frame of 0.1 s needs several steps; the cap is raised so that it does not cut them short.
    time().maxStepsPerFrame = 8;
    engine.AddModule<SpawnOnEvents>(&world(), &log);
    // One long frame holds several steps, so the next step comes within the same frame.
    engine.SetClock(std::make_unique<eng::SimulatedFrameClock>(0.1));
    Frames(2);
    // Gives the first position of an entry, or the log's size if it is absent. Since "step3" is
    // asserted to be present, an absent "new:" entry on the left of a comparison fails it.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    ASSERT_LT(at("step3"), static_cast<long>(log.size()));
    EXPECT_LT(at("new:Awake"), at("step3"));
    EXPECT_LT(at("new:Start"), at("new:FixedUpdate"));
    EXPECT_LT(at("new:FixedUpdate"), at("step3"));
}

// Destroys itself and a victim from inside Update.
class Destroyer : public eng::Component {
public:
    eng::GameObject* victim = nullptr;
    eng::WeakRef<eng::GameObject> victimRef;
    // Points into the test, because this component is gone by the time the result is read.
    bool* sawVictimAlive = nullptr;
    void Update() override {
        // Does nothing before the test sets a victim, and nothing again once the destruction has
        // been asked for.
        if (!victim) return;
        world().Destroy(victim);
        // The component's own object is destroyed too, yet the rest of this method still uses
        // members; that works because Destroy waits for the end of the frame.
        world().Destroy(&gameObject());
        *sawVictimAlive = victimRef && victim->name() == "victim";  // still readable this frame
        victim = nullptr;
    }
};

TEST_F(Lifecycle, DestroyFromInsideAHookTakesEffectAtTheEndOfTheFrame) {
    Log log;
    auto* victim = world().CreateGameObject("victim");
    victim->AddComponent<Probe>(&log, "v");
    auto* child = world().CreateGameObject("child", &victim->transform());
    child->AddComponent<Probe>(&log, "vc");
    auto* killer = world().CreateGameObject("killer")->AddComponent<Destroyer>();
    bool sawVictimAlive = false;
    killer->victim = victim;
    killer->victimRef = victim;
    killer->sawVictimAlive = &sawVictimAlive;
    // After the frame the raw pointers dangle, so only weak references may be used to ask what is
    // left.
    eng::WeakRef<eng::GameObject> victimRef(victim), childRef(child);
    eng::WeakRef<Destroyer> killerRef(killer);
    Frames(1);
    EXPECT_TRUE(sawVictimAlive);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(killerRef);
    // Disable before destroy, for each component.
    auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(pos("v:OnDisable"), pos("v:OnDestroy"));
    EXPECT_LT(pos("vc:OnDisable"), pos("vc:OnDestroy"));
    // The victim and the killer were the only roots; the child went with its parent.
    EXPECT_EQ(world().roots().size(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    auto* g = world().CreateGameObject("g");
    eng::WeakRef<eng::GameObject> ref(g);
    // At half speed the delay of 1.0 s takes 2.0 real seconds. The two waits add up to 2.1, which
    // is 1.05 s of game time.
    time().SetTimeScale(0.5f);
    world().Destroy(g, 1.0f);
    RealSeconds(1.5);
    EXPECT_TRUE(ref);  // 0.75 s of game time
    RealSeconds(0.6);
    EXPECT_FALSE(ref);
}

// Has no tie to eng::Component, so a lookup by this type has to find the interface through the
// component that implements it.
struct IHittable {
    virtual ~IHittable() = default;
    virtual int Hit() = 0;
};
class Target : public eng::Component, public IHittable {
public:
    int Hit() override { return 7; }
};

TEST_F(Lifecycle, LookupsFindInterfacesAndRespectActivity) {
    auto* root = world().CreateGameObject("root");
    auto* a = world().CreateGameObject("a", &root->transform());
    auto* b = world().CreateGameObject("b", &a->transform());
    b->AddComponent<Target>();
    EXPECT_EQ(root->GetComponentInChildren<IHittable>()->Hit(), 7);
    // The search upwards starts at the object itself, so b finds its own component first.
    EXPECT_EQ(b->GetComponentInParent<eng::Component>(), b->GetComponent<Target>());
    // b's own flag is still on, but an inactive parent hides it. Lookups skip it unless they are
    // passed true.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<IHittable>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<IHittable>(true), nullptr);
    EXPECT_TRUE(world().FindObjectsOfType<IHittable>().empty());
    EXPECT_EQ(world().FindObjectsOfType<IHittable>(true).size(), 1u);
    // Held through the interface type, the reference must still notice that the component behind
    // it is destroyed, here at once and not at the frame's end.
    eng::WeakRef<IHittable> ref(b->GetComponent<Target>());
    world().DestroyImmediate(b);
    EXPECT_FALSE(ref);
}

}  // namespace
