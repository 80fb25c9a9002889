/*
 * Swings a boom and drops its load, with the timed parts run as coroutines. ActivateTrap starts
 * Turn, which ends in Release, or calls Release directly; Spin runs the light independently. Start
 * records the poses that ResetPuzzle puts back, and LethalZones predicts the drop from those
 * records, not from where the boom is at the moment. The handles turn_ and spin_ also serve as the
 * running flags, so each routine clears its own when it ends.
 */
#include "traps/Crane.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "traps/TrapEffects.h"

void Crane::Start() {
    RequestResetDelay(kResetDelay);
    if (eng::Transform* load = weight.get()) {
        serializedParts_[0] = SerializedTransformInfo::FromWorld(*load);
        // Release detaches the load, so its parent has to be remembered for the reset.
        loadParent_ = load->parent();
    }
    if (eng::Transform* boom = crane.get()) serializedParts_[1] = SerializedTransformInfo::FromWorld(*boom);
    if (eng::Transform* light = lightAnchor.get()) {
        lightLocal_ = SerializedTransformInfo::FromLocal(*light);
        light->gameObject().SetActive(false);
    }
    recorded_ = true;
    // The rope comes first, since SetRope does nothing without a mesh that has a blend shape.
    BuildRope();
    SetRope(0.0f);
}

std::vector<LethalZone> Crane::LethalZones() const {
    const eng::Transform* load = weight.get();
    if (!load) return TrapBase::LethalZones();
    // The load's shapes as they hang at the start.
    eng::Bounds box = traps::ShapesBounds(load->gameObject());
    eng::Vec3 loadAt = load->position();
    eng::Vec3 pivot{0.0f};
    eng::Quat boomAt{1.0f, 0.0f, 0.0f, 0.0f};
    if (const eng::Transform* boom = crane.get()) {
        pivot = boom->position();
        boomAt = boom->rotation();
    }
    if (recorded_) {
        box.center += serializedParts_[0].savedPosition - loadAt;
        loadAt = serializedParts_[0].savedPosition;
        pivot = serializedParts_[1].savedPosition;
        boomAt = serializedParts_[1].savedRotation;
    }
    if (!enableRotation || !crane) return {traps::FallZone(box)};
    // The boom turns about its own vertical axis through its pivot, carrying the load with it.
    const eng::Quat turn = glm::angleAxis(glm::radians(targetRotation), boomAt * eng::Vec3(0, 1, 0));
    // With the default turn of -90 degrees, an upright boom at the origin and a load at (3, 0, 0),
    // the zone's centre lands at (0, 0, 3).
    const eng::Vec3 offset = box.center - pivot;
    box.center = pivot + turn * offset;
    return {traps::FallZone(box, turn)};
}

void Crane::BuildRope() {
    eng::SkinnedMeshRenderer* rope = ropeOne.get();
    eng::Transform* load = weight.get();
    // A rope that already has a mesh keeps it, so this builds at most once.
    if (!rope || rope->sharedMesh || !load) return;
    // From the rope's node straight down to the top of the load, in the rope's own space.
    const eng::Transform& t = rope->transform();
    const eng::Vec3 toLoad = glm::inverse(t.rotation()) * (load->position() - t.position());
    const eng::Vec3 scale = t.lossyScale();
    // The inverse rotation above leaves the scale in, so it is divided out here: a load 3 m below
    // a rope scaled by 0.5 needs a length of 6. The lower limits prevent a division by zero and a
    // rope of no length.
    const float length = std::max(std::fabs(toLoad.y) / std::max(std::fabs(scale.y), 1e-3f), 0.1f);
    eng::MeshData mesh = *eng::Mesh::Cylinder(kRopeRadius, length, 6);
    eng::BlendShape pulled;
    pulled.name = "released";
    for (eng::Vec3& p : mesh.positions) p.y -= 0.5f * length;  // top at the hook
    for (const eng::Vec3& p : mesh.positions) {
        // Without its load the rope springs up to a fifth of its length, swinging a little to one side.
        const float y = p.y * 0.2f;
        // The sway grows from 0 at the hook to its full size at the bottom. For a length of 6, the
        // lowest points move 0.9 sideways and rise from -6 to -1.2, stored as a delta of 4.8.
        const float sway = 0.15f * length * (p.y / -length);
        pulled.deltaPositions.push_back(eng::Vec3(sway, y - p.y, 0.0f));
    }
    mesh.blendShapes.push_back(std::move(pulled));
    mesh.RecalculateBounds();
    rope->sharedMesh = std::make_shared<eng::MeshData>(std::move(mesh));
}

