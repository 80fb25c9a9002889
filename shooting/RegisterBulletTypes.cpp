#include "shooting/RegisterBulletTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "shooting/ShellBase.h"
#include "shooting/SmartBullet.h"

void RegisterBulletTypes(eng::TypeRegistry& r) {
    r.Record<ShellHitData>("ShellHitData").Field("isElectric", &ShellHitData::isElectric);
    // The shell's fields are listed on every shell class that templates can name (enemies register their
    // own EnemyShell the same way, with these fields first).
    r.Component<SmartBullet>("SmartBullet")
        .Field("hitData", &ShellBase::hitData)
        .Field("rotateAround", &ShellBase::rotateAround)
        .Field("rotatePivot", &ShellBase::rotatePivot)
        .Field("rotateAxis", &ShellBase::rotateAxis)
        .Field("rotateTime", &ShellBase::rotateTime)
        .Field("fx", &ShellBase::fx)
        .Field("trail", &ShellBase::trail)
        .Field("rg", &ShellBase::rg)
        .Field("bulletSoundKey", &ShellBase::bulletSoundKey)
        .Field("currentCollider", &ShellBase::currentCollider)
        .Field("returnAtEnd", &SmartBullet::returnAtEnd);
}
