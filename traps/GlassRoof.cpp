/*
 * Pulls loose ragdoll bones towards the middle of a roof and lets their whole body through once
 * one of them meets the pane. Both trigger entries filter shapes through FallingShape first. The
 * pane entry fills catchedRagdolls and boneLayers_ together, and ResetPuzzle undoes the layer
 * change from the second before emptying both.
 */
#include "traps/GlassRoof.h"

#include <algorithm>

#include "characters/Ragdoll.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "levels/PuzzleArea.h"
#include "traps/TrapEffects.h"

// OnlyWall has to count as well: a caught body is moved to that layer, and its bones must still be
// pulled down afterwards.
bool GlassRoof::FallingShape(const eng::Collider& shape) const {
    const int layer = shape.gameObject().layer();
    if (layer != eng::Layers::NameToLayer("Ragdoll") && layer != eng::Layers::NameToLayer("OnlyWall"))
        return false;
    // A living character's body copy hangs kinematic inside it: only bones that physics moves are falling.
    const eng::Rigidbody* body = shape.attachedRigidbody();
    return body && !body->isKinematic();
}

void GlassRoof::OnTrigger(eng::Collider& shape) {
    if (!FallingShape(shape)) return;
    eng::Rigidbody* body = shape.attachedRigidbody();
    eng::Transform* centre = fallCenter.get();
    if (!centre) return;
    // The pull grows with distance and ignores mass: at magnetForce 4, a bone 2 m from the centre
    // gets an acceleration of 8.
    body->AddForce(magnetForce * (centre->position() - body->transform().position()),
                   eng::ForceMode::Acceleration);
}

void GlassRoof::OnGlassTrigger(eng::Collider& shape) {
    if (!FallingShape(shape)) return;
    eng::WeakRef<GlassRoof> self(this);
    if (eng::GameObject* pane = glass.get(); pane && pane->activeSelf()) {
        if (eng::ParticleSystem* fx = glassFX.get()) fx->Play();
        pane->SetActive(false);
        traps::PlaySound("glass_break");
    }
    // Comes before the caught check, so bones of a body already caught keep being pulled.
    if (eng::Rigidbody* body = shape.attachedRigidbody())
        body->AddForce(eng::Vec3(0.0f, -magnetForceDown, 0.0f), eng::ForceMode::Acceleration);
    Ragdoll* ragdoll = shape.GetComponentInParent<Ragdoll>();
    if (!ragdoll) return;
    // A body is recorded once. A second pass would store OnlyWall as its bones' old layer, and the
    // reset, replaying the records in order, would leave them there.
    const bool caught = std::any_of(catchedRagdolls.begin(), catchedRagdolls.end(),
                                    [ragdoll](const eng::WeakRef<Ragdoll>& r) { return r.get() == ragdoll; });
    if (caught) return;
    const int onlyWall = eng::Layers::NameToLayer("OnlyWall");
    for (auto& b : ragdoll->allRagdollBodyParts) {
        eng::Rigidbody* bone = b.get();
        if (!bone) continue;
        eng::GameObject& g = bone->gameObject();
        boneLayers_.push_back({bone, g.layer()});
        if (onlyWall >= 0) g.SetLayer(onlyWall);
    }
    catchedRagdolls.emplace_back(ragdoll);
}

void GlassRoof::ResetPuzzle() {
    if (eng::GameObject* pane = glass.get(); pane && !pane->activeSelf()) pane->SetActive(true);
    if (eng::ParticleSystem* fx = glassFX.get()) fx->Stop(true);
    for (const BoneLayer& b : boneLayers_)
        if (eng::Rigidbody* bone = b.bone.get()) bone->gameObject().SetLayer(b.layer);
    boneLayers_.clear();
    catchedRagdolls.clear();
}

PuzzleArea* GlassRoof::puzzleArea() const {
    return puzzleArea_.get();
}

void GlassRoof::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
