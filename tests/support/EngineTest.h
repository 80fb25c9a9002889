#pragma once
// A test fixture with a fresh engine on a simulated clock (60 frames a second, no window, no sound).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/Engine.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    static eng::EngineOptions Options() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.seed = 7;
        return o;
    }

    eng::Engine engine{Options()};
    eng::World& world() { return engine.world(); }
    eng::Time& time() { return engine.time(); }

    void Frames(int n) { engine.RunFrames(n); }
    // Runs frames until `seconds` of real (simulated) time have passed.
    void RealSeconds(double seconds) {
        const double end = time().realtimeSinceStartup() + seconds - 1e-9;
        while (time().realtimeSinceStartup() < end) engine.Tick();
    }
};

// A fresh, empty folder under the test temp directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
