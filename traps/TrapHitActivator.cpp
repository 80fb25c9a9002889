/*
 * Runs a one-shot cycle: Start records where each part belongs, Hit claims the shot and breaks the
 * switch, and ResetPuzzle undoes that and arms it again. Without wires the event fires inside Hit;
 * with them the Spark routine fires it on reaching the end of the wire. isDone_ gates the cycle,
 * homes_ runs parallel to destroyParts, and weak self references cover the places where the fired
 * event may destroy this component.
 */
#include "traps/TrapHitActivator.h"

#include <algorithm>

#include "characters/CharacterMaterials.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "shooting/BulletHitInfo.h"
#include "traps/TrapEffects.h"

void TrapHitActivator::Awake() {
    // built_ keeps the order of materials, because SetOutline picks by index.
    built_.clear();
    for (const eng::MaterialDesc& m : materials) built_.push_back(eng::BuildMaterial(m));
}

bool TrapHitActivator::OnTutorialStage() const {
    Stage* s = Stage::actualStage.get();
    return s && s->tutorialPath;
}

void TrapHitActivator::Start() {
    if (PuzzleArea* a = puzzleArea()) {
        eng::WeakRef<TrapHitActivator> self(this);
        turnEnd_ = a->onAreaTurnEnd.Subscribe([self] {
            if (TrapHitActivator* t = self.get(); t && t->outlineEnabled) t->SetOutline(false);
        });
        // The 2 s cover the 0.5 s spark and leave 1.5 s for the trap to act before the turn is
        // judged.
        if (wires) a->SetResetDelay(kWiredResetDelay);
    }
    if (eng::ParticleSystem* fx = tutorFx.get(); fx && OnTutorialStage()) fx->Play();
    homes_.clear();
    for (auto& p : destroyParts) {
        PartHome h;
        if (eng::Collider* c = p.get()) {
            h.parent = c->transform().parent();
            h.local = SerializedTransformInfo::FromLocal(c->transform());
            h.layer = c->gameObject().layer();
            h.shapeEnabled = c->enabled();
        }
        // Stored even for a missing part, so that homes_[i] still belongs to destroyParts[i].
        homes_.push_back(h);
    }
}

void TrapHitActivator::SetOutline(bool state) {
    outlineEnabled = state;
    const size_t which = state ? 1 : 0;
    // With a single material, highlighting leaves the renderers as they are, though outlineEnabled
    // still changes.
    if (which >= built_.size() || !built_[which]) return;
    for (auto& r : destroyPartsMesh)
        if (eng::RenderComponent* rc = r.get()) rc->SetSharedMaterial(built_[which]);
}

void TrapHitActivator::Hit(ShellBase& /*bullet*/, BulletHitInfo& hitInfo) {
    // Answered before the isDone_ check, so a spent activator treats the bullet as a fresh one
    // does.
    hitInfo.destroyBullet = destroyBulletOnHit;
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (isDone_) return;
    isDone_ = true;  // before anything it fires can reach back here
    eng::WeakRef<TrapHitActivator> self(this);
    eng::LineRenderer* w = wires.get();
    if (!w) {
        Activate();
        // The event may have destroyed this component, and the lines below use its members.
        if (!self) return;
    }
    traps::LightPulse();
    DestroyParts();
    traps::PlaySound("activator_hit");
    if (wires) traps::PlaySound("trap_activate");
}

void TrapHitActivator::Activate() {
    onHitActivation.Invoke(gameObject(), "onHitActivation");
}

void TrapHitActivator::DestroyParts() {
    auto& rng = eng::Random::Shared();
    const eng::Vec3 centre = transform().position();
    for (auto& p : destroyParts) {
        eng::Collider* c = p.get();
        if (!c) continue;
        eng::GameObject& g = c->gameObject();
        // Detached with its world pose kept, so the part flies off from where it stood.
        c->transform().SetParent(nullptr, true);
        g.SetLayer(traps::LoosePieceLayer());
        c->SetEnabled(true);
        eng::Rigidbody* body = traps::MakeLooseBody(g, 1.0f);
        // The blast centre is shifted at random by up to one unit, so the parts scatter
        // differently each time; VelocityChange leaves mass out of it.
        body->AddExplosionForce(5.0f, centre + rng.InsideUnitSphere(), 3.0f, 0.2f,
                                eng::ForceMode::VelocityChange);
    }
    if (eng::Collider* own = coll.get()) own->SetEnabled(false);
    if (skinnedMesh) blend_ = StartRoutine(Blend());
    if (eng::ParticleSystem* fx = tutorFx.get()) fx->Stop(true);
    if (eng::LineRenderer* w = wires.get(); w && w->positionCount() > 0)
        spark_ = StartRoutine(Spark(w->WorldPositions()));
}

