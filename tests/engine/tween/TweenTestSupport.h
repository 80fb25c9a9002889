#pragma once
// A fresh engine with a tween manager, and helpers to step tweens with chosen deltas.
#include <gtest/gtest.h>

#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace tween_test {

class TweenTest : public testing_support::EngineTest {
protected:
    eng::TweenManager& tweens = engine.AddModule<eng::TweenManager>();

    // Advances game and real time alike, without running a whole frame.
    void Step(float dt) { tweens.Update(dt, dt); }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    eng::Transform& MakeTransform(const char* name = "node") {
        return world().CreateGameObject(name)->transform();
    }
};

inline void ExpectVec(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace tween_test
