/*
 * Runs a character's electric shock as a small state machine guarded by isDone. ElectricHit swaps
 * the material, starts the skeleton flashing, plays the animation and schedules EndShock, which
 * stops the flashing and may kill the character. isDone stays set after EndShock, so further hits
 * are ignored until Reset clears it.
 */
#include "characters/ElectricityCharacterCondition.h"

#include "characters/Character.h"
#include "characters/CharacterMaterials.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace {

// Runs on the character; takes its state by value (the coroutine keeps its own copy).
eng::Routine FlashSkeleton(eng::WeakRef<eng::GameObject> skelet, float period) {
    // Loops until the routine is stopped from outside. The weak reference is resolved again after
    // each wait because the skeleton may have been destroyed meanwhile.
    for (;;) {
        if (eng::GameObject* s = skelet.get()) s->SetActive(true);
        co_await eng::WaitSeconds(period);
        if (eng::GameObject* s = skelet.get()) s->SetActive(false);
        co_await eng::WaitSeconds(period);
    }
}

}  // namespace

void ElectricityCharacterCondition::ElectricHit(bool kill) {
    if (isDone || !character) return;
    isDone = true;
    onElectricHit.Raise();

    // Get returns a material shared by all callers, so the clone keeps later changes to this
    // character's material away from the others.
    character->ChangeMaterial(CharacterMaterials::Get("burned")->Clone());
    if (character->gameObject().activeInHierarchy())
        flashCor = character->StartRoutine(FlashSkeleton(skelet, kFlashPeriod));

    if (eng::Animator* animator = character->anim.get()) {
        const float offset = eng::Random::Shared().Range(0.0f, kMaxAnimationOffset);
        // The state is entered first so that its length can be read. The random offset in seconds
        // is then divided by that length: 0.3 s into a 1.2 s clip restarts it at 0.25.
        animator->Play("electric", 0, 0.0f);
        const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        if (info.IsName("electric") && info.length > 0.0f)
            animator->Play("electric", 0, offset / info.length);
    }
    if (eng::ParticleSystem* fx = hitFX.get()) fx->Play();

    // Game time: slow motion stretches the shock. Linked to the character so it cannot outlive it.
    killDelay = eng::Tween::DelayedCall(kKillDelay, [this, kill] { EndShock(kill); }).SetLink(*character);
}

void ElectricityCharacterCondition::EndShock(bool kill) {
    if (character) character->StopRoutine(flashCor);
    flashCor = {};
    // The routine may have been stopped during its visible half, so the skeleton is hidden
    // explicitly.
    ShowSkeleton(false);
    if (kill && character) character->Dead();
}

void ElectricityCharacterCondition::Reset() {
    if (!isDone) return;
    // Cancelled first, so that no pending EndShock can still kill the character after the reset.
    killDelay.Kill();
    killDelay = {};
    if (character) {
        character->StopRoutine(flashCor);
        character->ResetMaterial();
        if (eng::Animator* animator = character->anim.get()) animator->CrossFade("idle", 0.1f);
    }
    flashCor = {};
    ShowSkeleton(false);
    isDone = false;
}

void ElectricityCharacterCondition::ShowSkeleton(bool show) const {
    if (eng::GameObject* s = skelet.get()) s->SetActive(show);
}
