#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/scene/GameObject.h"

namespace {

using Log = std::vector<std::string>;

// Notes its destruction and which of the other probes the engine still hands out at that moment.
template <int N>
class TeardownProbe : public eng::EngineModule {
public:
    explicit TeardownProbe(Log* log) : log_(log) {}
    ~TeardownProbe() override {
        std::string seen = "module" + std::to_string(N) + " sees";
        if (engine()->GetModule<TeardownProbe<1>>()) seen += " 1";
        if (engine()->GetModule<TeardownProbe<2>>()) seen += " 2";
        if (engine()->GetModule<TeardownProbe<3>>()) seen += " 3";
        log_->push_back(seen);
    }

private:
    Log* log_;
};

// A component whose destructor still reaches the modules (the world tears down without game hooks).
class ModuleReader : public eng::Component {
public:
    explicit ModuleReader(Log* log) : log_(log) {}
    ~ModuleReader() override {
        const auto& e = eng::Engine::Current();
        const bool all = e.GetModule<TeardownProbe<1>>() && e.GetModule<TeardownProbe<2>>() &&
                         e.GetModule<TeardownProbe<3>>();
        log_->push_back(all ? "component sees every module" : "component misses a module");
    }

private:
    Log* log_;
};

eng::EngineOptions Simulated() {
    eng::EngineOptions o;
    o.simulatedClock = true;
    return o;
}

TEST(EngineTeardown, WorldFirstThenModulesNewestFirstEachSeeingOnlyOlderOnes) {
    Log log;
    {
        eng::Engine engine(Simulated());
        engine.AddModule<TeardownProbe<1>>(&log);
        engine.AddModule<TeardownProbe<2>>(&log);
        engine.AddModule<TeardownProbe<3>>(&log);
        engine.world().CreateGameObject("reader")->AddComponent<ModuleReader>(&log);
        engine.Tick();
    }
    EXPECT_EQ(log,
              (Log{"component sees every module", "module3 sees 1 2", "module2 sees 1", "module1 sees"}));
}

// The autoplay bot's shape: a module added after Input that owns a scripted pointer on it. The pointer
// removes itself from Input when the module goes, so Input must still be there.
class PointerOwner : public eng::EngineModule {
public:
    explicit PointerOwner(eng::Input& input) : pointer(input) {}
    eng::ScriptedPointer pointer;
};

// Added between the two: when it goes, the pointer's owner must be gone and Input still there.
class OrderWitness : public eng::EngineModule {
public:
    ~OrderWitness() override {
        inputAlive = engine()->GetModule<eng::Input>() != nullptr;
        ownerAlive = engine()->GetModule<PointerOwner>() != nullptr;
    }
    static inline bool inputAlive = false;
    static inline bool ownerAlive = true;
};

TEST(EngineTeardown, AModuleOwningAScriptedPointerLeavesBeforeInput) {
    {
        eng::Engine engine(Simulated());
        auto& input = engine.AddModule<eng::Input>();
        engine.AddModule<OrderWitness>();
        auto& owner = engine.AddModule<PointerOwner>(input);
        owner.pointer.At(1).Press({10, 10});
        owner.pointer.At(5).Release();
        engine.RunFrames(2);
        EXPECT_TRUE(input.GetPointer());
    }
    EXPECT_FALSE(OrderWitness::ownerAlive) << "the pointer's owner, added last, goes first";
    EXPECT_TRUE(OrderWitness::inputAlive) << "Input, added first, goes last";
}

// A scripted pointer held past its engine (a test fixture, a runner) is destroyed safely after Input.
TEST(EngineTeardown, AScriptedPointerOutlivingItsEngineIsDestroyedSafely) {
    std::unique_ptr<eng::ScriptedPointer> pointer;
    {
        eng::Engine engine(Simulated());
        auto& input = engine.AddModule<eng::Input>();
        pointer = std::make_unique<eng::ScriptedPointer>(input);
        pointer->At(1).Tap({5, 5});
        engine.Tick();
        EXPECT_TRUE(input.GetPointerDown());
    }
    pointer.reset();  // must not touch the Input that is gone (the sanitizer build checks it)
}

}  // namespace
