/*
 * Binds string keys to member pointers on the registry passed in, so data can fill fields of the
 * gunner and its gun by name. Nothing is kept here; both chains only add to that registry.
 */
#include "shooting/RegisterGunnerTypes.h"

#include "characters/Ragdoll.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"

// Key and member pointer are separate: renaming a C++ member leaves its key, and the templates
// using it, intact, while changing a key does not. With a gunner as host, shootTarget is where a
// SmartBullet with returnAtEnd flies back to; left empty, the bullet ends where it is.
void RegisterGunnerTypes(eng::TypeRegistry& r) {
    // The Character part first (the editor references of the body), then the gunner's own fields.
    r.Component<PlayerGunner>("PlayerGunner")
        .Field("rg", &PlayerGunner::rg)
        .Field("ragdoll", &PlayerGunner::ragdoll)
        .Field("currentCollider", &PlayerGunner::currentCollider)
        .Field("anim", &PlayerGunner::anim)
        .Field("graphic", &PlayerGunner::graphic)
        .Field("mesh", &PlayerGunner::mesh)
        .Field("skinnedMesh", &PlayerGunner::skinnedMesh)
        .Field("allRenders", &PlayerGunner::allRenders)
        .Field("shootTarget", &PlayerGunner::shootTarget)
        .Field("outline", &PlayerGunner::outline)
        .Field("face", &PlayerGunner::face)
        .Field("checkGroundPivot", &PlayerGunner::checkGroundPivot)
        .Field("canMove", &PlayerGunner::canMove)
        .Field("canRotate", &PlayerGunner::canRotate)
        .Field("currentGun", &PlayerGunner::currentGun)
        .Field("gunHolder", &PlayerGunner::gunHolder)
        .Field("exitSlomotionDelay", &PlayerGunner::exitSlomotionDelay)
        .Field("policeToken", &PlayerGunner::policeToken)
        .Field("emotionClip", &PlayerGunner::emotionClip);
    // Binds setup fields only; host and lastLaunchedTrajectory, which SmartBullet uses at the end
    // of a flight, are left out.
    r.Component<Gun>("Gun")
        .Field("throwableWeapon", &Gun::throwableWeapon)
        .Field("clip", &Gun::clip)
        .Field("gunGraphic", &Gun::gunGraphic)
        .Field("bulletStart", &Gun::bulletStart)
        .Field("shootFx", &Gun::shootFx)
        .Field("shell", &Gun::shell);
}
