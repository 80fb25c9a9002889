/*
 * Pairs text names with the members that hold the values, first for the hit record and then for
 * the bullet component.
 */
#include "shooting/RegisterBulletTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "shooting/ShellBase.h"
#include "shooting/ShellFields.h"
#include "shooting/SmartBullet.h"

void RegisterBulletTypes(eng::TypeRegistry& r) {
    r.Record<ShellHitData>("ShellHitData").Field("isElectric", &ShellHitData::isElectric);
    // Enemies register their own EnemyShell with the same shared fields.
    auto bullet = r.Component<SmartBullet>("SmartBullet");
    bullet.Field("hitData", &ShellBase::hitData);
    // Extends the same builder, so the shared fields belong to SmartBullet's entry alongside
    // hitData and returnAtEnd.
    BindShellFields(bullet);
    bullet.Field("returnAtEnd", &SmartBullet::returnAtEnd);
}
