/*
 * Switches an electrified volume on and shocks the enemies that touch it. ActivateTrap starts the
 * effects and stamps firedAt_, OnTrigger measures later shocks from that stamp to lengthen the
 * area's wait, and ResetPuzzle switches the effects and the volume off. The hum lives on an
 * AudioHandler channel and not on this object, so stopping it needs no instance.
 */
#include "traps/ElectricTransformer.h"

#include "characters/Enemy.h"
#include "core/AudioHandler.h"
#include "core/User.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "traps/TrapEffects.h"

namespace {
// Null when there is no audio service or it has too few channels for kLoopChannel; callers then
// leave the source alone.
eng::AudioSource* LoopSource() {
    AudioHandler* audio = AudioHandler::instance;
    if (!audio || ElectricTransformer::kLoopChannel >= static_cast<int>(audio->channels.size()))
        return nullptr;
    return audio->channels[ElectricTransformer::kLoopChannel].channelSource.get();
}
}  // namespace

void ElectricTransformer::Start() {
    if (eng::GameObject* t = trigger.get()) t->SetActive(false);
    if (User* hub = User::instance) {
        // The callbacks capture nothing, since StopLoop is static; the scoped connections drop
        // them with the transformer.
        won_ = hub->onGameFinished.Subscribe([] { StopLoop(); });
        failed_ = hub->onGameFailed.Subscribe([] { StopLoop(); });
    }
}

void ElectricTransformer::ActivateTrap() {
    eng::WeakRef<ElectricTransformer> self(this);
    RaiseTrapActivated();
    if (!self) return;
    firedAt_ = world().time().time();
    RequestResetDelay(kResetDelay);
    traps::PlaySound("electric_start");
    if (AudioHandler* audio = AudioHandler::instance) {
        // The channel's emitter plays one-shots by default; the hum holds until it is stopped.
        if (eng::AudioSource* s = LoopSource()) s->loop = true;
        audio->PlayClipLoop("electric_loop", kLoopChannel);
    }
    if (eng::ParticleSystem* p = fx.get()) p->Play();
    if (eng::GameObject* t = trigger.get()) t->SetActive(true);
}

void ElectricTransformer::OnTrigger(eng::Collider& shape) {
    const int enemyLayer = eng::Layers::NameToLayer("Enemy");
    if (enemyLayer < 0 || shape.gameObject().layer() != enemyLayer) return;
    Enemy* e = shape.GetComponentInParent<Enemy>();
    // An enemy whose condition is already done is neither shocked again nor allowed to lengthen
    // the wait.
    if (!e || e->electricityCondition.isDone) return;
    e->electricityCondition.ElectricHit(true);
    // The delay counts from activation: an enemy touching the volume 4 s after it fired asks for 4
    // + kKillDelay + 0.3 s, beyond the 3.3 s first requested.
    const float sinceFired = static_cast<float>(world().time().time() - firedAt_);
    RequestResetDelay(sinceFired + ElectricityCharacterCondition::kKillDelay + kAfterShock);
}

std::vector<LethalZone> ElectricTransformer::LethalZones() const {
    std::vector<LethalZone> out;
    // Inactive shapes are included, since the volume is switched off before the trap fires; solid
    // shapes in it are left out.
    if (const eng::GameObject* volume = trigger.get())
        for (eng::Collider* c : volume->GetComponentsInChildren<eng::Collider>(true))
            if (c->isTrigger()) {
                LethalZone z = traps::ShapeZone(*c, eng::LayerMask::GetMask({"Enemy"}));
                z.lingers = kResetDelay;  // live until the area resets, which waits at least this long
                out.push_back(z);
            }
    return out;
}

void ElectricTransformer::ResetPuzzle() {
    if (eng::ParticleSystem* p = fx.get()) p->Stop(true);
    if (eng::GameObject* t = trigger.get()) t->SetActive(false);
    StopLoop();
}

void ElectricTransformer::StopLoop() {
    if (eng::AudioSource* s = LoopSource(); s && s->isPlaying()) s->Stop();
}
