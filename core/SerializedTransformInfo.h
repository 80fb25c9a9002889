#pragma once
// A saved pose: level pieces record it when an area starts (or when they break) and write it back when the
// area is reset. Whether the world or the local pose is meant is up to the owner that records it.
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

struct SerializedTransformInfo {
    eng::Vec3 savedPosition{0.0f};
    eng::Quat savedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vec3 savedScale{1.0f};

    static SerializedTransformInfo FromWorld(const eng::Transform& t) {
        return {t.position(), t.rotation(), t.localScale()};
    }
    static SerializedTransformInfo FromLocal(const eng::Transform& t) {
        return {t.localPosition(), t.localRotation(), t.localScale()};
    }
    void ApplyWorld(eng::Transform& t) const {
        t.SetPositionAndRotation(savedPosition, savedRotation);
        t.SetLocalScale(savedScale);
    }
    void ApplyLocal(eng::Transform& t) const {
        t.SetLocalPositionAndRotation(savedPosition, savedRotation);
        t.SetLocalScale(savedScale);
    }
};