void Crane::SetRope(float weightValue) {
    eng::SkinnedMeshRenderer* rope = ropeOne.get();
    if (rope && rope->sharedMesh && !rope->sharedMesh->blendShapes.empty())
        rope->SetBlendShapeWeight(0, weightValue);
}

void Crane::ActivateTrap() {
    if (isDone_) return;
    // Set before the event goes out, so a listener that fires the trap again changes nothing.
    isDone_ = true;
    eng::WeakRef<Crane> self(this);
    RaiseTrapActivated();
    if (!self) return;
    traps::PlaySound("crane");
    if (enableRotation && crane)
        turn_ = StartRoutine(Turn());
    else
        Release();
    if (eng::Transform* light = lightAnchor.get()) {
        light->gameObject().SetActive(true);
        spin_ = StartRoutine(Spin());
    }
}

eng::Routine Crane::Turn() {
    const eng::Quat from = crane ? crane->localRotation() : eng::Quat(1, 0, 0, 0);
    const bool eased = craneCurve.length() > 0;
    float t = 0.0f;
    for (;;) {
        // Clamped so that a long last frame ends exactly on the full turn. Every pose is computed
        // from the starting rotation, so no error builds up: without a curve, 0.85 s gives u = 0.5
        // and -45 degrees by default.
        const float u = std::min(t / kTurnSeconds, 1.0f);
        const float f = eased ? craneCurve.Evaluate(u) : u;
        if (eng::Transform* boom = crane.get())
            boom->SetLocalRotation(from *
                                   glm::angleAxis(glm::radians(targetRotation * f), eng::Vec3(0, 1, 0)));
        // Tested after the pose is set, so the final angle is applied before the load drops.
        if (u >= 1.0f) break;
        co_await eng::NextFrame();
        t += world().time().unscaledDeltaTime();
    }
    turn_ = {};
    Release();
}

eng::Routine Crane::Spin() {
    float t = 0.0f;
    const float total = static_cast<float>(kLightTurns);
    while (t < total) {
        co_await eng::NextFrame();
        t += world().time().deltaTime();
        if (eng::Transform* light = lightAnchor.get()) {
            // One unit of t is one turn: 2.25 s leaves 0.25, a quarter turn. At the end the
            // remainder is 0, which is the saved rotation again.
            const float turn = std::fmod(std::min(t, total), 1.0f);
            light->SetLocalRotation(lightLocal_.savedRotation *
                                    glm::angleAxis(turn * 2.0f * glm::pi<float>(), eng::Vec3(1, 0, 0)));
        }
    }
    spin_ = {};
    if (eng::Transform* light = lightAnchor.get()) {
        light->SetLocalRotation(lightLocal_.savedRotation);
        light->gameObject().SetActive(false);
    }
}

void Crane::Release() {
    eng::Transform* load = weight.get();
    // released_ lets the load go once until a reset, and a crane without a load leaves its rope as
    // it is.
    if (!load || released_) return;
    released_ = true;
    load->SetParent(nullptr, true);
    SetRope(kRopeReleased);
    eng::Rigidbody* body = traps::MakeLooseBody(load->gameObject(), kLoadMass);
    body->WakeUp();
}

void Crane::ResetPuzzle() {
    // Both routines stop before any pose is restored; a Turn left running would move the boom
    // again and then drop the load.
    if (turn_.id) StopRoutine(turn_);
    if (spin_.id) StopRoutine(spin_);
    turn_ = {};
    spin_ = {};
    if (recorded_) {
        // The boom goes back before the load, because moving it would carry along a load that
        // still hangs from it. The load's world pose is written last.
        if (eng::Transform* boom = crane.get()) serializedParts_[1].ApplyWorld(*boom);
        if (eng::Transform* load = weight.get()) {
            traps::RemoveBody(load->gameObject());
            // The boom takes the load when the recorded parent is empty or gone.
            load->SetParent(loadParent_ ? loadParent_.get() : crane.get(), true);
            serializedParts_[0].ApplyWorld(*load);
        }
        if (eng::Transform* light = lightAnchor.get()) {
            lightLocal_.ApplyLocal(*light);
            light->gameObject().SetActive(false);
        }
    }
    SetRope(0.0f);
    released_ = false;
    isDone_ = false;
}
