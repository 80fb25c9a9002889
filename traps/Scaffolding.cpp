/*
 * Holds its bodies kinematic from Start, releases them on activation and puts them back on reset.
 * Bodies() fixes one order, the parts and then the deck, and serializedParts_ follows it index by
 * index.
 */
#include "traps/Scaffolding.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "traps/RestingBodies.h"
#include "traps/TrapEffects.h"

std::vector<eng::Rigidbody*> Scaffolding::Bodies() const {
    std::vector<eng::Rigidbody*> out;
    for (auto& p : parts) out.push_back(p.get());
    out.push_back(bigPart.get());
    return out;
}

std::vector<LethalZone> Scaffolding::LethalZones() const {
    std::vector<LethalZone> out;
    const std::vector<eng::Rigidbody*> bodies = Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i]) continue;
        eng::Bounds b = traps::ShapesBounds(bodies[i]->gameObject());
        // Moves the bounds back to the start position: a part recorded at height 6 and now at 1
        // gets its zone raised by 5.
        if (recorded_ && i < serializedParts_.size())
            b.center += serializedParts_[i].savedPosition - bodies[i]->transform().position();
        out.push_back(traps::FallZone(b));
    }
    return out.empty() ? TrapBase::LethalZones() : out;
}

void Scaffolding::Start() {
    serializedParts_.clear();
    for (eng::Rigidbody* body : Bodies()) {
        // A missing body still takes an empty entry, otherwise later poses would go to the wrong
        // bodies.
        serializedParts_.push_back(body ? SerializedTransformInfo::FromWorld(body->transform())
                                        : SerializedTransformInfo{});
        if (body) body->SetKinematic(true);
    }
    recorded_ = true;
}

void Scaffolding::ActivateTrap() {
    if (isDone_) return;
    isDone_ = true;
    // Listeners run inside RaiseTrapActivated and may destroy this component, so it is checked
    // before members are used again. isDone_ is already set, so a nested activation returns at
    // once.
    eng::WeakRef<Scaffolding> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("scaffold_break");
    RequestResetDelay(kResetDelay);
    const eng::Vec3 centre = transform().position();
    // Waking waits until all bodies are released, because WakeBodiesOn skips kinematic ones and
    // would miss a part still held.
    std::vector<eng::WeakRef<eng::Rigidbody>> moving;
    for (auto& p : parts) {
        eng::Rigidbody* body = p.get();
        if (!body) continue;
        body->SetKinematic(false);
        body->WakeUp();
        body->AddExplosionForce(explosionForce, centre, kPushRadius, 0.0f, eng::ForceMode::VelocityChange);
        moving.emplace_back(body);
    }
    if (eng::Rigidbody* deck = bigPart.get()) {
        deck->SetKinematic(false);
        deck->WakeUp();
        moving.emplace_back(deck);
    }
    // What rests on them falls with them.
    for (auto& m : moving)
        if (eng::Rigidbody* body = m.get()) traps::WakeBodiesOn(*body);
}

void Scaffolding::ResetPuzzle() {
    if (recorded_) {
        const std::vector<eng::Rigidbody*> bodies = Bodies();
        for (size_t i = 0; i < bodies.size() && i < serializedParts_.size(); ++i) {
            eng::Rigidbody* body = bodies[i];
            if (!body) continue;
            body->SetVelocity(eng::Vec3(0.0f));
            body->SetAngularVelocity(eng::Vec3(0.0f));
            body->SetKinematic(true);
            serializedParts_[i].ApplyWorld(body->transform());
        }
    }
    isDone_ = false;
}
