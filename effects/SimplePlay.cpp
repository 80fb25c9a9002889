/*
 * Start launches a routine that waits kDelay seconds and then calls Play, which handles clip,
 * sound and effect independently, skipping whichever is unset. Play can also be called directly,
 * without the delay.
 */
#include "effects/SimplePlay.h"

#include "core/AudioHandler.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"

void SimplePlay::Start() {
    StartRoutine(PlayLater());
}

eng::Routine SimplePlay::PlayLater() {
    co_await eng::WaitSeconds(kDelay);
    Play();
}

void SimplePlay::Play() {
    if (clip)
        if (eng::Animator* animator = GetComponent<eng::Animator>()) {
            // The animator lets go of the previous graph when it takes the new one; so does this component.
            graph.reset();
            auto g = std::make_shared<eng::AnimatorController>();
            g->name = name() + " (SimplePlay)";
            eng::AnimatorLayer layer;
            layer.name = "Base Layer";
            eng::AnimatorState state;
            state.name = clip->name;
            state.clip = clip->name;
            // The state carries the clip itself besides its name.
            state.resolved = clip;
            layer.states.push_back(std::move(state));
            g->layers.push_back(std::move(layer));
            // Runs once the layer and its state are in place, and before the animator receives the
            // controller.
            g->ResolveIndices();
            graph = g;
            animator->SetController(g);
            animator->Play(clip->name);
        }
    if (!sound.empty())
        if (AudioHandler* audio = AudioHandler::instance) audio->PlayClip(sound);
    if (eng::GameObject* fx = effect.get()) fx->SetActive(true);
}