eng::Routine TrapHitActivator::Blend() {
    float t = 0.0f;
    while (t < kBlendSeconds) {
        if (eng::SkinnedMeshRenderer* s = skinnedMesh.get())
            s->SetBlendShapeWeight(0, 100.0f * t / kBlendSeconds);
        co_await eng::NextFrame();
        t += world().time().deltaTime();
    }
    // The loop ends without writing the full weight, so it is set here exactly.
    if (eng::SkinnedMeshRenderer* s = skinnedMesh.get()) s->SetBlendShapeWeight(0, 100.0f);
    blend_ = {};
}

// Takes the points by value, because the coroutine outlives the call that started it. There must
// be at least one point, which DestroyParts checks through positionCount.
eng::Routine TrapHitActivator::Spark(std::vector<eng::Vec3> points) {
    eng::GameObject* fx =
        CharacterMaterials::SpawnEffect(world(), "wires_lighting", points.front(), eng::Vec3(0.0f));
    sparkFx_ = fx;
    // Arc length of the wire, walked at constant speed.
    std::vector<float> along{0.0f};
    // Points at x = 0, 3 and 4 give along = {0, 3, 4} and a total of 4.
    for (size_t i = 1; i < points.size(); ++i)
        along.push_back(along.back() + glm::length(points[i] - points[i - 1]));
    const float total = along.back();
    float t = 0.0f;
    while (t < kSparkSeconds) {
        co_await eng::NextFrame();
        t += world().time().deltaTime();
        // With those points, t = 0.25 gives s = 2: i stays 1, f = 2/3 and the spark sits at x = 2.
        const float s = std::min(t / kSparkSeconds, 1.0f) * total;
        size_t i = 1;
        while (i + 1 < along.size() && along[i] < s) ++i;
        eng::Vec3 at = points.back();
        // A wire of one point has no segment, so the spark waits at that point.
        if (i < points.size()) {
            const float seg = along[i] - along[i - 1];
            // Two coinciding points make a segment of zero length; f = 1 avoids the division.
            const float f = seg > 1e-6f ? (s - along[i - 1]) / seg : 1.0f;
            at = points[i - 1] + (points[i] - points[i - 1]) * std::clamp(f, 0.0f, 1.0f);
        }
        if (eng::GameObject* g = sparkFx_.get()) g->transform().SetPosition(at);
    }
    // Cleared before the event fires: if a listener resets this activator at once, ResetPuzzle
    // must not stop the coroutine it is being called from.
    spark_ = {};
    eng::WeakRef<TrapHitActivator> self(this);
    Activate();
    if (!self) co_return;
    if (eng::GameObject* g = sparkFx_.get()) world().Destroy(g);
    sparkFx_ = nullptr;
}

void TrapHitActivator::ResetPuzzle() {
    // Stopped before anything is restored, so that no old routine fires the event or writes the
    // blend weight after the reset.
    if (spark_.id) StopRoutine(spark_);
    if (blend_.id) StopRoutine(blend_);
    spark_ = {};
    blend_ = {};
    if (eng::GameObject* g = sparkFx_.get()) world().Destroy(g);
    sparkFx_ = nullptr;
    // The second bound covers a reset that comes before Start has filled homes_.
    for (size_t i = 0; i < destroyParts.size() && i < homes_.size(); ++i) {
        eng::Collider* c = destroyParts[i].get();
        if (!c) continue;
        traps::RemoveBody(c->gameObject());
        const PartHome& h = homes_[i];
        // The parent comes first, since the saved pose is local to it.
        c->transform().SetParent(h.parent.get(), false);
        h.local.ApplyLocal(c->transform());
        c->gameObject().SetLayer(h.layer);
        c->SetEnabled(h.shapeEnabled);
    }
    if (eng::SkinnedMeshRenderer* s = skinnedMesh.get()) s->SetBlendShapeWeight(0, 0.0f);
    if (eng::ParticleSystem* fx = tutorFx.get(); fx && OnTutorialStage()) fx->Play();
    if (eng::Collider* own = coll.get()) own->SetEnabled(true);
    gameObject().SetActive(true);
    isDone_ = false;
}

PuzzleArea* TrapHitActivator::puzzleArea() const {
    return puzzleArea_.get();
}

void TrapHitActivator::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
