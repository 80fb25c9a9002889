#include "levels/ForbiddenArea.h"

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "shooting/ShellBase.h"

void ForbiddenArea::OnTriggerEnter(eng::Collider& other) {
    TurnShell(other);
}

void ForbiddenArea::OnTriggerStay(eng::Collider& other) {
    TurnShell(other);
}

void ForbiddenArea::TurnShell(eng::Collider& other) {
    eng::GameObject& object = other.gameObject();
    if (object.layer() != eng::Layers::NameToLayer("Shell")) return;
    ShellBase* shell = object.GetComponentInParent<ShellBase>();
    if (!shell) return;
    const eng::Quat facing = eng::LookRotation(transform().forward(), transform().up());
    // The body too: a kinematic bullet is moved by its body, which would otherwise turn it back next step.
    if (eng::Rigidbody* body = shell->rg.get()) body->SetRotation(facing);
    shell->transform().SetRotation(facing);
}
