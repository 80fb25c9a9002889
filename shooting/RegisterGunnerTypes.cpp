/*
 * Binds the gunner and its gun to the string names that templates use, so that both components can
 * be named there and have their listed members set.
 */
#include "shooting/RegisterGunnerTypes.h"

#include "characters/Ragdoll.h"
#include "characters/RegisterCharacterTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"

// Only members bound here can be set by name through this registration; run-time state such as
// enableShooting or killsCombo is left out and begins at its C++ initializer.
void RegisterGunnerTypes(eng::TypeRegistry& r) {
    // The fields of every character, then the gunner's own.
    RegisterCharacter<PlayerGunner>(r, "PlayerGunner")
        .Field("currentGun", &PlayerGunner::currentGun)
        .Field("gunHolder", &PlayerGunner::gunHolder)
        .Field("exitSlomotionDelay", &PlayerGunner::exitSlomotionDelay)
        .Field("policeToken", &PlayerGunner::policeToken)
        .Field("emotionClip", &PlayerGunner::emotionClip);
    // Gun takes the plain component call, with no shared character fields added.
    r.Component<Gun>("Gun")
        .Field("throwableWeapon", &Gun::throwableWeapon)
        .Field("clip", &Gun::clip)
        .Field("gunGraphic", &Gun::gunGraphic)
        .Field("bulletStart", &Gun::bulletStart)
        .Field("shootFx", &Gun::shootFx)
        .Field("shell", &Gun::shell);
}
