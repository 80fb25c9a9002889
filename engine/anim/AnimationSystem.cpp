#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// Enabled animators of every engine in the process (tests run several engines one after the other); each
// system updates the ones of its own world. Entries removed during an update are nulled, then compacted.
std::vector<Animator*>& Registry() {
    static std::vector<Animator*> animators;
    return animators;
}
int g_iterating = 0;
bool g_holes = false;

}  // namespace

AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::Register(Animator& a) {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), &a) == r.end()) r.push_back(&a);
}

void AnimationSystem::Unregister(Animator& a) {
    auto& r = Registry();
    auto it = std::find(r.begin(), r.end(), &a);
    if (it == r.end()) return;
    if (g_iterating > 0) {
        *it = nullptr;
        g_holes = true;
    } else {
        r.erase(it);
    }
}

void AnimationSystem::Animate() {
    World* world = &engine_.world();
    const float scaled = engine_.time().deltaTime();
    const float unscaled = engine_.time().unscaledDeltaTime();
    auto& r = Registry();
    int updated = 0;
    ++g_iterating;
    // Index loop: animators enabled during the update (by IK callbacks) join at the end and run this frame.
    for (size_t i = 0; i < r.size(); ++i) {
        Animator* a = r[i];
        if (!a || &a->world() != world || !a->isActiveAndEnabled() || a->gameObject().destroying()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
        ++updated;
    }
    if (--g_iterating == 0 && g_holes) {
        r.erase(std::remove(r.begin(), r.end(), nullptr), r.end());
        g_holes = false;
    }
    lastUpdated_ = updated;
}

}  // namespace eng
