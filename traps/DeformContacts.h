#pragma once
// DeformContacts: what lands on and flies over a deformable plane leaves its mark.
// - A body that strikes the plane's shapes at `minBodySpeed` or faster dents it at the contact point
//   (`bodyRadius`, `bodyStrength`): every limb of a falling ragdoll leaves its own print.
// - The player's bullet ending on the plane digs a crater where it stopped (`craterRadius`).
// - The bullet skimming low over the plane (through its skim volume, a DeformSkimVolume) carves a furrow
// under its flight,
//   one dent each `bulletStep` of travel (`bulletRadius`, `bulletStrength`): the lower it flies, the wider
//   the furrow. Shell dents are laid at the shell's foot on the surface, as wide as its dent sphere is
//   there. A replayed shot carves nothing (the dents of the shot are there already).
//
// Lifetime: a component on the plane's object, beside its PlaneDeformer; main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

class PlaneDeformer;
class ShellBase;

class DeformContacts : public eng::Component {
public:
    // Editor data.
    eng::WeakRef<PlaneDeformer> deformer;  // none: the PlaneDeformer on this object
    float minBodySpeed = 2.0f;
    float bodyRadius = 0.35f;
    float bodyStrength = 0.12f;
    float bulletRadius = 0.45f;
    float bulletStrength = 0.06f;
    float bulletStep = 0.2f;
    float craterRadius = 0.7f;

    // From the plane's skim volume: a live player's shell inside it carves under itself.
    void BulletSkim(eng::Collider& other);
    int bodyDents() const { return bodyDents_; }
    int bulletDents() const { return bulletDents_; }

    void OnCollisionEnter(const eng::Collision& contact) override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    PlaneDeformer* Plane();
    static ShellBase* LiveShell(eng::Collider& other);
    static bool DentUnder(PlaneDeformer& plane, const eng::Vec3& at, float radius, float strength);

    eng::WeakRef<ShellBase> lastShell_;
    eng::Vec3 lastSkim_{0.0f};
    int bodyDents_ = 0;
    int bulletDents_ = 0;
};

// DeformSkimVolume: the thin trigger volume over a deformable plane; every step a shell spends inside it is
// handed to the plane's DeformContacts (BulletSkim). Anything else inside (the enemies standing on the sand)
// costs one layer test.
class DeformSkimVolume : public eng::Component {
public:
    // Editor data.
    eng::WeakRef<DeformContacts> contacts;

    void OnTriggerStay(eng::Collider& other) override;
};
