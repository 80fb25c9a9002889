/*
 * Binds the text names used in level data to the C++ classes, members and methods of the traps.
 * One function makes all the calls in two steps: first the enum and the components with their
 * fields, then the event lists and the operations that those lists and the collider relays may
 * call. Types and fields go into the registry passed in, while the event entries go through
 * ActionReceivers and ColliderReceivers, which take no registry argument. It has to have run
 * before a level template that uses these names is read.
 */
#include "traps/RegisterTrapTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponent.h"
#include "levels/ActionEvent.h"
#include "levels/ColliderEvent.h"
#include "traps/BarrelsHolder.h"
#include "traps/Crane.h"
#include "traps/DeformContacts.h"
#include "traps/DeformFiller.h"
#include "traps/DeformManager.h"
#include "traps/DeformZone.h"
#include "traps/Destructible.h"
#include "traps/ElectricTransformer.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/GlassRoof.h"
#include "traps/KillOnInteract.h"
#include "traps/PlaneDeformer.h"
#include "traps/RigidbodyHitHandle.h"
#include "traps/Scaffolding.h"
#include "traps/Tractor.h"
#include "traps/TrapHitActivator.h"
#include "traps/WaterTower.h"

// The strings are keys of the level data and are separate from the C++ names beside them. A member
// can be renamed without touching the levels as long as its string stays, but changing a string
// cuts off templates that still use the old one. A member being public does not expose it; it also
// needs its own Field call here.
void RegisterTrapTypes(eng::TypeRegistry& r) {
    // Pairs the value names with the values, ahead of KillOnInteract, whose interactType field has
    // this type. A value added to InteractType needs a pair here before a template can name it.
    r.Enum<KillOnInteract::InteractType>({{"OnCollision", KillOnInteract::InteractType::OnCollision},
                                          {"OnTrigger", KillOnInteract::InteractType::OnTrigger},
                                          {"OnActivation", KillOnInteract::InteractType::OnActivation}});
    r.Component<TrapHitActivator>("TrapHitActivator")
        .Field("onHitActivation", &TrapHitActivator::onHitActivation)
        .Field("destroyBulletOnHit", &TrapHitActivator::destroyBulletOnHit)
        .Field("destroyParts", &TrapHitActivator::destroyParts)
        .Field("destroyPartsMesh", &TrapHitActivator::destroyPartsMesh)
        .Field("coll", &TrapHitActivator::coll)
        .Field("materials", &TrapHitActivator::materials)
        .Field("skinnedMesh", &TrapHitActivator::skinnedMesh)
        .Field("wires", &TrapHitActivator::wires)
        .Field("tutorFx", &TrapHitActivator::tutorFx);
    r.Component<KillOnInteract>("KillOnInteract")
        .Field("interactType", &KillOnInteract::interactType)
        .Field("boundsSize", &KillOnInteract::boundsSize)
        .Field("interactLayers", &KillOnInteract::interactLayers);
    r.Component<Explosive>("Explosive")
        .Field("destroyBulletOnHit", &Explosive::destroyBulletOnHit)
        .Field("FXKey", &Explosive::FXKey)
        .Field("explosionRadius", &Explosive::explosionRadius)
        .Field("explosionForce", &Explosive::explosionForce)
        .Field("delayRange", &Explosive::delayRange)
        .Field("delayRandom", &Explosive::delayRandom)
        .Field("puzzleAreaResetTime", &Explosive::puzzleAreaResetTime)
        .Field("barrelMesh", &Explosive::barrelMesh)
        .Field("coll", &Explosive::coll);
    r.Component<Destructible>("Destructible")
        .Field("destroyBullet", &Destructible::destroyBullet)
        .Field("ignoreBullet", &Destructible::ignoreBullet)
        .Field("explosionForce", &Destructible::explosionForce)
        .Field("explosionRadius", &Destructible::explosionRadius)
        .Field("upForce", &Destructible::upForce)
        .Field("partsMass", &Destructible::partsMass)
        .Field("AudioKey", &Destructible::AudioKey)
        .Field("onDestruct", &Destructible::onDestruct)
        .Field("currentCollider", &Destructible::currentCollider)
        .Field("fx", &Destructible::fx)
        .Field("parent", &Destructible::parent)
        .Field("originalObject", &Destructible::originalObject)
        .Field("secondObject", &Destructible::secondObject)
        .Field("parts", &Destructible::parts);
    r.Component<Glass>("Glass")
        .Field("floorGlass", &Glass::floorGlass)
        .Field("glass", &Glass::glass)
        .Field("glassPartsParent", &Glass::glassPartsParent)
        .Field("parts", &Glass::parts);
    // Only the settings are bound. The start pose is recorded in Start and the area link arrives
    // through SetPuzzleArea, so neither belongs in a template. lastSoundPlayedTimestamp is a
    // single static value, not a setting of one object.
    r.Component<RigidbodyHitHandle>("RigidbodyHitHandle")
        .Field("rg", &RigidbodyHitHandle::rg)
        .Field("hitForce", &RigidbodyHitHandle::hitForce)
        .Field("audioClip", &RigidbodyHitHandle::audioClip);
    // The controller field is a name, not an asset. Tractor::Start loads it only when the animator
    // has no controller yet, so it has no effect on an animator that already carries one.
    r.Component<Tractor>("Tractor")
        .Field("animator", &Tractor::animator)
        .Field("light", &Tractor::light)
        .Field("controller", &Tractor::controller);
    r.Component<ElectricTransformer>("ElectricTransformer")
        .Field("fx", &ElectricTransformer::fx)
        .Field("trigger", &ElectricTransformer::trigger);
    // No fields are bound, but the call is still needed for a template to name the component.
    r.Component<WaterTower>("WaterTower");
    r.Component<GlassRoof>("GlassRoof")
        .Field("fallCenter", &GlassRoof::fallCenter)
        .Field("fallBottom", &GlassRoof::fallBottom)
        .Field("magnetForce", &GlassRoof::magnetForce)
        .Field("magnetForceDown", &GlassRoof::magnetForceDown)
        .Field("glass", &GlassRoof::glass)
        .Field("glassFX", &GlassRoof::glassFX);

    r.Component<Crane>("Crane")
        .Field("enableRotation", &Crane::enableRotation)
        .Field("targetRotation", &Crane::targetRotation)
        .Field("crane", &Crane::crane)
        .Field("ropeOne", &Crane::ropeOne)
        .Field("ropeTwo", &Crane::ropeTwo)
        .Field("weight", &Crane::weight)
        .Field("lightAnchor", &Crane::lightAnchor)
        .Field("craneCurve", &Crane::craneCurve);
    r.Component<BarrelsHolder>("BarrelsHolder")
        .Field("barrels", &BarrelsHolder::barrels)
        .Field("barrelsColliders", &BarrelsHolder::barrelsColliders)
        .Field("barrelsForce", &BarrelsHolder::barrelsForce)
        .Field("forceDirection", &BarrelsHolder::forceDirection);
    // The deck and the parts have separate keys because activation treats them differently:
    // explosionForce pushes the parts, while bigPart is only released. The push radius and the
    // reset delay are compile-time constants and cannot be set from a level.
    r.Component<Scaffolding>("Scaffolding")
        .Field("explosionForce", &Scaffolding::explosionForce)
        .Field("bigPart", &Scaffolding::bigPart)
        .Field("parts", &Scaffolding::parts);
    // The public members fillers and verts are left out because they are run-time state, built up
    // as dents are made. Radius and strength are missing too, since Deform receives both with each
    // call.
    r.Component<PlaneDeformer>("PlaneDeformer")
        .Field("meshFilter", &PlaneDeformer::meshFilter)
        .Field("planeBounds", &PlaneDeformer::planeBounds)
        .Field("deformAnchor", &PlaneDeformer::deformAnchor)
        .Field("maxFillers", &PlaneDeformer::maxFillers)
        .Field("ownFiller", &PlaneDeformer::ownFiller);
    r.Component<DeformFiller>("DeformFiller")
        .Field("fillerBounds", &DeformFiller::fillerBounds)
        .Field("fillerSegments", &DeformFiller::fillerSegments);
    r.Component<DeformManager>("DeformManager")
        .Field("deformRadius", &DeformManager::deformRadius)
        .Field("deformStrenght", &DeformManager::deformStrenght)
        .Field("inputLayerMask", &DeformManager::inputLayerMask)
        .Field("deformStarted", &DeformManager::deformStarted)
        .Field("delay", &DeformManager::delay);
    // These three keys also exist on DeformManager, but they are bound here to DeformZone's own
    // members, so each component needs its own values in the template.
    r.Component<DeformZone>("DeformZone")
        .Field("deformRadius", &DeformZone::deformRadius)
        .Field("deformStrenght", &DeformZone::deformStrenght)
        .Field("inputLayerMask", &DeformZone::inputLayerMask);
    r.Component<DeformContacts>("DeformContacts")
        .Field("deformer", &DeformContacts::deformer)
        .Field("minBodySpeed", &DeformContacts::minBodySpeed)
        .Field("bodyRadius", &DeformContacts::bodyRadius)
        .Field("bodyStrength", &DeformContacts::bodyStrength)
        .Field("bulletRadius", &DeformContacts::bulletRadius)
        .Field("bulletStrength", &DeformContacts::bulletStrength)
        .Field("bulletStep", &DeformContacts::bulletStep)
        .Field("craterRadius", &DeformContacts::craterRadius);
    // This type has no header of its own in the include list, so it depends on one of the other
    // trap headers to declare it.
    r.Component<DeformSkimVolume>("DeformSkimVolume").Field("contacts", &DeformSkimVolume::contacts);

    // Wired lists and the operations they may call.
    ActionReceivers::DeclareList<TrapHitActivator>("onHitActivation", &TrapHitActivator::onHitActivation);
    // onDestruct is named twice, as a plain field of Destructible above and here as a list that
    // can be wired, both times with the same member. onHitActivation is handled the same way, so a
    // renamed key has to change in both places.
    ActionReceivers::DeclareList<Destructible>("onDestruct", &Destructible::onDestruct);
    // An operation's key is the class name, a dot and an operation name, and the template argument
    // fixes the class of the receiver. Several classes have an ActivateTrap, so the class part is
    // what keeps these keys apart.
    ActionReceivers::Register<Explosive>("Explosive.ActivateTrap", &Explosive::ActivateTrap);
    ActionReceivers::Register<Crane>("Crane.ActivateTrap", &Crane::ActivateTrap);
    ActionReceivers::Register<BarrelsHolder>("BarrelsHolder.ActivateTrap", &BarrelsHolder::ActivateTrap);
    ActionReceivers::Register<Scaffolding>("Scaffolding.ActivateTrap", &Scaffolding::ActivateTrap);
    ActionReceivers::Register<KillOnInteract>("KillOnInteract.ActivateKill", &KillOnInteract::ActivateKill);
    ActionReceivers::Register<Tractor>("Tractor.ActivateTrap", &Tractor::ActivateTrap);
    ActionReceivers::Register<ElectricTransformer>("ElectricTransformer.ActivateTrap",
                                                   &ElectricTransformer::ActivateTrap);
    // ElectricTransformer can be reached both ways, from an action list through ActivateTrap and
    // from a collider relay through OnTrigger, so it has an entry with both receivers.
    ColliderReceivers::Register<ElectricTransformer>("ElectricTransformer.OnTrigger",
                                                     &ElectricTransformer::OnTrigger);
    // Two keys for one class let separate relays reach different methods of the same roof.
    ColliderReceivers::Register<GlassRoof>("GlassRoof.OnTrigger", &GlassRoof::OnTrigger);
    ColliderReceivers::Register<GlassRoof>("GlassRoof.OnGlassTrigger", &GlassRoof::OnGlassTrigger);
    ColliderReceivers::Register<Destructible>("Destructible.OnCollision", &Destructible::OnCollision);
    ColliderReceivers::Register<Glass>("Glass.OnTrigger", &Glass::OnTrigger);
    ColliderReceivers::Register<Glass>("Glass.KillOnGlass", &Glass::KillOnGlass);
    // Here the key differs from the method: OnTrigger calls OnTriggerWith, and OnCollision below
    // calls OnCollisionWith. Templates know only the key.
    ColliderReceivers::Register<KillOnInteract>("KillOnInteract.OnTrigger", &KillOnInteract::OnTriggerWith);
    ColliderReceivers::Register<KillOnInteract>("KillOnInteract.OnCollision",
                                                &KillOnInteract::OnCollisionWith);
}
