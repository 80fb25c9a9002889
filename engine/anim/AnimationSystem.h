#pragma once
// The engine module that updates every enabled Animator once a frame, in the animation phase (after Update
// and routines, before LateUpdate), with game time (scaled by the time scale) or, for animators in
// AnimatorUpdateMode::UnscaledTime, real time. Animators register themselves while enabled; the order is the
// order they were enabled. Main thread only.
#include <vector>

#include "engine/scene/Engine.h"

namespace eng {

class Animator;

class AnimationSystem : public EngineModule {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    ~AnimationSystem() override;

    void Animate() override;
    // Number of animators updated by the last Animate().
    int lastUpdated() const { return lastUpdated_; }

    static void Register(Animator& a);
    static void Unregister(Animator& a);

private:
    Engine& engine_;
    int lastUpdated_ = 0;
};

}  // namespace eng
