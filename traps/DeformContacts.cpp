/*
 * Turns physics contacts into dents on a plane, along two paths. Bodies arrive by collision and
 * dent at the first contact point. Shells arrive by trigger, must pass LiveShell, and are dented
 * through DentUnder; the skim volume feeds BulletSkim, which uses the last shell and position to
 * space its dents. The counters rise only when Deform returns true.
 */
#include "traps/DeformContacts.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "shooting/ShellBase.h"
#include "traps/DeformManager.h"
#include "traps/PlaneDeformer.h"

PlaneDeformer* DeformContacts::Plane() {
    if (PlaneDeformer* p = deformer.get()) return p;
    PlaneDeformer* p = GetComponent<PlaneDeformer>();
    // Remembers the plane found on this object, so later contacts skip the lookup.
    deformer.Reset(p);
    return p;
}

ShellBase* DeformContacts::LiveShell(eng::Collider& other) {
    ShellBase* shell = other.GetComponentInParent<ShellBase>();
    return shell && !shell->isDone && !shell->damageDisabled ? shell : nullptr;
}

void DeformContacts::OnCollisionEnter(const eng::Collision& contact) {
    if (!contact.rigidbody || contact.contacts.empty()) return;
    if (glm::length(contact.relativeVelocity) < minBodySpeed) return;
    // Shells are left to the trigger path, so a hit by one does not also leave a body print.
    if (contact.collider && contact.collider->GetComponentInParent<ShellBase>()) return;
    PlaneDeformer* plane = Plane();
    if (plane && plane->Deform(contact.contacts.front().point, DeformManager::FillerTemplate(), bodyRadius,
                               bodyStrength))
        ++bodyDents_;
}

bool DeformContacts::DentUnder(PlaneDeformer& plane, const eng::Vec3& at, float radius, float strength) {
    // The dent the shell's sphere makes in the surface: centred at its foot, as wide as the sphere is where
    // it meets the surface, so the fillers lie in the sand and not in the air.
    const float h = std::max(0.0f, plane.HeightAbove(at));
    if (h >= radius) return false;
    // The width is the sphere's cut at the surface: radius 0.45 at height 0.27 gives the root of
    // 0.2025 - 0.0729, which is 0.36.
    return plane.Deform(plane.FootOnPlane(at), DeformManager::FillerTemplate(),
                        std::sqrt(radius * radius - h * h), strength);
}

void DeformContacts::OnTriggerEnter(eng::Collider& other) {
    ShellBase* shell = LiveShell(other);
    PlaneDeformer* plane = shell ? Plane() : nullptr;
    if (plane && DentUnder(*plane, shell->transform().position(), craterRadius, bulletStrength * 2.0f))
        ++bulletDents_;
}

void DeformContacts::BulletSkim(eng::Collider& other) {
    ShellBase* shell = LiveShell(other);
    PlaneDeformer* plane = shell ? Plane() : nullptr;
    if (!plane) return;
    const eng::Vec3 at = shell->transform().position();
    // The distance counts only for the same shell, so a new one can dent at once, however close it
    // is to the last mark.
    if (lastShell_.get() == shell && glm::length(at - lastSkim_) < bulletStep) return;
    lastShell_.Reset(shell);
    lastSkim_ = at;
    if (DentUnder(*plane, at, bulletRadius, bulletStrength)) ++bulletDents_;
}

void DeformSkimVolume::OnTriggerStay(eng::Collider& other) {
    // The layer test comes first because this runs for everything resting in the volume, and it
    // spares the search for a shell.
    if (other.gameObject().layer() != eng::Layers::NameToLayer("Shell")) return;
    if (DeformContacts* c = contacts.get()) c->BulletSkim(other);
}
