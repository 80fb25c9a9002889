#pragma once
// The fields every shell class shares in templates (its spin, effects, body, sound and collider). Each shell
// class that templates can name lists them through this, then adds its own.
#include "engine/assets/TypeRegistry.h"
#include "shooting/ShellBase.h"

template <class T>
void BindShellFields(eng::FieldBinder<T>& b) {
    b.Field("rotateAround", &ShellBase::rotateAround)
        .Field("rotatePivot", &ShellBase::rotatePivot)
        .Field("rotateAxis", &ShellBase::rotateAxis)
        .Field("rotateTime", &ShellBase::rotateTime)
        .Field("fx", &ShellBase::fx)
        .Field("trail", &ShellBase::trail)
        .Field("rg", &ShellBase::rg)
        .Field("bulletSoundKey", &ShellBase::bulletSoundKey)
        .Field("currentCollider", &ShellBase::currentCollider);
}
