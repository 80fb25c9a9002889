#pragma once
// A one-off show when an object first appears: 0.3 s of game time after the component first becomes active,
// Play runs: the clip plays on the object's animator through a playback graph of its own (a one-state
// controller, kept in `graph`), the sound plays once (by its sound key) and the effect object is switched on.
// Each Play builds a new graph and lets go of the one before, so repeated plays hold one graph at a time.
// Main thread only.
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace eng {
class GameObject;
}

class SimplePlay : public eng::Component {
public:
    static constexpr float kDelay = 0.3f;

    eng::ClipPtr clip;
    std::string sound;
    eng::WeakRef<eng::GameObject> effect;
    std::shared_ptr<eng::AnimatorController> graph;

    void Play();
    void Start() override;

private:
    eng::Routine PlayLater();
};
