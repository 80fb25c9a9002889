#include "traps/BarrelsHolder.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "traps/RestingBodies.h"
#include "traps/TrapEffects.h"

void BarrelsHolder::Start() {
    savedTransform_.clear();
    for (auto& b : barrels) {
        eng::Rigidbody* body = b.get();
        savedTransform_.push_back(body ? SerializedTransformInfo::FromWorld(body->transform())
                                       : SerializedTransformInfo{});
        if (body) body->SetKinematic(true);
    }
    recorded_ = true;
}

void BarrelsHolder::ActivateTrap() {
    if (isDone_) return;
    isDone_ = true;
    eng::WeakRef<BarrelsHolder> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("barrels_roll");
    RequestResetDelay(kResetDelay);
    const eng::Transform* dir = forceDirection ? forceDirection.get() : &transform();
    const eng::Vec3 push = dir->forward() * barrelsForce;
    for (auto& b : barrels) {
        eng::Rigidbody* body = b.get();
        if (!body) continue;
        body->SetKinematic(false);
        body->WakeUp();
        body->AddForce(push, eng::ForceMode::VelocityChange);
        traps::WakeBodiesOn(*body);
    }
}

void BarrelsHolder::ResetPuzzle() {
    if (recorded_)
        for (size_t i = 0; i < barrels.size() && i < savedTransform_.size(); ++i) {
            eng::Rigidbody* body = barrels[i].get();
            if (!body) continue;
            body->SetVelocity(eng::Vec3(0.0f));
            body->SetAngularVelocity(eng::Vec3(0.0f));
            body->SetKinematic(true);
            savedTransform_[i].ApplyWorld(body->transform());
        }
    isDone_ = false;
}
