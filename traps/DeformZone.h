#pragma once
// DeformZone: a dent the level designer places. When it first becomes active it dents every deformable plane
// with a shape on `inputLayerMask` within `deformRadius` of itself, once, at its foot on that plane (along
// the plane's push direction), with the database's filler.
//
// Lifetime: a component of the level; main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"

class DeformZone : public eng::Component {
public:
    // Editor data.
    float deformRadius = 0.5f;
    float deformStrenght = 0.05f;
    eng::LayerMask inputLayerMask;

    // Dents the planes around the zone; returns how many were dented.
    int DeformCurrentZone();

    void Start() override;

private:
    bool done_ = false;
};
