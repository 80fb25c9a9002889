#include "traps/Tractor.h"

#include "characters/HumanoidClips.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "traps/TrapEffects.h"

void Tractor::Start() {
    eng::Animator* a = animator.get();
    if (a && !a->controller() && !controller.empty()) {
        static const eng::ClipLibrary clips = HumanoidClips::LibraryWithAssets();
        if (eng::ControllerPtr c = HumanoidClips::LoadController(controller, clips))
            a->SetController(c);
        else
            eng::log::Warning("Tractor {}: no controller \"{}\"; the tractor stands still",
                              gameObject().name(), controller);
    }
    SetLight(false);
}

void Tractor::ActivateTrap() {
    eng::WeakRef<Tractor> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("Tractor");
    if (eng::Animator* a = animator.get()) a->SetTrigger("play");
    SetLight(true);
    RequestResetDelay(kResetDelay);
}

void Tractor::ResetPuzzle() {
    SetLight(false);
    if (eng::Animator* a = animator.get(); a && a->controller()) {
        a->ResetTrigger("play");
        // Straight back to the start: a cross-fade would sweep the blade back along the track, through the
        // characters the same reset has just stood up again.
        a->Play("Idle", 0, 0.0f);
    }
}

void Tractor::SetLight(bool on) const {
    if (eng::GameObject* l = light.get()) l->SetActive(on);
}
